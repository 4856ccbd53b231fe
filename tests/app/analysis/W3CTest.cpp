#include <gtest/gtest.h>

#include <string>

#include "LogTestSupport.h"
#include "ParseHelperTestSupport.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/RunCapture.h"

using namespace logtest;

namespace {

std::vector<int> Codes(const vArray<vFields>& layout) {
  return std::vector<int>(layout.data, layout.data + layout.count);
}

double At(int y, int mo, int d, int h, int mi, int s) {
  return double(EncodeDate(uint16_t(y), uint16_t(mo), uint16_t(d))) +
         double(EncodeTime(uint16_t(h), uint16_t(mi), uint16_t(s), 0));
}

}  // namespace

TEST(W3CFormat, FieldNamesExactly) {
  EXPECT_EQ(W3CFieldCode("date"), 1);
  EXPECT_EQ(W3CFieldCode("c-ip"), 3);
  EXPECT_EQ(W3CFieldCode("cs(User-Agent)"), 15);
  EXPECT_EQ(W3CFieldCode("cs(Referer)"), 17);
  EXPECT_EQ(W3CFieldCode("Date"), 0);
  EXPECT_EQ(W3CFieldCode("C-IP"), 0);
  EXPECT_EQ(W3CFieldCode("s-sitename"), 0);
  EXPECT_EQ(W3CFieldCode(""), 0);
}

TEST(W3CFormat, DefaultLayoutAndDirectives) {
  vWAnalyzer w;
  std::vector<int> all;
  for (int i = 1; i <= 17; ++i) all.push_back(i);
  EXPECT_EQ(Codes(w.layout), all);
  EXPECT_FALSE(w.ParseLine("#Fields: date time s-sitename c-ip cs-method cs-uri-stem cs-uri-query sc-status"));
  EXPECT_EQ(Codes(w.layout), (std::vector<int>{1, 2, 0, 3, 6, 7, 8, 9}));
  // Other directives change nothing and give no record.
  for (const char* d : {"#Software: IIS", "#Version: 1.0", "#Date: 2009-01-31 00:00:00", "#", "#F", "#Fields"})
    EXPECT_FALSE(w.ParseLine(d));
  EXPECT_EQ(Codes(w.layout), (std::vector<int>{1, 2, 0, 3, 6, 7, 8, 9}));
  EXPECT_FALSE(w.ParseLine("#Fields:   date    time  "));
  EXPECT_EQ(Codes(w.layout), (std::vector<int>{1, 2}));
  EXPECT_FALSE(w.ParseLine("#Fields:"));
  EXPECT_EQ(w.layout.count, 0);
  // A hostile directive cannot grow the layout without end.
  std::string huge = "#Fields:";
  for (int i = 0; i < 2000; ++i) huge += " date";
  w.ParseLine(huge.c_str());
  EXPECT_LE(w.layout.count, 256);
}

TEST(W3CFormat, QueryIsDroppedAndPlusSignsBecomeBlanks) {
  vWAnalyzer w;
  w.ParseLine("#Fields: date time s-sitename c-ip cs-method cs-uri-stem cs-uri-query sc-status cs(User-Agent)");
  ASSERT_TRUE(w.ParseLine("2009-01-31 23:59:59 W3SVC1 10.0.0.1 GET /search.asp q=x 200 "
                          "Mozilla/4.0+(compatible;+MSIE+6.0)"));
  EXPECT_NEAR(w.recordTime, At(2009, 1, 31, 23, 59, 59), 1e-9);
  EXPECT_EQ(w.ClientAddress(), 0x0A000001u);
  EXPECT_EQ(w.method, kMethodGet);
  EXPECT_EQ(w.uri.View(), "/search.asp");
  EXPECT_EQ(w.status, 200);
  EXPECT_EQ(w.userAgent.View(), "Mozilla/4.0 (compatible; MSIE 6.0)");
  EXPECT_EQ(w.userAgent.hash, int16_t(StatTextHash("Mozilla/4.0+(compatible;+MSIE+6.0)")));
  // A layout without a date gives times on day 0.
  w.ParseLine("#Fields: time c-ip");
  w.ParseLine("06:00:00 10.0.0.2");
  EXPECT_NEAR(w.recordTime, 0.25, 1e-12);
  EXPECT_EQ(w.method, kMethodGet);  // not in the layout: kept from the line before
}

TEST(W3CFormat, FileWithTwoLayouts) {
  vWAnalyzer w;
  vTextReader reader;
  RecordingCatcher catcher;
  ASSERT_TRUE(reader.Open(Fixture("w3c_two_layouts.log").c_str()));
  ASSERT_TRUE(w.ReadFileTimeSpan(&reader, nullptr, nullptr));
  w.ReadLogLines(&reader, &catcher);
  ASSERT_EQ(catcher.records.size(), 4u);
  EXPECT_EQ(catcher.records[0].clientText, "192.168.0.1");
  EXPECT_EQ(catcher.records[0].uri, "/default.htm");
  EXPECT_EQ(catcher.records[1].uri, "/search.asp");
  EXPECT_NEAR(catcher.records[1].time, At(2009, 1, 31, 10, 0, 5), 1e-9);
  const Caught& alice = catcher.records[2];
  EXPECT_EQ(alice.clientText, "10.1.1.1");
  EXPECT_EQ(alice.userName, "alice");
  EXPECT_EQ(alice.uri, "/Reports/Index.html");
  EXPECT_EQ(alice.uriLower, "/reports/index.html");
  EXPECT_EQ(alice.bytesSent, 4096);
  EXPECT_EQ(alice.userAgent, "Mozilla/4.0 (compatible; MSIE 6.0)");
  EXPECT_EQ(alice.referrer, "http://www.example.com/");
  const Caught& last = catcher.records[3];
  EXPECT_EQ(last.method, kMethodPost);
  EXPECT_EQ(last.status, 500);
  EXPECT_EQ(last.bytesSent, 0);
  EXPECT_NEAR(last.time, At(2009, 1, 31, 23, 59, 59), 1e-9);
  // The last directive stays for later files.
  EXPECT_EQ(Codes(w.layout), (std::vector<int>{1, 2, 3, 4, 6, 7, 9, 10, 15, 17}));
}

