/*
 * Runs THttpCli against a local web server that serves a temporary folder holding one log file.
 * The fixture builds the folder, starts the server and keeps its base address. A test then sets
 * URL and RcvdStream, calls Get, and reads the result from the status fields and the stream.
 * Failures arrive as EHttpException, and the status fields are still read after the throw.
 */
#include "platform/inet/HttpCli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TestServers.h"

namespace fs = std::filesystem;

namespace {

class HttpCliTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orv_httpXXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "logs");
    std::ofstream(root / "logs" / "access_log", std::ios::binary) << "GET / 200\n";
    ASSERT_TRUE(StartHttpServer(server, root.string()));
    base = "http://127.0.0.1:" + std::to_string(server.Port());
  }
  void TearDown() override {
    server.Stop();
    fs::remove_all(root);
  }
  // Built from pointer and size, so the body needs no terminating zero and may contain zero bytes.
  std::string Body() { return std::string(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size())); }

  fs::path root;
  std::string base;
  TestServer server;
  THttpCli client;
  TMemoryStream stream;
};

TEST_F(HttpCliTest, GetFillsTheStreamWithTheBody) {
  client.URL = AnsiString(base + "/logs/access_log");
  client.RcvdStream = &stream;
  int64_t progress = 0;
  client.OnProgress = [&](THttpCli*, int64_t bytes, bool&) { progress = bytes; };
  client.Get();
  EXPECT_EQ(client.StatusCode, 200);
  EXPECT_EQ(client.ReasonPhrase, "OK");
  EXPECT_EQ(Body(), "GET / 200\n");
  // The callback overwrites the value each time, so this is the last count reported: nine visible
  // characters plus the newline make 10.
  EXPECT_EQ(progress, 10);
}

TEST_F(HttpCliTest, AnErrorStatusRaisesWithCodeAndReason) {
  client.URL = AnsiString(base + "/logs/missing");
  client.RcvdStream = &stream;
  EXPECT_THROW(client.Get(), EHttpException);
  EXPECT_EQ(client.StatusCode, 404);
  EXPECT_EQ(client.ReasonPhrase, "File not found");
}

TEST_F(HttpCliTest, RedirectionIsFollowed) {
  client.URL = AnsiString(base + "/logs");  // the server answers 301 to the folder with "/"
  client.RcvdStream = &stream;
  client.Get();
  // The status is that of the final answer; the 301 on the way does not show.
  EXPECT_EQ(client.StatusCode, 200);
  EXPECT_NE(Body().find("access_log"), std::string::npos);
}

TEST_F(HttpCliTest, NoServerRaisesWithStatusZero) {
  const RefusingLocalPort nothing;
  client.URL = AnsiString("http://127.0.0.1:" + std::to_string(nothing.Port()) + "/x");
  client.RcvdStream = &stream;
  EXPECT_THROW(client.Get(), EHttpException);
  // No answer arrived, so there is no code to report, but ReasonPhrase still says what went wrong.
  EXPECT_EQ(client.StatusCode, 0);
  EXPECT_FALSE(client.ReasonPhrase.IsEmpty());
}

TEST_F(HttpCliTest, OtherSchemesAreRefused) {
  client.URL = AnsiString("file://" + (root / "logs" / "access_log").string());
  client.RcvdStream = &stream;
  EXPECT_THROW(client.Get(), EHttpException);
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
