/*
 * Checks how vApAnalyzer turns Apache access log lines into fields: the client, time, request,
 * status, size, referrer and agent. Most tests parse single lines with ParseLine and read the
 * fields from the analyzer itself, which each further line overwrites. Others fill a separate
 * record through SplitLine and ParseLineInto, or read a whole fixture through a vTextReader into a
 * RecordingCatcher.
 */
#include <gtest/gtest.h>

#include <string>

#include "LogTestSupport.h"
#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vTextReader.h"
#include "platform/rtl/DateTime.h"

using namespace logtest;

namespace {

// The time carries an offset of -0700, so 13:55:36 is 20:55:36 in UTC, which is what the tests
// expect.
const char kExample[] =
    "127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] \"GET /apache_pb.gif HTTP/1.0\" 200 2326 "
    "\"http://www.example.com/start.html\" \"Mozilla/4.08 [en] (Win98; I ;Nav)\"";

}  // namespace

TEST(ApacheFormat, LayoutIsTheCombinedOne) {
  vApAnalyzer format;
  const std::vector<int> expected = {3, 4, 14, 20, 6, 7, 13, 9, 10, 17, 15};
  // Has to stop the test on a mismatch, because the loop below reads as many layout entries as are
  // expected.
  ASSERT_EQ(format.layout.count, int32_t(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(format.layout.data[i], expected[i]);
}

TEST(ApacheFormat, ExampleLineGivesItsExactFieldsAndTime) {
  vApAnalyzer r;
  ASSERT_TRUE(r.ParseLine(kExample));
  EXPECT_EQ(r.ClientAddress(), 0x7F000001u);
  // The second column of the line goes to userName and the third to host, so "frank" is found in
  // host.
  EXPECT_EQ(r.userName.View(), "-");
  EXPECT_EQ(r.host.View(), "frank");
  // Times are counted in days, so the tolerance of 1e-9 is less than a tenth of a millisecond.
  EXPECT_NEAR(r.recordTime, double(EncodeDate(2000, 10, 10) + EncodeTime(20, 55, 36, 0)), 1e-9);
  EXPECT_EQ(r.method, kMethodGet);
  EXPECT_EQ(r.uri.View(), "/apache_pb.gif");
  EXPECT_EQ(r.UriLowerView(), "/apache_pb.gif");
  EXPECT_EQ(r.protocol.View(), "HTTP/1.0");
  EXPECT_EQ(r.statusText.View(), "200");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.bytesSent, 2326);
  EXPECT_EQ(r.referrer.View(), "http://www.example.com/start.html");
  EXPECT_EQ(r.userAgent.View(), "Mozilla/4.08 [en] (Win98; I ;Nav)");
  // Hashed fields carry the hash of their text.
  EXPECT_EQ(r.uri.hash, int16_t(StatTextHash("/apache_pb.gif")));
  // The hash field has 16 bits, so the computed hash is cut to the same width before it is
  // compared.
  EXPECT_EQ(r.userAgent.hash, int16_t(StatTextHash(r.userAgent.View())));
  // The path has no upper case letters, so its lower case form is the same text and must have the
  // same hash.
  EXPECT_EQ(r.Rare().uriLower.hash, r.uri.hash);
}

TEST(ApacheFormat, CommonLinesAndOddRequests) {
  vApAnalyzer r;
  // Parsed first to fill the referrer and agent: the empty values below then show that the next
  // line clears them, and not merely that they were never set.
  r.ParseLine(kExample);
  // The common format has no referrer and agent: both come out empty.
  r.ParseLine("10.0.0.8 - - [10/Oct/2000:16:45:59 +0000] \"HEAD /Robots.TXT HTTP/1.0\" 404 209");
  EXPECT_EQ(r.method, kMethodHead);
  EXPECT_EQ(r.uri.View(), "/Robots.TXT");
  EXPECT_EQ(r.UriLowerView(), "/robots.txt");
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.referrer.length, 0);
  EXPECT_EQ(r.referrer.hash, 0);
  EXPECT_EQ(r.userAgent.length, 0);

  // A method that does not start with G, H or P is read whole, so the URI stays the URI.
  r.ParseLine("1.2.3.4 - - [10/Oct/2000:16:45:59 +0000] \"OPTIONS * HTTP/1.1\" 200 0 \"-\" \"a\"");
  EXPECT_EQ(r.method, kMethodOther);
  EXPECT_EQ(r.uri.View(), "*");
  EXPECT_EQ(r.protocol.View(), "HTTP/1.1");
  r.ParseLine("1.2.3.4 - - [10/Oct/2000:16:45:59 +0000] \"PATCH /item HTTP/1.1\" 204 - \"-\" \"a\"");
  // PATCH is counted as a POST, and its URI still starts at the right place although the word is
  // longer.
  EXPECT_EQ(r.method, kMethodPost);
  EXPECT_EQ(r.uri.View(), "/item");
  EXPECT_EQ(r.bytesSent, 0);  // a dash
  // A request Apache could not read is written as "-".
  r.ParseLine("1.2.3.4 - - [10/Oct/2000:16:45:59 +0000] \"-\" 408 - \"-\" \"-\"");
  EXPECT_EQ(r.status, 408);
  EXPECT_EQ(r.uri.View(), "-");
  // A bad time gives no time, and the fields after it still line up.
  r.ParseLine("1.2.3.4 - - [10/Foo/2000:16:45:59 +0000] \"GET /x HTTP/1.1\" 200 5 \"-\" \"a\"");
  // The month "Foo" is unknown, which gives the time 0 and not the time of the line before.
  EXPECT_EQ(r.recordTime, 0);
  EXPECT_EQ(r.uri.View(), "/x");
  EXPECT_EQ(r.status, 200);
  // Sizes of 2 GiB and more keep their value.
  r.ParseLine("1.2.3.4 - - [10/Oct/2000:16:45:59 +0000] \"GET /iso HTTP/1.1\" 200 4294967296 \"-\" \"a\"");
  // This is 2 to the power of 32, which would become 0 if it were cut to 32 bits.
  EXPECT_EQ(r.bytesSent, 4294967296LL);
}

