// The language files the program ships: every window opened in Russian finds
// a translation for every text, and both files cover every text of every
// window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

#include "QolnLib/controls/Imager.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMenuTune.h"
#include "platform/rtl/Utf8.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowDC.h"
#include "tests/app/shell/ShellFormsSupport.h"
#include "tests/support/FileBytes.h"

namespace shelltest {
namespace {

using testsupport::ReadAll;

const fs::path kShipped = fs::path(ORVANTA_RUNTIME_DIR) / "Languages";

// Properties that hold values, not texts of the interface.
const std::set<std::string> kValueProperties = {"Text", "DefaultExt", "EditMask", "FileName", "InitialDir"};
// Captions the program sets itself, or that are names and symbols the same in
// every language.
const std::set<std::string> kOwnTexts = {
    "frmMain.Caption",       // the program and project name
    "lbMess.Caption",        // the status line
    "lbName.Caption",        // the program's name
    "lbVer.Caption",         // its version
    "lbSite.Caption",        // the maker's address
    "lbPeriodOpen.Caption",  // "("
    "lbPeriodClose.Caption", // ")"
    "Button1.Caption",       // the developer tab's idle button
    "sbViewFiltOut.Caption", // ">>"
    "sbExample.Caption",     // ">>"
    "explorer1.Caption",     // program names
    "firefox1.Caption",
    "lbZoneOff.Caption",     // the chosen time zone
};

// "form/component.property" of every property line of a language file, or of
// the blocks a window's texts make.
std::set<std::string> BlockLines(const std::string& text, bool dropOwn) {
  std::set<std::string> lines;
  std::istringstream in(text);
  std::string line, form, component;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string t = line.substr(first);
    if (t.starts_with("//") || t.starts_with("<stringSection>")) {
      if (t.starts_with("<stringSection>")) break;
      continue;
    }
    if (t.starts_with("</")) continue;
    if (t.starts_with("<")) {
      component = t.substr(1, t.find('>') - 1);
      if (first == 0) form = component;
      continue;
    }
    const std::string prop = t.substr(0, t.find('='));
    if (kValueProperties.count(prop)) continue;
    const std::string key = component + "." + prop;
    if (dropOwn && kOwnTexts.count(component == form ? form + "." + prop : key)) continue;
    lines.insert(form + "/" + key);
  }
  return lines;
}

class ShippedLanguages : public ShellFormsFixture {
protected:
  void SetUp() override {
    ShellFormsFixture::SetUp();
    ASSERT_TRUE(fs::exists(kShipped / "English.txt")) << "the build lays out " << kShipped;
    ASSERT_TRUE(fs::exists(kShipped / "Russian.txt"));
    fs::create_directories(dir / "Languages");
    for (const char* name : {"English.txt", "Russian.txt"}) fs::copy_file(kShipped / name, dir / "Languages" / name);
  }

