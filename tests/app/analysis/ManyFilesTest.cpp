// A site's log as servers keep it, in many small files: the run counts what
// the same lines in one file give, so nothing a file costs on its own (its
// opening, its span, the reading's threads and records kept from one file
// to the next) can change a figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ParseHelperTestSupport.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/statistics/StatisticsDump.h"
#include "tests/app/analysis/LogTestSupport.h"
#include "tests/support/LogGenerator.h"
#include "tests/support/LogPieces.h"
#include "tests/support/RunCapture.h"

namespace {

// The statistics of a run over the files, and the files it parsed.
struct RunOutcome {
  std::string dump;
  size_t parsed = 0;
};

RunOutcome RunOver(const std::vector<std::string>& files, const RunOptions& options) {
  vAModule module(options);
  LoadParserConfig(module.parseHelper, "");
  testsupport::CaptureLink link;
  testsupport::ListLister lister(files);
  EXPECT_EQ(module.RunAnalysis(&lister, false), 0);
  RunOutcome outcome;
  DumpStatistics(module.info, outcome.dump);
  outcome.parsed = link.MessagesStartingWith("Parsing ").size();
  return outcome;
}

// The time stamp of each line of an Apache log.
std::vector<std::string_view> StampsOf(std::string_view text) {
  std::vector<std::string_view> stamps;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    const size_t open = line.find('[');
    stamps.push_back(open == std::string_view::npos ? std::string_view() : line.substr(open, 21));
    at = end + 1;
  }
  return stamps;
}

// The first line where two dumps part, with its number; empty when they agree.
std::string FirstLineApart(const std::string& a, const std::string& b) {
  size_t at = 0;
  for (int line = 1;; ++line) {
    const size_t endA = std::min(a.find('\n', at), a.size()), endB = std::min(b.find('\n', at), b.size());
    if (a.compare(at, endA - at, b, at, endB - at) != 0)
      return "line " + std::to_string(line) + ": " + a.substr(at, endA - at) + " | " + b.substr(at, endB - at);
    if (endA == a.size() || endB == b.size()) return endA == endB ? std::string() : "line " + std::to_string(line) + ": one ends";
    at = endA + 1;
  }
}

}  // namespace

TEST(ManyFiles, ALogCutIntoHundredsOfFilesCountsAsTheSameLinesInOne) {
  testsupport::LogGenSettings settings = testsupport::SizedLog(8000, 300, 3, 7);
  const std::string text = testsupport::LogGenerator(settings).ApacheText();
  const std::vector<std::string_view> stamps = StampsOf(text);
  // About 40 lines a file, in time order, and one more cut between two lines
  // of the same second, so that two files touch.
  std::vector<int64_t> cuts = testsupport::EvenCuts(int64_t(stamps.size()), 200);
  const auto same = std::adjacent_find(stamps.begin() + 1, stamps.end());
  ASSERT_NE(same, stamps.end()) << "no two lines of one second";
  const int64_t inside = int64_t(same - stamps.begin()) + 1;
  if (!std::binary_search(cuts.begin(), cuts.end(), inside))
    cuts.insert(std::upper_bound(cuts.begin(), cuts.end(), inside), inside);

  const struct Case {
    const char* name;
    bool gzip;
    int parseThreads;  // the reading's two shapes: one cutting thread, or parsing threads
  } cases[] = {
      {"plain, one cutting thread", false, 0},
      {"gzip, parsing threads", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logtest::ScratchDir dir;
    const std::vector<std::string> pieces = testsupport::WriteLogPieces(text, dir.Path("pieces"), cuts, c.gzip);
    ASSERT_EQ(pieces.size(), cuts.size());
    const std::string whole = c.gzip ? dir.WriteGz("whole.log.gz", text) : dir.Write("whole.log", text);
    RunOptions options;
    options.parseThreads = c.parseThreads;
    const RunOutcome one = RunOver({whole}, options);
    // The lister names them in no time order.
    std::vector<std::string> listed = pieces;
    std::reverse(listed.begin(), listed.end());
    const RunOutcome many = RunOver(listed, options);
    EXPECT_EQ(one.parsed, 1u);
    EXPECT_EQ(many.parsed, pieces.size());
    EXPECT_GT(one.dump.size(), 1000u);
    EXPECT_EQ(FirstLineApart(one.dump, many.dump), "");
  }
}