TEST(W3CFormat, SpanReadsWithTheFilesOwnDirective) {
  ScratchDir dir;
  vWAnalyzer w;
  // The layout left by another file puts the client first...
  w.ParseLine("#Fields: c-ip date time");
  // ...while this file starts with its own directive and an unrelated first field.
  const std::string path = dir.Write("ex.log",
                                     "#Software: x\r\n#Fields: s-sitename date time c-ip cs-uri-stem\r\n"
                                     "W3SVC1 2009-01-31 10:00:00 1.1.1.1 /first.htm\r\n"
                                     "W3SVC1 2009-02-01 12:30:00 1.1.1.2 /last-page-of-the-file.htm\r\n");
  vTextReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  double first = 0, last = 0;
  ASSERT_TRUE(w.ReadFileTimeSpan(&reader, &first, &last));
  EXPECT_NEAR(first, At(2009, 1, 31, 10, 0, 0), 1e-9);
  EXPECT_NEAR(last, At(2009, 2, 1, 12, 30, 0), 1e-9);
  // Reading the span does not change the parsing layout.
  EXPECT_EQ(Codes(w.layout), (std::vector<int>{3, 1, 2}));
  // A file without a directive reads with the layout left over.
  const std::string bare = dir.Write("bare.log", "1.2.3.4 2009-03-01 08:00:00 and-more-text-to-pass-the-tail-rule\n");
  ASSERT_TRUE(reader.Open(bare.c_str()));
  ASSERT_TRUE(w.ReadFileTimeSpan(&reader, &first, &last));
  EXPECT_NEAR(first, At(2009, 3, 1, 8, 0, 0), 1e-9);
}

TEST(W3CFormat, LineTimeSkipsDirectives) {
  vWAnalyzer w;
  EXPECT_NEAR(w.GetLineTime("#Version: 1.0\n#Fields: time date\n\r05:00:00 2009-01-02 x\n"),
              At(2009, 1, 2, 5, 0, 0), 1e-9);
  EXPECT_EQ(w.GetLineTime("#only a directive"), 0);
  EXPECT_EQ(w.GetLineTime(""), 0);
}

// A date or time field that does not parse is passed over as a field, so
// the fields after it are read where they stand: in a file whose directive
// says time then date, lines written date then time get no time and keep
// their client, path and status, and an analysis counts no such line (read
// in place, the date would be taken from the time field and the address from
// the date's, and every such line would count with junk fields).
TEST(W3CFormat, FieldsThatDoNotParseArePassedOverAndTheRestStayInStep) {
  const std::string file =
      "#Fields: time date c-ip cs-uri-stem sc-status\n"
      "10:00:00 2024-05-06 10.0.0.1 /a.html 200\n"
      "2024-05-06 10:00:05 10.0.0.2 /b.html 404\n"
      "2024-05-06 10:00:09 10.0.0.3 /c.html 302\n";
  logtest::ScratchDir dir;
  const std::string path = dir.Write("swapped.log", file);
  vWAnalyzer w;
  vTextReader reader;
  RecordingCatcher catcher;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(w.ReadFileTimeSpan(&reader, nullptr, nullptr));
  w.ReadLogLines(&reader, &catcher);
  ASSERT_EQ(catcher.records.size(), 3u);
  const struct {
    double time;
    const char* client;
    const char* uri;
    int status;
  } expected[] = {{At(2024, 5, 6, 10, 0, 0), "10.0.0.1", "/a.html", 200},
                  {0, "10.0.0.2", "/b.html", 404},
                  {0, "10.0.0.3", "/c.html", 302}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(catcher.records[i].time, expected[i].time, 1e-9);
    EXPECT_EQ(catcher.records[i].clientText, expected[i].client);
    EXPECT_EQ(catcher.records[i].uri, expected[i].uri);
    EXPECT_EQ(catcher.records[i].status, expected[i].status);
  }

  // An analysis counts the one line that has a time.
  ScratchRoot scratch;
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set", ShippedConfigText());
  testsupport::CaptureLink link;
  vAModule module;
  LoadParserConfig(module.parseHelper, "");
  testsupport::ListLister lister({path});
  ASSERT_EQ(module.RunAnalysis(&lister, false), 0);
  EXPECT_EQ(module.info.wholeRange.CollectionOfKind(18)->GetSummaryValue(), 1);
  EXPECT_EQ(module.info.wholeRange.visitors->GetCount(), 1);
}
