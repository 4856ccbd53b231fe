#include "app/common/vShellLink.h"

#include <gtest/gtest.h>

#include "app/analysis/vRunMessages.h"
#include "tests/app/transfer/TransferTestSupport.h"

namespace {

class LineSink : public vRunMessageSink {
public:
  void AddRunMessage(const AnsiString& line) override { lines.push_back(line.str()); }
  std::vector<std::string> lines;
};

}  // namespace

TEST(ShellLink, HeadlessDefaultPrintsMessageLinesAndShowsNoProgress) {
  testing::internal::CaptureStdout();
  ShellProgress("Working", 50);
  ShellProgress("", -1);
  ShellMessage("Copying report files...");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Copying report files...\n");
}

TEST(ShellLink, SetterReturnsThePreviousLinkAndNullRestoresTheDefault) {
  vShellLink* const headless = GetShellLink();
  ASSERT_NE(headless, nullptr);
  {
    CaughtShellLink outer;
    EXPECT_EQ(GetShellLink(), &outer);
    ShellProgress("Sorting data...", 95);
    ShellProgress("", -2);
    ShellMessage("a line");
    EXPECT_EQ(outer.lines, std::vector<std::string>{"a line"});
    ASSERT_EQ(outer.progress.size(), 2u);
    EXPECT_EQ(outer.progress[0], std::make_pair(std::string("Sorting data..."), 95));
    EXPECT_EQ(outer.progress[1].second, -2);
    EXPECT_EQ(SetShellLink(nullptr), &outer);
    EXPECT_EQ(GetShellLink(), headless);
    SetShellLink(&outer);
  }
  EXPECT_EQ(GetShellLink(), headless);
}

// Run messages and shell messages are one stream: a sink set for run
// messages sees shell lines too, and taking it away gives the shell its own
// link back.
TEST(ShellLink, RunMessageSinksGoThroughTheOneLink) {
  CaughtShellLink shell;
  AddRunMessage("run line");
  EXPECT_EQ(shell.lines, std::vector<std::string>{"run line"});

  LineSink first, second;
  EXPECT_EQ(SetRunMessageSink(&first), nullptr);
  ShellMessage("to first");
  EXPECT_EQ(SetRunMessageSink(&second), &first);
  AddRunMessage("to second");
  EXPECT_EQ(SetRunMessageSink(&first), &second);
  EXPECT_EQ(SetRunMessageSink(nullptr), &first);
  AddRunMessage("back to the shell");
  EXPECT_EQ(first.lines, std::vector<std::string>{"to first"});
  EXPECT_EQ(second.lines, std::vector<std::string>{"to second"});
  EXPECT_EQ(shell.lines, (std::vector<std::string>{"run line", "back to the shell"}));
  EXPECT_EQ(GetShellLink(), &shell);
  // Taking away a sink that is not there leaves the shell's link alone.
  EXPECT_EQ(SetRunMessageSink(nullptr), nullptr);
  EXPECT_EQ(GetShellLink(), &shell);
}
