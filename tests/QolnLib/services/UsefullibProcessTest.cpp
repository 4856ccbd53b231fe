/*
 * Checks how a command line is split, mapped to this platform's programs and started as a child
 * process with no shell in between. The fixture puts a small xdg-open script first on PATH that
 * writes its argument to a file, so a test can read what would have been opened. A test has to
 * wait for the child before it looks at such a file. The id of the last started process is shared
 * state, and comparing it before and after a call shows whether anything was started.
 */
#include "QolnLib/services/Processes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/FileSystem.h"
#include "platform/ui/UiService.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace {

using Args = std::vector<std::string>;

// A child ended by a signal gives -1. So does a wait result of -1, because its low seven bits are
// not zero and it does not count as a normal exit.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A display, and a PATH whose xdg-open records what it was asked to open.
class ProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(tmp.path().empty());
    ui.Display = true;
    ASSERT_TRUE(ForceDirectories(tmp / "bin"));
    // printf '%s' adds no line end, so the file holds exactly the argument. The single quotes keep
    // the target path in one piece.
    WriteScript("xdg-open", "printf '%s' \"$1\" > '" + tmp / "opened" + "'\n");
  }

  void WriteScript(const std::string& name, const std::string& body) {
    tmp.Write("bin/" + name, "#!/bin/sh\n" + body);
    // The scripts are started by name through PATH, which needs the execute bit.
    chmod((tmp / ("bin/" + name)).c_str(), 0755);
  }

  // Waits for the process the last call started.
  int WaitLast() { return WaitForStartedProcess(LastStartedProcess()); }

  // The order of these members matters: guard is built from ui and path from tmp. Destruction runs
  // backwards, so guard and path end while the objects they were built from still exist.
  TempFolder tmp;
  ScriptedUiService ui;
  UiServiceGuard guard{ui};
  // The script folder comes first so that its xdg-open wins over an installed one. The rest of
  // PATH stays, because the tests also start touch, true and false by name.
  EnvScope path{"PATH", tmp / "bin" + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
};

}  // namespace

