// The shipped default template, built by the roads from a generated log whose
// true figures are known: the pages must show those figures.
#include <gtest/gtest.h>

#include <regex>

#include "tests/app/shell/RoadsTestSupport.h"

namespace shelltest {
namespace {

class RoadsReportTruth : public RoadsFixture {};

// The text of the element with the id, up to its next tag.
std::string ById(const std::string& page, const std::string& id) {
  const std::regex pattern("id=\"" + id + "\"[^>]*>(<span class=\"v\">)?([^<]*)");
  std::smatch m;
  return std::regex_search(page, m, pattern) ? m[2].str() : "missing";
}

TEST_F(RoadsReportTruth, DefaultReportShowsTheLogsTrueFigures) {
  if (!fs::exists(dir / "templates" / "default" / "report.html")) GTEST_SKIP() << "no default template built";
  WriteLog("access.log", 3);
  w->aModule->repTargeter.templateName = "default";
  w->miBuildReportsAndSendClick(w);
  ASSERT_FALSE(w->sendingFailed);

  const std::string summary = ReadBytes(Path("out/report.html"));
  EXPECT_EQ(ById(summary, "sum-hits"), std::to_string(truth.hits));
  EXPECT_EQ(ById(summary, "sum-visitors"), std::to_string(truth.distinctClients));
  EXPECT_EQ(ById(summary, "sum-visits"), std::to_string(truth.visits));

  // The requests answered 404, in the total line of the missing-files page.
  const std::string missing = ReadBytes(Path("out/missing.html"));
  const size_t total = missing.find("class=\"total\"");
  ASSERT_NE(total, std::string::npos);
  EXPECT_NE(missing.find("<td>" + std::to_string(truth.notFound) + "</td>", total), std::string::npos)
      << missing.substr(total, 400);

  // The most frequent search phrase, with the requests it brought.
  ASSERT_FALSE(truth.searchPhrases.empty());
  auto top = truth.searchPhrases.begin();
  for (auto it = truth.searchPhrases.begin(); it != truth.searchPhrases.end(); ++it)
    if (it->second > top->second) top = it;
  const std::string phrases = ReadBytes(Path("out/phrases.html"));
  const size_t at = phrases.find(">" + top->first + "<");
  ASSERT_NE(at, std::string::npos) << top->first;
  EXPECT_NE(phrases.find("<td>" + std::to_string(top->second) + "</td>", at), std::string::npos)
      << phrases.substr(at, 300);
}

}  // namespace
}  // namespace shelltest
