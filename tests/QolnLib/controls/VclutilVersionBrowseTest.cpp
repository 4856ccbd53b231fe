// The program's version text from its version resource, and the folder
// choosers over the shell's browse dialog: the folder they start at, the
// current folder they leave, and the caller's control placed in the dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/VclutilBrowse.h"
#include "QolnLib/controls/VclutilVersion.h"
#include "platform/rtl/FileSystem.h"
#include "platform/ui/UiService.h"
#include "platform/win32/VersionInfo.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace {

// Gives the program another version resource for one scope.
class VersionScope {
public:
  // Setting a resource returns the one it replaces. It is kept here and put back by the
  // destructor, so the scopes can follow one another or nest.
  explicit VersionScope(std::optional<VersionResource> r) : previous_(SetProgramVersionResource(std::move(r))) {}
  ~VersionScope() { SetProgramVersionResource(std::move(previous_)); }

private:
  std::optional<VersionResource> previous_;
};

VersionResource WithFileVersion(const char* version) {
  // The pair of language and code page has to match the hexadecimal digits at the start of the
  // key, 0409 and 04E4, or the version is not found.
  return VersionResource{{{0x0409, 0x04E4}}, {{"040904E4\\FileVersion", version}}};
}

TEST(ProgramVersion, LeadingPartsOfTheFileVersion) {
  VersionScope scope(WithFileVersion("1.2.3.4"));
  // Asking for more parts than there are gives all four, and asking for none gives an empty text.
  const std::pair<int, const char*> cases[] = {{2, "1.2"}, {1, "1"}, {4, "1.2.3.4"}, {9, "1.2.3.4"}, {0, ""}};
  for (const auto& [parts, text] : cases) EXPECT_EQ(GetProgramVersion(parts), text) << parts;
}

TEST(ProgramVersion, NothingToReadGivesAnEmptyText) {
  {
    VersionScope none(std::nullopt);
    EXPECT_EQ(GetProgramVersion(4), "");
  }
  {
    // The version text is there, but without a translation entry no key can be formed to reach it.
    VersionScope noTranslation(VersionResource{{}, {{"040904E4\\FileVersion", "1.2"}}});
    EXPECT_EQ(GetProgramVersion(4), "");
  }
  {
    // This pair leads to a key starting with 041904E3, which the resource does not have.
    VersionScope otherTranslation(VersionResource{{{0x0419, 0x04E3}}, {{"040904E4\\FileVersion", "1.2"}}});
    EXPECT_EQ(GetProgramVersion(4), "");
  }
  // The build's own: the project's version, four parts.
  const AnsiString built = GetProgramVersion(4);
  // Four parts are joined by three dots. The scopes above have closed, so the program's own
  // resource is in place again.
  EXPECT_EQ(std::count(built.view().begin(), built.view().end(), '.'), 3) << built.c_str();
  // Only the program file carries a resource.
  DWORD handle = 1;
  EXPECT_EQ(GetFileVersionInfoSizeA("/bin/sh", &handle), 0u);
  EXPECT_EQ(handle, 0u);
}

// Runs the folder choosers against scripted answers, with a temporary folder as the program's
// root.
class BrowseTest : public ctltest::FormTest {
protected:
  // root is built from program's path, so program has to be declared before it.
  BrowseTest() : root("ORVANTA_ROOT", program.path().c_str()) {}
  void TearDown() override {
    // The choosers change the current folder. It is set back here, before the temporary folders
    // are destroyed along with the fixture's members.
    chdir(saved.c_str());
    FormTest::TearDown();
  }
  std::string saved = std::filesystem::current_path().string();
  TempFolder program;
  EnvScope root;
  TempFolder elsewhere;
  ScriptedUiService ui;
  // Declared after ui so that it is destroyed first, while the service it refers to still exists.
  UiServiceGuard guard{ui};
};

TEST_F(BrowseTest, BrowseForDirectoryStartsAtTheProgramFolderAndLeavesItCurrent) {
  ui.Choose(AnsiString(elsewhere.path()));
  EXPECT_EQ(BrowseForDirectory("Pick one", "", nullptr, false), AnsiString(elsewhere.path()));
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::FolderDialog);
  EXPECT_EQ(ui.Calls[0].Text, "Pick one");
  EXPECT_EQ(ui.Calls[0].Caption, AnsiString(program.path()));  // where the chooser starts
  // The program folder is current afterwards, although the user chose another one.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(program.path()));

  ui.Choose(AnsiString(elsewhere.path()));
  EXPECT_EQ(BrowseForDirectory("Pick", AnsiString(elsewhere.path()), nullptr, true), AnsiString(elsewhere.path()));
  EXPECT_EQ(ui.Calls[1].Caption, AnsiString(elsewhere.path()));

  // Cancelled, a folder that is not there, a file: nothing.
  elsewhere.Write("file", "x");
  // The answers are queued and used up in order, one for each dialog that opens.
  ui.Choose(std::nullopt);
  ui.Choose(AnsiString(elsewhere / "missing"));
  ui.Choose(AnsiString(elsewhere / "file"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(BrowseForDirectory("Pick", "", nullptr, false), "") << i;
}

// The caller's callback sees the dialog start and the choice, and drives it.
std::vector<UINT> seen;
AnsiString statusSeen;
// For BFFM_SELCHANGED lParam is the item list of the chosen folder, which has to be turned into a
// path before it can be shown. data is the start folder as text.
int RecordingCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  seen.push_back(message);
  // TRUE tells the dialog that data is a path text and not an item list.
  if (message == BFFM_INITIALIZED) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  if (message == BFFM_SELCHANGED) {
    AnsiString path;
    SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
    SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, LPARAM(path.c_str()));
    statusSeen = BrowseDialogStatusText(dialog);
  }
  return 0;
}

