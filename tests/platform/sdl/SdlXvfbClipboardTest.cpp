// The clipboard against a real X clipboard (the test starts Xvfb and drives
// Debian's xclip as the other desktop program): LF text offered by xclip
// pastes as two lines into the library's edit control and as a block of cells
// into a sheet, and a sheet's copy reaches xclip with LF line ends. Every wait
// polls for its state with a generous limit.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QolnLib/display/Vedit.h"
#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/MessageLoop.h"
#include "tests/platform/sdl/SdlOnXvfb.h"
#include "tests/support/FileBytes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class XClipboardTest : public SdlOnXvfb {
protected:
  void SetUp() override {
    if (!HasProgram("xclip")) GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
    ResetClipboard();
    StartDesktop(false);
    if (IsSkipped() || HasFatalFailure()) return;
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 520, 360);
  }

  void TearDown() override {
    form.reset();
    if (offering > 0) {
      kill(offering, SIGTERM);
      waitpid(offering, nullptr, 0);
    }
    SdlOnXvfb::TearDown();
    ResetClipboard();
  }

  static bool HasProgram(const char* name) {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
      if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    return false;
  }

  pid_t Spawn(std::vector<std::string> args, const fs::path& in, const fs::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // xclip, in the foreground, owns the X clipboard with this text until it is stopped.
  void OfferOnTheDesktop(const std::string& text) {
    const fs::path in = folder / "offered.txt";
    std::ofstream(in, std::ios::binary) << text;
    offering = Spawn({"xclip", "-quiet", "-selection", "clipboard", "-i"}, in, "/dev/null");
    ASSERT_GT(offering, 0);
    // The program sees the text once xclip holds the selection.
    ASSERT_TRUE(PumpUntil([&] {
      char* seen = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
      const bool same = seen && text == seen;
      SDL_free(seen);
      return same;
    })) << "xclip never offered the text";
  }

  // What xclip reads from the X clipboard; the program answers while it waits.
  std::string ReadFromTheDesktop() {
    const fs::path out = folder / "read.txt";
    pid_t reader = Spawn({"xclip", "-o", "-selection", "clipboard"}, "/dev/null", out);
    EXPECT_GT(reader, 0);
    if (reader <= 0) return {};
    int status = 0;
    const bool ended = PumpUntil([&] { return waitpid(reader, &status, WNOHANG) == reader; });
    if (!ended) {
      kill(reader, SIGKILL);
      waitpid(reader, nullptr, 0);
      ADD_FAILURE() << "xclip -o never ended";
      return {};
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return testsupport::ReadAll(out);
  }

  void Show() {
    form->Show();
    ProcessPendingMessages();
  }

  pid_t offering = -1;
  std::unique_ptr<TForm> form;
};

TEST_F(XClipboardTest, LfTextFromTheDesktopPastesAsTwoLinesIntoTheEditControl) {
  auto* edit = new TVEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 300, 120);
  edit->SetTuneType(vepMULTILINE);
  edit->Engine().LoadText(zvar(""), false, false, false);
  Show();
  OfferOnTheDesktop("one\ntwo");
  edit->hDataPasteClick(edit);
  vEditEngine& e = edit->Engine();
  ASSERT_EQ(e.Lines.count, 2);
  EXPECT_EQ(std::string(e.Lines.GetItem(0)->View()), "one");
  EXPECT_EQ(std::string(e.Lines.GetItem(1)->View()), "two");
}

TEST_F(XClipboardTest, ASheetPastesLfTextAsABlockAndItsCopyLeavesWithLfLineEnds) {
  auto* grid = new TVGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(10, 10, 480, 300);
  grid->Sleeper = [](uint32_t) {};
  grid->SetColCount(5);
  grid->SetRowCount(5);
  Show();
  vCellEngine* s = grid->Sheet();
  s->XPos = s->YPos = 1;
  OfferOnTheDesktop("a\tb\nc\td\n");
  ASSERT_TRUE(s->PasteDataFromClipboard());
  const char* const expected[2][2] = {{"a", "b"}, {"c", "d"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const zvar* cell = s->CellAt(1 + c, 1 + r);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(std::string(cell->View()), expected[r][c]) << c << "," << r;
    }
  const zvar* untouched = s->CellAt(3, 1);
  EXPECT_TRUE(!untouched || untouched->View().empty());

  s->SelectionAnchorX = s->SelectionAnchorY = 1;
  s->MoveSelectionEnd(vPoint<int>(2, 2));
  ASSERT_TRUE(s->CopyDataToClipboard(false, false));
  EXPECT_EQ(ReadFromTheDesktop(), "a\tb\nc\td\n");
}

}  // namespace