  // Every window, every page, every list a window fills, every kind of list item.
  void OpenEveryWindow() {
    w->Show();
    for (TTabSheet* page : {w->ts1, w->tsTimeRange, w->tsFilter, w->tsReports, w->tsResult, w->tsInfo}) {
      w->pcMain->SetActivePage(page);
      w->pcMainChange(w->pcMain);
      Repaint(w->Handle());
    }
    for (int i = 0; i < w->lbRangeVariants->Items()->Count(); ++i) {
      w->lbRangeVariants->SetItemIndex(i);
      w->lbRangeVariantsClick(w->lbRangeVariants);
    }
    for (int i = 0; i < w->cbFilterSet->Items()->Count(); ++i) w->SelectFilterKind(i);
    for (TfrmLogLoc* editor : {w->srcFrame, w->trgFrame}) {
      editor->sbMoreInfoClick(editor->sbMoreInfo);
      for (TMenuItem* kind : {editor->Diskfile1, editor->FTP1, editor->miHTTP, editor->miMail}) {
        editor->Diskfile1Click(kind);
        editor->ApplyChanges();
        Repaint(editor->Handle());
      }
    }
    w->pcBot->SetActivePage(w->tsLogList);
    w->sbPrepareLogFilesClick(w->sbPrepareLogFiles);
    w->SetEasyMode(true, false);
    w->SetEasyMode(false, false);
    w->miSettingsClick(w->miSettings);
    w->About1Click(w->miAbout);
    frmLogV->Show();
    Repaint(frmLogV->Handle());
    frmLogV->Hide();
    w->menuTune->Show();
    Repaint(w->menuTune->Handle());
    w->menuTune->Hide();
    w->miTellAFriendClick(w->miTellAFriend);
    w->miHelpClick(w->miHelp);
  }
};

TEST_F(ShippedLanguages, TheFilesAreUtf8AndTheMenuOffersBoth) {
  for (const char* name : {"English.txt", "Russian.txt"}) EXPECT_TRUE(IsValidUtf8(ReadAll(kShipped / name))) << name;
  UseLanguages();
  StartForms();
  ASSERT_EQ(w->miLanguage->Count(), 2);
  EXPECT_EQ(w->miLanguage->Items(0)->Caption(), "English");
  EXPECT_EQ(w->miLanguage->Items(1)->Caption(), "Russian");
  // Without "active.txt" the program speaks English, the base language.
  EXPECT_TRUE(w->miLanguage->Items(0)->Checked());
  EXPECT_EQ(w->miPrjs->Caption(), "Project");
}

TEST_F(ShippedLanguages, TheRunTimeFolderOffersNothingButTheLanguages) {
  // The folder as the build lays it out, build files and all.
  vChanFilt shipped;
  shipped.RendFolder = kShipped.string().c_str();
  shipped.ScanAvailRends();
  std::set<std::string> offered;
  for (zvar* name = shipped.AvailRends.First(); name; name = shipped.AvailRends.Next())
    offered.insert(std::string(name->View()));
  EXPECT_EQ(offered, (std::set<std::string>{"English", "Russian"}));
}

TEST_F(ShippedLanguages, EveryWindowInRussianLeavesNoTextUntranslated) {
  UseLanguages("Russian");
  StartForms();
  OpenEveryWindow();
  EXPECT_EQ(w->miPrjs->Caption(), "Проект");
  EXPECT_EQ(w->ts1->Caption(), "1)  Лог-файлы");
  EXPECT_EQ(w->lbRangeVariants->Items()->Strings(0), "Все");
  EXPECT_EQ(frmProp->tsPrj->Caption(), "Проект");
  EXPECT_EQ(frmAbout->Caption(), "О программе...");
  EXPECT_EQ(w->trgFrame->sbAddSrc->Caption(), "Добавить");
  // The help page the language names is shipped too.
  const fs::path help = fs::path(w->HelpPagePath().str()).filename();
  EXPECT_EQ(help, "help_rus.htm");
  EXPECT_TRUE(fs::exists(fs::path(ORVANTA_RUNTIME_DIR) / "help" / help));

  w->pcMain->SetActivePage(w->tsFilter);
  w->pcMainChange(w->pcMain);
  Repaint(w->Handle());
  std::string error;
  EXPECT_TRUE(SaveWindowToPng(w->Handle(), (ScreenshotFolder() / "main_window_russian.png").string(), &error)) << error;
  CloseForms();  // the tables write what they met without a translation
  const fs::path untranslated = dir / "Languages" / "Russian_untranslated.txt";
  EXPECT_EQ(fs::exists(untranslated) ? ReadAll(untranslated) : std::string(), "");
}

TEST_F(ShippedLanguages, TheEasyModeButtonHoldsItsTranslatedCaptionAndKeepsItsBorder) {
  UseLanguages("Russian");
  StartForms();
  w->Show();
  TBitBtn* button = w->sbEasyMode;
  const int right = button->Left() + button->Width();
  auto check = [&](const char* caption) {
    SCOPED_TRACE(caption);
    Repaint(w->Handle());
    EXPECT_EQ(button->Caption(), caption);
    // The face's two-pixel edges and some air on either side of the text.
    const int text = TFontMeasure(button->Font()).TextWidth(button->Caption().view());
    EXPECT_GE(button->Width(), text + 12);
    EXPECT_GE(button->Width(), 84);
    // Where it was at the window's right, clear of the send button beside it.
    EXPECT_EQ(button->Left() + button->Width(), right);
    EXPECT_LE(right, w->pnlTop->ClientWidth() - 4);
    EXPECT_GT(button->Left(), w->sbSendToTargs->Left() + w->sbSendToTargs->Width());
    // The face's right edge is drawn whole: one colour from its top to its bottom.
    HDC dc = GetDC(button->Handle());
    const COLORREF edge = GetPixel(dc, button->Width() - 1, 2);
    for (int y = 2; y < button->Height() - 2; ++y) EXPECT_EQ(GetPixel(dc, button->Width() - 1, y), edge) << y;
    ReleaseDC(button->Handle(), dc);
  };
  check("Простой вид");
  // A longer translation makes the button wider to the left.
  button->SetCaption("Простой вид окна");
  w->FitEasyModeButton();
  check("Простой вид окна");
  // Back in English the button has its designed width again.
  ui.Answer(IDNO);
  w->LanguageItemClick(w->miLanguage->Items(0));
  check("Easy mode");
  EXPECT_EQ(button->Width(), 84);
}

TEST_F(ShippedLanguages, SwitchingBackToEnglishRestoresTheWindowsTexts) {
  UseLanguages("Russian");
  StartForms();
  ui.Answer(IDNO);
  w->LanguageItemClick(w->miLanguage->Items(0));
  EXPECT_EQ(ReadBytes(Path("Languages/active.txt")), "English");
  EXPECT_EQ(w->miPrjs->Caption(), "Project");
  EXPECT_EQ(w->srcFrame->sbAddSrc->Caption(), "Add new");
  EXPECT_EQ(frmProp->tsCom->Caption(), "Common");
}

TEST_F(ShippedLanguages, BothFilesCoverEveryTextOfEveryWindow) {
  StartForms();
  vChanFilt store;
  std::string windows;
  for (TComponent* window :
       std::initializer_list<TComponent*>{w, w->menuTune, frmAbout, frmProp, frmLogV, w->srcFrame}) {
    zvar block;
    store.StoreIndent = "";
    store.StoreItemsValues(window, block, true);
    windows += std::string(block.View());
  }
  const std::set<std::string> texts = BlockLines(windows, true);
  const std::set<std::string> english = BlockLines(ReadAll(kShipped / "English.txt"), false);
  const std::set<std::string> russian = BlockLines(ReadAll(kShipped / "Russian.txt"), false);
  EXPECT_EQ(english, texts);
  EXPECT_EQ(russian, texts);
}

}  // namespace
}  // namespace shelltest