TEST_F(BrowseTest, ACallerCallbackDrivesTheDialog) {
  // The list outlives a single test, so it is emptied before the messages are compared.
  seen.clear();
  ui.Choose(AnsiString(elsewhere.path()));
  EXPECT_EQ(BrowseForDirectory("Pick", AnsiString(elsewhere.path()), RecordingCallback, false),
            AnsiString(elsewhere.path()));
  EXPECT_EQ(seen, (std::vector<UINT>{BFFM_INITIALIZED, BFFM_SELCHANGED}));
  EXPECT_EQ(statusSeen, AnsiString(elsewhere.path()));
  EXPECT_EQ(ui.Calls[0].Caption, AnsiString(elsewhere.path()));  // the selection the callback made
}

// Looks at the dialog while the user would be choosing.
class WatchingUi : public ScriptedUiService {
public:
  // The measuring has to happen before the scripted answer is returned, because the dialog is gone
  // once the chooser ends.
  bool FolderDialog(const AnsiString& caption, AnsiString& folder) override {
    // The assignment inside the condition stores the dialog's window and tests it at once; a
    // control that has no parent window is not measured.
    if (control && (dialog = control->ParentWindow())) {
      GetWindowRect(dialog, &dialogRect);
      GetWindowRect(FindWindowExA(dialog, 0, "SysTreeView32", nullptr), &treeRect);
      placed = TRect(control->Left(), control->Top(), control->Left() + control->Width(),
                     control->Top() + control->Height());
      // Both the control's own flag and the state of its window must say visible.
      shown = control->Visible() && IsWindowVisible(control->Handle());
    }
    return ScriptedUiService::FolderDialog(caption, folder);
  }
  TWinControl* control = nullptr;
  HWND dialog = 0;
  RECT dialogRect{}, treeRect{};
  TRect placed;
  bool shown = false;
};

TEST_F(BrowseTest, TheExtendedDialogHoldsTheCallersControlUnderItsTree) {
  WatchingUi watching;
  // Replaces the fixture's service for this test and, being declared after watching, is destroyed
  // before it.
  UiServiceGuard watched(watching);
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(10, 10, 150, 30);
  watching.control = panel;
  watching.Choose(AnsiString(elsewhere.path()));

  BRSTRUCT request;
  request.control = panel;
  request.title = "With a control";
  request.x = 100;
  request.y = 50;
  EXPECT_EQ(BrowseForDirectoryExt(&request), AnsiString(elsewhere.path()));
  ASSERT_NE(watching.dialog, 0u);
  const RECT& d = watching.dialogRect;
  const RECT& t = watching.treeRect;
  EXPECT_EQ(d.left, 100);
  EXPECT_EQ(d.top, 50);
  const int grownHeight = d.bottom - d.top;
  // The dialog grows by the control's height of 30 and a gap of 5, so taking both off gives the
  // height it had before.
  const int originalHeight = grownHeight - 30 - 5;
  // The control takes the tree's left edge and width and keeps only its height; its own width of
  // 150 is dropped. With an original height of 300 the dialog becomes 335 high and the control
  // reaches from 265 to 295.
  EXPECT_EQ(watching.placed, TRect(t.left - d.left, originalHeight - 30 - 5, t.left - d.left + (t.right - t.left),
                                   originalHeight - 5));
  EXPECT_TRUE(watching.shown);
  // Afterwards the control belongs to nothing, and the dialog is gone.
  EXPECT_EQ(panel->Parent(), nullptr);
  EXPECT_EQ(panel->ParentWindow(), 0u);
  EXPECT_FALSE(IsWindow(watching.dialog));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(program.path()));
  // The chooser has detached the panel, so it goes back to the form before it is used in a second
  // request.
  panel->SetParent(form.get());

  // x = -1 places the dialog at the mouse pointer.
  SetCursorPos(300, 200);
  request.x = -1;
  watching.Choose(std::nullopt);
  EXPECT_EQ(BrowseForDirectoryExt(&request), "");
  EXPECT_EQ(watching.dialogRect.left, 300);
  EXPECT_EQ(watching.dialogRect.top, 200);
  panel->SetParent(form.get());
}

TEST_F(BrowseTest, TheExtendedDialogWithoutAControl) {
  // Without a control or title the request still works: it starts in initialFolder and shows an
  // empty title. A null request gives an empty text.
  BRSTRUCT request;
  request.initialFolder = AnsiString(elsewhere.path());
  ui.Choose(AnsiString(elsewhere.path()));
  EXPECT_EQ(BrowseForDirectoryExt(&request), AnsiString(elsewhere.path()));
  EXPECT_EQ(ui.Calls[0].Caption, AnsiString(elsewhere.path()));
  EXPECT_EQ(ui.Calls[0].Text, "");
  EXPECT_EQ(BrowseForDirectoryExt(nullptr), "");
}

}  // namespace
