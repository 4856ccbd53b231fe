// The main window's settings file, template list, destruction, moving-control
// list, its picture, and the program started as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "QolnLib/controls/Imager.h"
#include "app/analysis/vAModule.h"
#include "app/shell/MaxCoolMovingControl.h"
#include "app/shell/TfrmLogLoc.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsBars.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSystem.h"
#include "tests/app/shell/MainWindowFixture.h"

// POSIX leaves the declaration of this variable to the program; RunProgram copies the parent's
// environment from it.
extern char** environ;

namespace shelltest {
namespace {

class MainWindowPartsTest : public MainWindowFixture {};

TEST_F(MainWindowPartsTest, SavedBoundsAreAppliedAtStartUp) {
  WriteSettings("easyMode=false;x=40;y=30;w=700;h=520;");
  TfrmMain* w = StartWindow();
  EXPECT_EQ(w->Left(), 40);
  EXPECT_EQ(w->Top(), 30);
  EXPECT_EQ(w->Width(), 700);
  EXPECT_EQ(w->Height(), 520);
  EXPECT_FALSE(w->progSettings.easyMode);
}

TEST_F(MainWindowPartsTest, BoundsWithoutWidthKeepTheDesignedSize) {
  // A zero width rejects the saved height too: 520 is ignored and the designed 583 by 511 stays.
  WriteSettings("easyMode=false;x=40;y=30;w=0;h=520;");
  TfrmMain* w = StartWindow();
  EXPECT_EQ(w->Width(), 583);
  EXPECT_EQ(w->Height(), 511);
}

TEST_F(MainWindowPartsTest, DestroyWritesTheSettingsWithTheWindowBounds) {
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();
  w->SetBounds(11, 22, 640, 480);
  // Destroying the form is what writes the file, so it must happen before the read; w dangles from
  // here on.
  form.reset();
  const std::string text = ReadBytes(Path("settings.t"));
  EXPECT_NE(text.find("x=11;\ny=22;\nw=640;\nh=480;\n"), std::string::npos) << text;
  // No backup copy may stay behind after a successful write.
  EXPECT_FALSE(fs::exists(dir / "settings.t.bak"));
}

TEST_F(MainWindowPartsTest, CommandLineRunLeavesTheSettingsFileUntouched) {
  WriteSettings("easyMode=false;");
  const std::string before = ReadBytes(Path("settings.t"));
  // The time is compared as well as the text, because rewriting the same bytes would pass the text
  // comparison alone.
  const auto stamp = fs::last_write_time(dir / "settings.t");
  TfrmMain* w = StartWindow();
  // Set only after StartUp, so the flag is looked at when the window is destroyed and not just
  // when it starts.
  w->commandLineRun = true;
  w->SetBounds(1, 2, 600, 500);
  form.reset();
  EXPECT_EQ(ReadBytes(Path("settings.t")), before);
  EXPECT_EQ(fs::last_write_time(dir / "settings.t"), stamp);
}

TEST_F(MainWindowPartsTest, DestroyFreesTheFramesAndGivesTheHandlersBack) {
  TfrmMain* w = MakeWindow();
  w->StartUp();
  ASSERT_NE(w->srcFrame, nullptr);
  // Calling the handler directly leaves the form object alive, so the pointers it clears can still
  // be read.
  w->FormDestroy(w);
  EXPECT_EQ(w->srcFrame, nullptr);
  EXPECT_EQ(w->trgFrame, nullptr);
  EXPECT_EQ(w->movingControl, nullptr);
  EXPECT_EQ(w->menuTune, nullptr);
  // The form had no deactivation handler of its own before the list took it.
  EXPECT_FALSE(w->OnDeactivate);
}

TEST_F(MainWindowPartsTest, TemplateListTakesVisibleFoldersWithoutTheirExtension) {
  const fs::path templates = dir / "own_templates";
  // Of the four entries made here, "mysite.old" is listed as "mysite" and "plain" as it stands;
  // the folder starting with a dot and the plain file are left out.
  fs::create_directories(templates / "mysite.old");
  fs::create_directories(templates / "plain");
  fs::create_directories(templates / ".hidden");
  WriteBytes(AnsiString((templates / "file.htm").string()), "x");
  // The folder macro follows the program folder: point it at a tree whose
  // templates folder is ours.
  fs::remove(dir / "templates");
  // Removing a symbolic link does not touch what it points to, so the shipped templates survive
  // and only the name is freed for this link.
  fs::create_directory_symlink(templates, dir / "templates");
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();

  TStrings* items = w->cbReportAvailTemplates->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Strings(0), "mysite");
  EXPECT_EQ(items->Strings(1), "plain");
  // No folder is named "default": the first becomes the active template.
  EXPECT_EQ(w->aModule->repTargeter.templateName, "mysite");
  EXPECT_EQ(w->cbReportAvailTemplates->ItemIndex(), 0);

