// The "Language" menu, the switch with its restart question, and the forms
// translated by component name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QolnLib/services/vChanFilt.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMain.h"
#include "platform/ui/MessageBoxFlags.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/InputSimulator.h"
#include "tests/app/shell/ShellFormsSupport.h"

namespace shelltest {
namespace {

// Drives the language menu from click to restart, against language files written into the test's
// own directory. WriteLanguages has to run before StartForms, because the forms read the active
// language as they start, and answers to message boxes are queued before the click that raises
// them. Clicking another language translates the open forms, stores its name and asks about a
// restart. A yes closes the window, but the program is started again only once the forms are gone,
// so the tests look at the recorded starts after CloseForms.
class LanguageMenu : public ShellFormsFixture {
protected:
  // Three languages, each naming the site label; "gamma" also the source
  // editor's add button. The texts the program puts together come from the
  // language the program started in, "beta", until it starts again.
  void WriteLanguages(const char* active) {
    fs::create_directories(dir / "Languages");
    WriteBytes(Path("Languages/alpha.txt"), "<frmMain>\n <Label7>\n  Caption=<al>Alpha site:</al>\n </Label7>\n</frmMain>\n");
    // The English question in front of "%=" is the key, and the text inside the tags is what the
    // box shows. Neither alpha nor gamma translates it, so "Restart now?" after a switch to gamma
    // can only come from the starting language.
    WriteBytes(Path("Languages/beta.txt"),
               "<frmMain>\n <Label7>\n  Caption=<be>Beta site:</be>\n </Label7>\n</frmMain>\n"
               "<stringSection>\nYou must restart program for the changes to take effect. Do you want to restart the "
               "program now ?%=<be>Restart now?</be>\n</stringSection>\n");
    WriteBytes(Path("Languages/gamma.txt"),
               "<frmMain>\n <Label7>\n  Caption=<ga>Gamma site:</ga>\n </Label7>\n</frmMain>\n"
               "<frmLogLoc>\n <sbAddSrc>\n  Caption=<ga>Plus</ga>\n </sbAddSrc>\n</frmLogLoc>\n");
    // Sits beside the languages but must not become a menu item: the listing test expects just
    // alpha, beta and gamma.
    WriteBytes(Path("Languages/beta_untranslated.txt"), "Hits%=");
    UseLanguages(active);
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < w->miLanguage->Count(); ++i) captions.push_back(w->miLanguage->Items(i)->Caption().str());
    return captions;
  }

  // Matches the whole caption, accelerator included, and gives null when nothing matches. Callers
  // use the result unchecked, so the caption must be one that is in the menu at that moment.
  TMenuItem* Item(const char* caption) const {
    for (int i = 0; i < w->miLanguage->Count(); ++i)
      if (w->miLanguage->Items(i)->Caption() == caption) return w->miLanguage->Items(i);
    return nullptr;
  }

  // Joins the captions of the ticked items, so "beta;" proves both that beta is ticked and that
  // nothing else is; two ticks would read "beta;gamma;".
  std::string Ticked() const {
    std::string ticked;
    for (int i = 0; i < w->miLanguage->Count(); ++i)
      if (w->miLanguage->Items(i)->Checked()) ticked += w->miLanguage->Items(i)->Caption().str() + ";";
    return ticked;
  }

  // Linux keeps this link pointing at the running executable, here the test binary, which is what
  // a restart has to launch.
  static std::string OwnProgram() { return fs::read_symlink("/proc/self/exe").string(); }
};

TEST_F(LanguageMenu, ListsTheLanguagesInOrderTaggedWithTheActiveOneTicked) {
  WriteLanguages("beta");
  StartForms();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  for (int i = 0; i < w->miLanguage->Count(); ++i) EXPECT_EQ(w->miLanguage->Items(i)->Tag, 256);
  EXPECT_EQ(Ticked(), "beta;");
  EXPECT_EQ(w->Label7->Caption(), "Beta site:");
  // Built again, the menu holds the languages once.
  w->BuildLanguageMenu(w->miLanguage, TfrmMain::kLanguageItemTag);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

TEST_F(LanguageMenu, TheActiveLanguageChangesNothingButItsTick) {
  WriteLanguages("beta");
  StartForms();
  // Cleared by hand so that the tick found below must have been set by the click and not left over
  // from the start.
  Item("beta")->SetChecked(false);
  Item("beta")->Click();
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_EQ(Ticked(), "beta;");
  EXPECT_TRUE(starter.started.empty());
}

TEST_F(LanguageMenu, SwitchAnsweredNoTranslatesTheFormsAndStoresTheName) {
  WriteLanguages("beta");
  StartForms();
  // With a display present, the empty list of starts at the end is owed to the answer No; lacking
  // a display would also prevent a start.
  ui.Display = true;
  ui.Answer(IDNO);
  // The menu may have given the caption an accelerator.
  Item("gamma")->SetCaption("&gamma");
  // Picked by position, since Item("gamma") no longer matches the caption "&gamma".
  w->miLanguage->Items(2)->Click();
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Restart now?");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");
  EXPECT_EQ(w->Label7->Caption(), "Gamma site:");
  // The stored name has lost the ampersand, while the tick below is still read from the caption
  // that has it.
  EXPECT_EQ(ReadBytes(Path("Languages/active.txt")), "gamma");
  EXPECT_EQ(tables->ActiveRendName.View(), "gamma");
  EXPECT_EQ(tables->RendLines.count, 0);  // the form blocks are let go
  EXPECT_EQ(Ticked(), "&gamma;");
  EXPECT_FALSE(w->restartOnDestroy);
  CloseForms();
  EXPECT_TRUE(starter.started.empty());
}

TEST_F(LanguageMenu, BothListEditorsAreTranslatedFromTheSourceEditorsBlock) {
  WriteLanguages("beta");
  StartForms();
  ui.Answer(IDNO);
  Item("gamma")->Click();
  // Forms are translated by component name, so the shared name lets the single frmLogLoc block
  // serve both editors.
  EXPECT_EQ(w->trgFrame->Name(), w->srcFrame->Name());
  EXPECT_EQ(w->srcFrame->sbAddSrc->Caption(), "Plus");
  EXPECT_EQ(w->trgFrame->sbAddSrc->Caption(), "Plus");
}

TEST_F(LanguageMenu, RestartWithTheCloseRefusedStartsNothing) {
  WriteLanguages("beta");
  StartForms();
  ui.Display = true;
  // A modified project makes the close ask its own question, which takes the second queued answer.
  w->SetModified(true);
  ui.Answer(IDYES);     // restart now
  ui.Answer(IDCANCEL);  // "Project was changed, save ?"
  Item("gamma")->Click();
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[1].Text, "Project was changed, save ?");
  EXPECT_FALSE(w->lastCloseAccepted);
  // A refused close has to drop the restart request too, or the ordinary close in CloseForms would
  // start the program.
  EXPECT_FALSE(w->restartOnDestroy);
  CloseForms();
  EXPECT_TRUE(starter.started.empty());
}