// Apache writes a double quote inside the request, referrer and agent as \"
// and a backslash as \\: such a field is read whole, as the text it stands
// for, and the fields after it stay in line. The same texts through the
// records parsed ahead.
TEST(ApacheFormat, EscapedQuotesAndBackslashesAreReadWhole) {
  // The first three texts are written as they stand in the log, the last three as they must be
  // read.
  struct Case {
    const char* name;
    std::string request, referrer, agent;
    const char* uri;
    const char* ref;
    const char* ua;
  };
  const Case cases[] = {
      {"plain", "GET /a.html HTTP/1.1", "http://x.org/", "Mozilla/5.0", "/a.html", "http://x.org/", "Mozilla/5.0"},
      {"referrer", "GET /a.html HTTP/1.1", R"(\"><script>alert(1)</script>)", "a", "/a.html",
       R"("><script>alert(1)</script>)", "a"},
      {"path", R"(GET /search?q=\"quoted\" HTTP/1.1)", "-", "a", R"(/search?q="quoted")", "-", "a"},
      {"agent", "GET / HTTP/1.1", "-", R"(Bot \"x\" 1.0)", "/", "-", R"(Bot "x" 1.0)"},
      {"backslashes", R"(GET /dir\\file HTTP/1.1)", R"(C:\\temp\\)", R"(a\\)", R"(/dir\file)", R"(C:\temp\)",
       R"(a\)"},
      {"an escaped backslash before the closing quote", "GET / HTTP/1.1", R"(x\\)", "a", "/", R"(x\)", "a"},
      {"other escapes stay as written", R"(GET /a\x41 HTTP/1.1)", R"(\n)", "a", R"(/a\x41)", R"(\n)", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The status and size stand between the request and the referrer, and the agent comes last, so
    // a field that ends too early or too late also spoils the ones after it.
    const std::string line = "1.2.3.4 - - [10/Oct/2000:16:45:59 +0000] \"" + c.request + "\" 200 77 \"" + c.referrer +
                             "\" \"" + c.agent + "\"";
    vApAnalyzer format;
    vFieldProvider ahead(nullptr, vFieldProvider::RecordOnly{});
    ASSERT_TRUE(format.ParseLine(line.c_str()));
    // The separate record is filled in two steps from the same line, first SplitLine and then
    // ParseLineInto.
    ASSERT_TRUE(format.SplitLine(ahead, line.c_str()));
    ASSERT_TRUE(format.ParseLineInto(ahead, line.c_str()));
    for (vFieldProvider* r : {static_cast<vFieldProvider*>(&format), &ahead}) {
      EXPECT_EQ(r->uri.View(), c.uri);
      EXPECT_EQ(r->protocol.View(), "HTTP/1.1");
      EXPECT_EQ(r->status, 200);
      EXPECT_EQ(r->bytesSent, 77);
      EXPECT_EQ(r->referrer.View(), c.ref);
      EXPECT_EQ(r->userAgent.View(), c.ua);
      // The hash is taken from the text without its escapes, so it equals the hash of the same
      // text from a line that needed none.
      EXPECT_EQ(r->referrer.hash, int16_t(StatTextHash(c.ref)));
      EXPECT_EQ(r->uri.hash, int16_t(StatTextHash(c.uri)));
    }
  }
}

TEST(ApacheFormat, TimesAndRecognition) {
  vApAnalyzer format;
  EXPECT_NEAR(format.GetLineTime(kExample), double(EncodeDate(2000, 10, 10) + EncodeTime(20, 55, 36, 0)), 1e-9);
  // Without a bracket there is no time to find, and the answer is 0 as for a bad time.
  EXPECT_EQ(format.GetLineTime("no bracket here"), 0);
  std::string sample(kExample);
  // The example is filled up with zeros to the length passed below, with one more byte after it,
  // so the whole announced length can be read.
  sample.resize(kTimeSpanHeadBytes + 1, '\0');
  EXPECT_TRUE(format.IsOwnFormat(sample.data(), kTimeSpanHeadBytes));
}

TEST(ApacheFormat, FixtureFile) {
  vApAnalyzer format;
  vTextReader reader;
  RecordingCatcher catcher;
  ASSERT_TRUE(reader.Open(Fixture("apache_combined.log").c_str()));
  ASSERT_TRUE(format.ReadFileTimeSpan(&reader, nullptr, nullptr));
  format.ReadLogLines(&reader, &catcher);
  // Stops the test on a mismatch, since the checks below index records up to 4.
  ASSERT_EQ(catcher.records.size(), 5u);
  EXPECT_EQ(catcher.records[1].clientText, "192.168.1.20");
  EXPECT_EQ(catcher.records[1].referrer, "https://www.google.com/search?q=orvanta+logs");
  EXPECT_EQ(catcher.records[2].uriLower, "/images/logo.png");
  EXPECT_EQ(catcher.records[3].method, kMethodPost);
  EXPECT_NEAR(catcher.records[3].time, double(EncodeDate(2000, 10, 10) + EncodeTime(10, 0, 0, 0)), 1e-9);
  EXPECT_EQ(catcher.records[4].userAgent, "");
}