  // The template name is changed behind the box's back; opening the list must bring the box to the
  // matching entry, index 1, and must not reset the name to the entry shown before.
  w->aModule->repTargeter.templateName = "plain";
  w->cbReportAvailTemplatesDropDown(nullptr);
  EXPECT_EQ(w->cbReportAvailTemplates->ItemIndex(), 1);
  EXPECT_EQ(w->aModule->repTargeter.templateName, "plain");
}

TEST_F(MainWindowPartsTest, NoTemplateFolderLeavesTheBoxEmpty) {
  fs::remove(dir / "templates");
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();
  EXPECT_EQ(w->cbReportAvailTemplates->Items()->Count(), 0);
  // With no folder to fall back on, the name keeps its default instead of becoming empty.
  EXPECT_EQ(w->aModule->repTargeter.templateName, "default");
}

// ---- the moving-control list ----------------------------------------------

TEST(MovingControlTest, StartConditionIsTheLeftButtonAlone) {
  // Left is required. Shift, Ctrl or the right button beside it prevents the move, while Alt and
  // the middle button do not.
  struct Case {
    TShiftState shift;
    bool starts;
  } cases[] = {{{ssLeft}, true},          {{ssLeft, ssAlt}, true},   {{ssLeft, ssShift}, false},
               {{ssLeft, ssCtrl}, false}, {{ssLeft, ssRight}, false}, {{}, false},
               {{ssRight}, false},        {{ssLeft, ssMiddle}, true}};
  for (const Case& c : cases) EXPECT_EQ(CanStartMove(c.shift), c.starts) << c.shift.ToInt();
}

TEST(MovingControlTest, ControlledFormTakesOverAndGivesBackItsHandlers) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 300, 200);
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 300, 30);
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  int deactivations = 0, panelDowns = 0, editDowns = 0;
  // All three handlers are set before AddForm and AddItem take the events over, so there is
  // something to pass calls on to and to give back later.
  form->OnDeactivate = [&](TObject*) { ++deactivations; };
  panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++panelDowns; };
  edit->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++editDowns; };

  auto list = std::make_unique<MaxCoolMovingControl<TPanel>>();
  OneControlledForm<TPanel>* controlled = list->AddForm("Dialog", form.get(), panel, CanStartMove);
  // The edit becomes a second handle for moving the same form, next to the panel.
  controlled->AddItem(edit);
  EXPECT_EQ(list->Find("Dialog"), controlled);

  // A left press on the panel starts a move and still reaches the panel's own handler.
  panel->OnMouseDown(panel, mbLeft, TShiftState{ssLeft}, 5, 5);
  EXPECT_TRUE(controlled->moving);
  EXPECT_EQ(panelDowns, 1);
  panel->OnMouseMove(panel, TShiftState{ssLeft}, 25, 15);
  // The press was at (5, 5) and the pointer is now at (25, 15), so the form moves by 20 and 10,
  // from (100, 100) to (120, 110).
  EXPECT_EQ(form->Left(), 120);
  EXPECT_EQ(form->Top(), 110);
  // Deactivation ends the move and runs the form's own handler.
  form->OnDeactivate(form.get());
  EXPECT_FALSE(controlled->moving);
  EXPECT_EQ(deactivations, 1);
  // Shift makes CanStartMove refuse, so no move begins, yet the edit's own handler is still
  // called.
  edit->OnMouseDown(edit, mbLeft, TShiftState{ssLeft, ssShift}, 1, 1);
  EXPECT_FALSE(controlled->moving);
  EXPECT_EQ(editDowns, 1);

  // The list is destroyed while the form and its controls still live, because it has to put their
  // handlers back. Each event is then raised once more, which takes every counter from 1 to 2.
  list.reset();
  form->OnDeactivate(form.get());
  panel->OnMouseDown(panel, mbLeft, TShiftState{ssLeft}, 5, 5);
  edit->OnMouseDown(edit, mbLeft, TShiftState{ssLeft}, 5, 5);
  EXPECT_EQ(deactivations, 2);
  EXPECT_EQ(panelDowns, 2);
  EXPECT_EQ(editDowns, 2);
  // The test never gave the panel a move handler, so giving back the original means leaving it
  // empty.
  EXPECT_FALSE(panel->OnMouseMove);
}