TEST_F(LanguageMenu, RestartWithTheCloseAcceptedStartsTheProgramOnceAfterTheWindowIsGone) {
  WriteLanguages("beta");
  StartForms();
  ui.Display = true;
  ui.Answer(IDYES);
  Item("alpha")->Click();
  EXPECT_TRUE(w->lastCloseAccepted);
  // Not while the window still exists: its settings are saved first.
  EXPECT_TRUE(starter.started.empty());
  CloseForms();
  ASSERT_EQ(starter.started.size(), 1u);
  // One command holding a single element: the program's path with no arguments.
  EXPECT_EQ(starter.started[0], (std::vector<std::string>{OwnProgram()}));
  EXPECT_TRUE(fs::exists(dir / "settings.t"));
  EXPECT_EQ(ReadBytes(Path("Languages/active.txt")), "alpha");
}

TEST_F(LanguageMenu, WithoutADisplayTheRestartStartsNothingAndSaysSo) {
  WriteLanguages("beta");
  StartForms();
  ui.Answer(IDYES);
  Item("alpha")->Click();
  CloseForms();
  EXPECT_TRUE(starter.started.empty());
  ASSERT_FALSE(ui.Notices().empty());
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // and the text after the colon is left open.
  EXPECT_EQ(ui.Notices().back().str().rfind("Nothing started (no display): ", 0), 0u);
}

TEST_F(LanguageMenu, LanguageItemsAreDisabledWhileBusy) {
  WriteLanguages("beta");
  StartForms();
  w->SetBusy(true);
  for (int i = 0; i < w->miLanguage->Count(); ++i) EXPECT_FALSE(w->miLanguage->Items(i)->Enabled());
  Item("gamma")->Click();  // a disabled item does nothing
  // Calls the handler directly, past the disabled item, to show that the handler itself refuses
  // while busy.
  w->LanguageItemClick(Item("gamma"));
  EXPECT_EQ(tables->ActiveRendName.View(), "beta");
  w->SetBusy(false);
  for (int i = 0; i < w->miLanguage->Count(); ++i) EXPECT_TRUE(w->miLanguage->Items(i)->Enabled());
}

TEST_F(LanguageMenu, OpenMenuPicture) {
  WriteLanguages("beta");
  StartForms();
  w->Show();
  Repaint(w->Handle());
  TMainMenu* menu = w->MainMenu1;
  ASSERT_NE(menu->Bar(), nullptr);
  HDC dc = GetDC(menu->Bar()->Handle());
  const RECT bar{0, 0, menu->Bar()->Width(), menu->Bar()->Height()};
  const RECT item = menu->BarItemRect(dc, bar, w->MainMenu1->Items()->IndexOf(w->miLanguage));
  ReleaseDC(menu->Bar()->Handle(), dc);
  InputSimulator sim;
  // The item's rectangle was measured within a bar starting at 0,0, so its midpoint serves
  // directly as a position in the bar's window.
  sim.Click(menu->Bar()->Handle(), (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  ProcessPendingMessages();
  ASSERT_NE(menu->DropDown(), nullptr);
  EXPECT_EQ(menu->DropDown()->Items(), w->miLanguage);
  Repaint(menu->DropDown()->Handle());
  std::string error;
  // The drop-down has a window handle of its own, so the picture needs both windows.
  EXPECT_TRUE(SaveWindowsToPng({w->Handle(), menu->DropDown()->Handle()}, "language_menu.png", &error)) << error;
  menu->CloseDropDown();
  w->Hide();
}

}  // namespace
}  // namespace shelltest