// Backslashes are special just before a double quote: two of them give one and the quote still
// closes, while a single one makes the quote literal. Elsewhere they stay as they are. Inside
// quotes a doubled quote gives one quote character, and an empty pair of quotes gives an empty
// argument where blanks give none. Apostrophes, semicolons and dollar signs are plain text.
TEST(Processes, SplitCommandLineByTheWindowsRules) {
  struct Case {
    const char* line;
    Args args;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"notepad", {"notepad"}},
      {"  a   b\tc ", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a\\\\b", {"a\\\\b"}},
      {"a\\\"b", {"a\"b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"x; rm -rf $HOME", {"x;", "rm", "-rf", "$HOME"}},
      {"'it s'", {"'it", "s'"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

// Just the first element is mapped. Its folder, its .exe ending and its case do not matter, but
// the rest must match in full, so explorer2 stays.
TEST(Processes, ShellProgramsMapToThisPlatformsOnes) {
  EXPECT_EQ(MapShellProgram({"explorer", "/tmp"}), (Args{"xdg-open", "/tmp"}));
  EXPECT_EQ(MapShellProgram({"C:\\Windows\\EXPLORER.EXE", "/tmp"}), (Args{"xdg-open", "/tmp"}));
  EXPECT_EQ(MapShellProgram({"explorer"}), (Args{"xdg-open", "."}));
  EXPECT_EQ(MapShellProgram({"ls", "-l"}), (Args{"ls", "-l"}));
  EXPECT_EQ(MapShellProgram({"explorer2"}), (Args{"explorer2"}));
  EXPECT_EQ(MapShellProgram({}), Args{});
  {
    // VISUAL goes before EDITOR and is itself split into words, so its option lands ahead of the
    // file name.
    EnvScope v("VISUAL", "code --wait"), e("EDITOR", "vi");
    EXPECT_EQ(MapShellProgram({"notepad.exe", "a b.txt"}), (Args{"code", "--wait", "a b.txt"}));
  }
  {
    // An empty VISUAL counts as not set, and EDITOR is used.
    EnvScope v("VISUAL", ""), e("EDITOR", "vi");
    EXPECT_EQ(MapShellProgram({"Notepad", "f"}), (Args{"vi", "f"}));
  }
  {
    EnvScope v("VISUAL", nullptr), e("EDITOR", nullptr);
    EXPECT_EQ(MapShellProgram({"notepad", "f"}), (Args{"xdg-open", "f"}));
  }
  // The program's own name becomes an absolute path. The test asks for a leading slash and an
  // existing file, since the folder differs between builds.
  const Args self = MapShellProgram({"orvt.exe", "-x"});
  ASSERT_EQ(self.size(), 2u);
  EXPECT_EQ(self[0].front(), '/');
  EXPECT_TRUE(FileExists(AnsiString(self[0])));
  EXPECT_EQ(self[1], "-x");
}

TEST(Processes, StartProcessGivesTheRealResult) {
  const StartResult ok = StartProcess({"/bin/true"});
  ASSERT_TRUE(ok.started);
  EXPECT_GT(ok.pid, 0);
  EXPECT_EQ(LastStartedProcess(), ok.pid);
  EXPECT_EQ(ExitCode(WaitForStartedProcess(ok.pid)), 0);

  const StartResult fails = StartProcess({"false"});  // found on PATH
  ASSERT_TRUE(fails.started);
  EXPECT_EQ(ExitCode(WaitForStartedProcess(fails.pid)), 1);

  // A program that cannot be run is reported by the start call itself with its errno, not by a
  // child that fails later. The last started id keeps naming the previous child.
  const StartResult missing = StartProcess({"/nonexistent/orvanta-program"});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(LastStartedProcess(), fails.pid);
  EXPECT_FALSE(StartProcess({}).started);
  EXPECT_FALSE(StartProcess({""}).started);
  // The number lies above the largest process id Linux hands out, so it can belong to no child.
  EXPECT_EQ(WaitForStartedProcess(12345678), -1);
}

TEST(Processes, StartedProgramsReadNothingFromOurInput) {
  TempFolder tmp;
  const std::string out = tmp / "in.txt";
  // With sh -c the argument after the script becomes $0, which passes the path without quoting it
  // into the script. cat ends here because its input is at its end at once; with our own input
  // inherited it could wait forever.
  const StartResult r = StartProcess({"/bin/sh", "-c", "cat > \"$0\"", out});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(ExitCode(WaitForStartedProcess(r.pid)), 0);
  EXPECT_EQ(tmp.Read("in.txt"), "");
}

TEST_F(ProcessTest, CallExecutableStartsProgramsWithTheirArguments) {
  EXPECT_TRUE(CallExecutable("/bin/true", "", ""));
  EXPECT_EQ(ExitCode(WaitLast()), 0);

  const std::string made = tmp / "a b.txt";
  // The quotes keep "a b.txt" one argument, and the class and title texts do not hinder the start.
  EXPECT_TRUE(CallExecutable(AnsiString("touch \"" + made + "\""), "SomeClass", "Some title"));
  EXPECT_EQ(ExitCode(WaitLast()), 0);
  EXPECT_TRUE(FileExists(AnsiString(made)));
  EXPECT_TRUE(ui.Notices().empty());
}

// A missing program is not handed to the viewer either: no "opened" file appears and the last id
// stays the same.
TEST_F(ProcessTest, CallExecutableOfAMissingProgramIsFalse) {
  const pid_t before = LastStartedProcess();
  EXPECT_FALSE(CallExecutable("/nonexistent/orvanta-program --flag"));
  EXPECT_FALSE(CallExecutable("orvanta-no-such-program"));
  EXPECT_FALSE(CallExecutable(""));
  EXPECT_FALSE(CallExecutable("   "));
  EXPECT_EQ(LastStartedProcess(), before);
  EXPECT_FALSE(FileExists(AnsiString(tmp / "opened")));
}

TEST_F(ProcessTest, NoShellEverRunsTheCommandLine) {
  // This file would appear if a shell read one of the lines below. In the first line the program
  // name is "/bin/true;" with its semicolon, which does not exist, hence false. In the others the
  // operators reach true as arguments, which it ignores.
  const std::string victim = tmp / "pwned";
  EXPECT_FALSE(CallExecutable(AnsiString("/bin/true; touch " + victim)));
  EXPECT_TRUE(CallExecutable(AnsiString("/bin/true && touch " + victim)));  // true gets four arguments
  WaitLast();
  EXPECT_TRUE(CallExecutable(AnsiString("true $(touch " + victim + ")")));
  WaitLast();
  EXPECT_FALSE(FileExists(AnsiString(victim)));
}

TEST_F(ProcessTest, DocumentsAndAddressesOpenWithTheViewer) {
  tmp.Write("report.html", "<html></html>");
  const std::string doc = tmp / "report.html";
  EXPECT_TRUE(CallExecutable(AnsiString(doc)));
  EXPECT_EQ(ExitCode(WaitLast()), 0);
  EXPECT_EQ(tmp.Read("opened"), doc);

  // An address is passed on whole, so the blank in it does not split it into two arguments.
  EXPECT_TRUE(CallExecutable("https://example.org/a b"));
  EXPECT_EQ(ExitCode(WaitLast()), 0);
  EXPECT_EQ(tmp.Read("opened"), "https://example.org/a b");

  EXPECT_TRUE(CallExecutable(AnsiString("explorer \"" + tmp.path() + "\"")));
  EXPECT_EQ(ExitCode(WaitLast()), 0);
  EXPECT_EQ(tmp.Read("opened"), tmp.path());

  // The verb is accepted in this mixed case, while "print" is refused before anything starts.
  EXPECT_TRUE(ShellOpen(AnsiString(doc), "Explore"));
  EXPECT_EQ(ExitCode(WaitLast()), 0);
  const pid_t last = LastStartedProcess();
  EXPECT_FALSE(ShellOpen(AnsiString(doc), "print"));
  EXPECT_EQ(LastStartedProcess(), last);
}

// Whether the process is gone from the process table: ended and reaped (a
// zombie stays there until its parent waits for it). Polls with a generous limit.
bool Reaped(pid_t pid) {
  // The steady clock keeps the limit right when the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::filesystem::exists("/proc/" + std::to_string(pid))) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The viewer ends at once (it hands the document to the desktop's program):
// it is reaped then, not at the next launch, and its status is still there
// for a caller who asks.
TEST_F(ProcessTest, AFinishedProgramIsReapedAtOnceAndItsStatusKept) {
  tmp.Write("report.html", "<html></html>");
  ASSERT_TRUE(ShellOpen(AnsiString(tmp / "report.html")));
  EXPECT_TRUE(Reaped(LastStartedProcess())) << "xdg-open stays a zombie";
  // The script has ended by now, so its file is complete without another wait.
  EXPECT_EQ(tmp.Read("opened"), tmp / "report.html");

  const StartResult fails = StartProcess({"false"});
  ASSERT_TRUE(fails.started);
  // Once the child has left the process table the system can no longer supply its status, so the 1
  // below must come from a stored value.
  ASSERT_TRUE(Reaped(fails.pid));
  EXPECT_EQ(ExitCode(WaitForStartedProcess(fails.pid)), 1);
  EXPECT_EQ(WaitForStartedProcess(fails.pid), -1);  // given once
}

TEST_F(ProcessTest, NotepadOpensTheEditor) {
  WriteScript("myeditor", "printf '%s|%s' \"$1\" \"$2\" > '" + tmp / "edited" + "'\n");
  // The command becomes myeditor, -n, "notes file.txt"; the script joins its two arguments with a
  // bar to show where they were divided.
  EnvScope visual("VISUAL", "myeditor -n");
  EXPECT_TRUE(CallExecutable("notepad \"notes file.txt\""));
  EXPECT_EQ(ExitCode(WaitLast()), 0);
  EXPECT_EQ(tmp.Read("edited"), "-n|notes file.txt");
}

TEST_F(ProcessTest, WithoutADisplayNothingStartsAndANoticeSaysSo) {
  ui.Display = false;
  const pid_t before = LastStartedProcess();
  const std::string made = tmp / "made";
  EXPECT_FALSE(CallExecutable(AnsiString("touch " + made)));
  EXPECT_FALSE(ShellOpen(AnsiString(tmp.path())));
  EXPECT_EQ(LastStartedProcess(), before);
  EXPECT_FALSE(FileExists(AnsiString(made)));
  const auto notices = ui.Notices();
  // Each of the two refused calls leaves one notice, and no message box is shown that would need
  // an answer.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], AnsiString("Nothing started (no display): touch " + made));
  EXPECT_TRUE(ui.Boxes().empty());
}