// ---- the picture ---------------------------------------------------------

TEST_F(MainWindowPartsTest, MainWindowRendersWithEveryText) {
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();
  w->SetCaption("Orvanta");
  w->edDomainName->SetText("www.example.com");
  w->AddLogMessage("Found 2 log file(s).");
  w->AddLogMessage("Total log lines processed:1200 during 1 seconds");
  w->SetProgress("Finished.", 100);
  w->Show();
  // RDW_UPDATENOW has the window and its children painted before the call returns, so the picture
  // saved below holds the new texts.
  RedrawWindow(w->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ProcessPendingMessages();
  const fs::path folder = fs::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  fs::create_directories(folder);
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(w->Handle(), (folder / "main_window.png").string(), &error)) << error;

  // The picture shows the log's lines: without them the log looks otherwise.
  const TRect log = ScreenRectOf(w->memoLog);
  const std::vector<uint32_t> withLines = PixelsIn(w, log);
  // PixelsIn returns an empty vector when the window has no surface. Without this check the
  // comparison after clearing could not tell a missing picture from a changed one.
  ASSERT_FALSE(withLines.empty());
  // The text is kept and put back after the comparison, so the later picture is taken with the log
  // filled again.
  const AnsiString lines = w->memoLog->Lines()->Text();
  w->memoLog->Lines()->Clear();
  RedrawWindow(w->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ProcessPendingMessages();
  EXPECT_NE(PixelsIn(w, log), withLines);
  w->memoLog->Lines()->SetText(lines);

  const TRect pages = ScreenRectOf(w->pcMain);
  const std::vector<uint32_t> firstPage = PixelsIn(w, pages);
  w->pcMain->SetActivePage(w->tsReports);
  // The handler is called directly, so the test does not depend on SetActivePage raising the
  // change event.
  w->pcMainChange(w->pcMain);
  RedrawWindow(w->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ProcessPendingMessages();
  ASSERT_TRUE(SaveWindowToPng(w->Handle(), (folder / "main_window_reports.png").string(), &error)) << error;
  EXPECT_NE(PixelsIn(w, pages), firstPage) << "the reports page shows in the picture";
  w->Hide();
}

TEST_F(MainWindowPartsTest, TheSiteNameLabelStandsOnTheTopBarWithoutABoxOfItsOwn) {
  WriteSettings("easyMode=false;");
  TfrmMain* w = StartWindow();
  w->Show();
  RedrawWindow(w->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ProcessPendingMessages();
  // The bar just left of the label is one colour; the label shows that colour
  // wherever it has no letter.
  const TRect label = ScreenRectOf(w->Label7);
  // A strip three pixels wide, directly left of the label and as high as it, gives the colour of
  // the bar.
  const std::vector<uint32_t> bar = PixelsIn(w, TRect(label.Left - 3, label.Top, label.Left, label.Bottom));
  ASSERT_FALSE(bar.empty());
  // Each pixel of the strip must equal the first; otherwise bar.front() would not stand for the
  // bar's colour.
  ASSERT_EQ(std::count(bar.begin(), bar.end(), bar.front()), std::ptrdiff_t(bar.size()));
  const std::vector<uint32_t> inside = PixelsIn(w, label);
  // Letters may cover less than half of the label. In a label of 40 by 10 pixels, at least 201 of
  // the 400 must have the bar's colour; a background of its own would leave hardly any.
  EXPECT_GT(std::count(inside.begin(), inside.end(), bar.front()), std::ptrdiff_t(inside.size() / 2));
  w->Hide();
}

// ---- the program ---------------------------------------------------------

// Starts the program with an environment of its own and waits for its end;
// its stderr goes to errPath when one is given.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, bool& ended,
               const std::string& errPath = "") {
  std::vector<std::string> env;
  // Entries are dropped only when the name stands at position 0, which is why WAYLAND_DISPLAY
  // needs a test of its own. Thus neither a desktop nor a program folder set for the test run
  // reaches the child unless extraEnv names it.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ORVANTA_ROOT=", 0) != 0 && std::string(*e).rfind("DISPLAY=", 0) != 0 &&
        std::string(*e).rfind("WAYLAND_DISPLAY=", 0) != 0)
      env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // These arrays hold pointers into the strings of args and env, so env must be complete before
  // they are filled; adding to it later could move the strings. Both arrays must end in a null
  // pointer.
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is opened on the file in the child only; the stderr of the test run is unchanged.
  if (!errPath.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // args[0] serves as the path of the program and is not searched for in PATH. The call returns an
  // error number, not -1 with errno.
  const int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // ended is not written on this path, so callers set it to false beforehand.
  if (spawned != 0) return -1;
  // A hung program must not hang the test run.
  int status = 0;
  // 1200 rounds of 100 milliseconds give the program about two minutes.
  for (int i = 0; i < 1200; ++i) {
    // With WNOHANG the call returns 0 while the child runs, and its pid once it has ended and been
    // collected.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      // Death by a signal also gives -1, but with ended true, which tells it from a timeout.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  // This wait blocks, which is fine after SIGKILL, and collects the child so that no zombie stays.
  waitpid(pid, &status, 0);
  ended = false;
  return -1;
}

// Started for the desktop where there is none, the program says so and how to
// run a project from the command line, fails, and leaves its settings alone.
TEST_F(MainWindowPartsTest, ProgramWithoutParametersOrADisplaySaysHowToRunAProject) {
  const std::string program = std::string(ORVANTA_RUNTIME_DIR) + "/orvt";
  ASSERT_TRUE(fs::exists(program));
  const std::string settings = "easyMode=false;x=5;y=6;w=600;h=450;";
  WriteSettings(settings);
  bool ended = false;
  const std::string err = (dir / "stderr.txt").string();
  // RunProgram strips both display variables and none is added here, so the child finds no desktop
  // even when the tests run on one.
  const int code = RunProgram({program}, {"ORVANTA_ROOT=" + dir.string()}, ended, err);
  ASSERT_TRUE(ended);
  EXPECT_NE(code, 0);
  const std::string said = ReadBytes(err.c_str());
  EXPECT_NE(said.find("Orvanta cannot show its window: no display is set"), std::string::npos) << said;
  EXPECT_NE(said.find("orvt mysite.prj upload"), std::string::npos) << said;
  // The whole file is compared with the single line WriteSettings made. The program saves one
  // setting per line, so even a save of equal values would show.
  EXPECT_EQ(ReadBytes(Path("settings.t")), "PRGCFG {" + settings + "} prgCfg;\n");
}

// Asked to stay headless on a desktop, it runs as a user's session without
// windows: the loop ends at once and the window's place is written back.
TEST_F(MainWindowPartsTest, ProgramAskedToStayHeadlessEndsAfterItsSession) {
  const std::string program = std::string(ORVANTA_RUNTIME_DIR) + "/orvt";
  WriteSettings("easyMode=false;x=5;y=6;w=600;h=450;");
  bool ended = false;
  // A DISPLAY value is given here, so the missing-display failure of the test before does not
  // apply, and ORVANTA_HEADLESS decides the outcome.
  const int code =
      RunProgram({program}, {"ORVANTA_ROOT=" + dir.string(), "DISPLAY=:99999", "ORVANTA_HEADLESS=1"}, ended);
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 0);
  const std::string text = ReadBytes(Path("settings.t"));
  // The settings were written on one line; finding them one per line shows that the program saved
  // them itself, with the bounds unchanged.
  EXPECT_NE(text.find("x=5;\ny=6;\nw=600;\nh=450;\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace shelltest
