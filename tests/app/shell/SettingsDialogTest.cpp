// The settings dialog: filled from the project's site settings, applied on
// OK only, with the user's parser configuration on its second page.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/analysis/vAModule.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/shell/TfrmProp.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "tests/app/shell/ShellFormsSupport.h"

namespace shelltest {
namespace {

// Drives the settings dialog of a started main window and checks what it shows, stores and leaves
// alone. Tests either fill the controls directly with FillOrApply(false), or go through
// RunSettings, which clicks the menu item, edits the controls while the dialog opens and answers
// OK or Cancel. Results are then read from the project's site settings, the main window's modified
// flag and the user's parser file. The folder layout in SetUp must come before the forms start, so
// that a saved user file lands in the test's own folder.
constexpr int kVisitors = 17;
// Collection numbers are also positions in the dialog's list. It holds 31 items, 0 to 30, so this
// is the last one.
constexpr int kHosts = 30;
constexpr int kWholeRange = 5;

class SettingsDialog : public ShellFormsFixture {
protected:
  vCustomSiteSettings* settings = nullptr;

  void SetUp() override {
    ShellFormsFixture::SetUp();
    // A parser folder of the test's own: OK writes the user file there.
    fs::remove(dir / "data");
    // These two must be real folders. Through a linked "parser" folder a save would write into the
    // shared run-time tree.
    fs::create_directories(dir / "data" / "parser");
    const fs::path shipped = fs::path(ORVANTA_RUNTIME_DIR) / "data";
    for (const auto& entry : fs::directory_iterator(shipped))
      if (entry.path().filename() != "parser") fs::create_symlink(entry.path(), dir / "data" / entry.path().filename());
    // The user file is the program's own, not shipped: one left in the run-time
    // tree by a run of the program is no link here, so OK never writes there.
    for (const auto& entry : fs::directory_iterator(shipped / "parser"))
      if (entry.path().filename() != "config_user.txt")
        fs::create_symlink(entry.path(), dir / "data" / "parser" / entry.path().filename());
    StartForms();
    // Points into the main window's module, so it is valid only from StartForms until TearDown
    // closes the forms.
    settings = &w->aModule->siteSettings;
  }

  // "Settings..." with the dialog answered by edit, then OK or Cancel.
  void RunSettings(const std::function<void(TfrmProp&)>& edit, TModalResult answer) {
    // The handler runs inside the click below, so the edit is made on a filled dialog, and the
    // modal result set here ends it without a person.
    prop->OnShow = [&, answer](TObject*) {
      edit(*prop);
      prop->SetModalResult(answer);
    };
    w->miSettingsClick(w->miSettings);
    // The handler refers to this call's arguments, so it must not outlive the call.
    prop->OnShow = nullptr;
  }

  AnsiString UserFile() const { return Path("data/parser/config_user.txt"); }

  // The user picks a collection in the list.
  static void ChooseCollection(TfrmProp& p, int kind) {
    // Setting the index alone stands for no user action, so the change handler is called by hand,
    // after the index it has to see.
    p.cbGrType->SetItemIndex(kind);
    p.cbGrType->OnChange(p.cbGrType);
  }
};

TEST_F(SettingsDialog, FillShowsTheSettings) {
  struct Case {
    double days;
    const char* shown;
  };
  // Days become whole minutes by rounding: 0.0003473 * 1440 is 0.5001 and shows 1, while 0.0003472
  // * 1440 is 0.49997 and shows 0.
  for (const Case& c : {Case{0.006944444, "10"}, Case{1.0 / 48, "30"}, Case{0.0003473, "1"},
                        Case{0.0003472, "0"}, Case{2.0, "2880"}}) {
    settings->maxSessionTime = c.days;
    prop->FillOrApply(false);
    EXPECT_EQ(prop->edSessTime->Text(), c.shown) << c.days;
  }
  settings->smallImageLimit = 4096;
  settings->maxPopularItems = 7;
  settings->isFirstWeekDayMonday = false;
  settings->caseSensitiveKeywords = true;
  settings->truncateQuestionMark = false;
  settings->skipLocalReferring = true;
  settings->skipCurrentYear = 2024;
  settings->repViewer = "firefox";
  prop->FillOrApply(false);
  EXPECT_EQ(prop->edSmallImageLimit->Text(), "4096");
  EXPECT_EQ(prop->edMaxPopularItems->Text(), "7");
  EXPECT_FALSE(prop->cbFirstDW->Checked());
  EXPECT_TRUE(prop->cbCaseSensitiveKeywords->Checked());
  EXPECT_FALSE(prop->cbTruncateQuestMark->Checked());
  EXPECT_TRUE(prop->cbSkipLocalReferring->Checked());
  // The setting holds a year, 2024 here, but the dialog shows it only as a ticked box.
  EXPECT_TRUE(prop->cbSkipCurrentYear->Checked());
  EXPECT_EQ(prop->edBrowser->Text(), "firefox");
  // Each fill starts from the first collection and the whole range.
  EXPECT_EQ(prop->cbGrType->ItemIndex(), 0);
  EXPECT_EQ(prop->cbPeriodType->ItemIndex(), kWholeRange);
  EXPECT_FALSE(prop->cbPeriodType->Enabled());
  EXPECT_EQ(prop->cbGrType->Items()->Count(), 31);
  EXPECT_EQ(prop->cbGrType->Items()->Strings(0), "0 Pages");
}

TEST_F(SettingsDialog, TheCharacterSetList) {
  // The loop below walks 89 items, so a different count ends the test here.
  ASSERT_EQ(prop->cbCharSet->Items()->Count(), 89);
  EXPECT_EQ(prop->cbCharSet->DropDownCount(), 32);
  struct Case {
    const char* stored;
    const char* selected;  // the item's name, or the one selected before
  };
  // The cases share one list and their order matters: an unknown name leaves the selection alone,
  // so the last two still expect the item chosen before them. The first case shows that letter
  // case is ignored.
  for (const Case& c : {Case{"Windows-1251", "windows-1251"}, Case{"utf-8", "utf-8"}, Case{"iso-8859-1", "iso-8859-1"},
                        Case{"iso-8859-6", "iso-8859-6"}, Case{"koi8-r", "koi8-r"}, Case{"UTF-16BE", "utf-16be"},
                        Case{"x-sun-unicode-india-0", "x-sun-unicode-india-0"}, Case{"no-such-set", "x-sun-unicode-india-0"},
                        Case{"", "x-sun-unicode-india-0"}}) {
    prop->SelectCharSet(c.stored);
    EXPECT_EQ(prop->GetSelectedCharSet(), c.selected) << c.stored;
  }
  // Every name is stored alone and finds its own item again.
  for (int i = 0; i < 89; ++i) {
    prop->cbCharSet->SetItemIndex(i);
    const AnsiString name = prop->GetSelectedCharSet();
    EXPECT_EQ(name.Pos(" "), 0) << name.c_str();
    // Clearing the selection first means a name that finds nothing cannot pass on the old index.
    prop->cbCharSet->SetItemIndex(-1);
    prop->SelectCharSet(name);
    EXPECT_EQ(prop->cbCharSet->ItemIndex(), i) << name.c_str();
  }
  prop->cbCharSet->SetItemIndex(-1);
  EXPECT_EQ(prop->GetSelectedCharSet(), "");
}

TEST_F(SettingsDialog, OkAppliesTheTypedValues) {
  struct Case {
    const char* typed;
    double days;
  };
  // Text that gives no positive number falls back to 1/48 day, 30 minutes. The "0" case follows
  // "10", so it also shows that the earlier 10 minutes are not kept.
  for (const Case& c : {Case{"10", 10.0 / 1440}, Case{"0", 1.0 / 48}, Case{"abc", 1.0 / 48}, Case{"-5", 1.0 / 48},
                        Case{"90", 90.0 / 1440}}) {
    RunSettings([&](TfrmProp& p) { p.edSessTime->SetText(c.typed); }, mrOk);
    EXPECT_DOUBLE_EQ(settings->maxSessionTime, c.days) << c.typed;
  }
  settings->charSet = "Windows-1251";
  RunSettings(
      [](TfrmProp& p) {
        EXPECT_EQ(p.GetSelectedCharSet(), "windows-1251");
        p.edSmallImageLimit->SetText("1000");
        p.edMaxPopularItems->SetText("9");
        p.cbFirstDW->SetChecked(false);
        p.cbSkipCurrentYear->SetChecked(true);
        p.popmExampView->Items()->Items(1)->Click();  // "firefox"
      },
      mrOk);
  // The list's own spelling is stored, so the capital letter set above is gone after OK.
  EXPECT_EQ(settings->charSet, "windows-1251");
  EXPECT_EQ(settings->smallImageLimit, 1000);
  EXPECT_EQ(settings->maxPopularItems, 9);
  EXPECT_FALSE(settings->isFirstWeekDayMonday);
  uint16_t year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  // Ticking the box stores the current year, not a plain 1.
  EXPECT_EQ(settings->skipCurrentYear, int16_t(year));
  EXPECT_EQ(settings->repViewer, "firefox");
  EXPECT_TRUE(w->IsModified());
}

TEST_F(SettingsDialog, RowCountsAreClampedAndTheVisitorsCountServesTheHosts) {
  struct Case {
    const char* typed;
    int32_t stored;
  };
  // 100000 is the largest count kept. 100001 is not cut down to it but becomes 0, as do negative
  // numbers and text.
  for (const Case& c : {Case{"25", 25}, Case{"100000", 100000}, Case{"100001", 0}, Case{"-5", 0}, Case{"x", 0}}) {
    RunSettings(
        [&](TfrmProp& p) {
          // The collection is chosen before typing, because choosing one replaces the count in the
          // edit box.
          ChooseCollection(p, 3);
          p.edTableRowsCount->SetText(c.typed);
        },
        mrOk);
    EXPECT_EQ(settings->GetRepObjSett(kWholeRange, 3)->tableRowsCount, c.stored) << c.typed;
  }
  RunSettings(
      [](TfrmProp& p) {
        ChooseCollection(p, kVisitors);
        p.edTableRowsCount->SetText("40");
      },
      mrOk);
  EXPECT_EQ(settings->GetRepObjSett(kWholeRange, kVisitors)->tableRowsCount, 40);
  // Only the visitors' count was typed; the same 40 must reach the hosts.
  EXPECT_EQ(settings->GetRepObjSett(kWholeRange, kHosts)->tableRowsCount, 40);
  // Moving to another collection shows its own count.
  RunSettings(
      [](TfrmProp& p) {
        EXPECT_EQ(p.edTableRowsCount->Text(), "0");  // collection 0
        ChooseCollection(p, kVisitors);
        EXPECT_EQ(p.edTableRowsCount->Text(), "40");
      },
      mrCancel);
}

TEST_F(SettingsDialog, CancelLeavesTheProjectAndItsModifiedFlagAsTheyWere) {
  settings->GetRepObjSett(kWholeRange, 2)->tableRowsCount = 12;
  const double timeOut = settings->maxSessionTime;
  w->SetModified(false);
  RunSettings(
      [](TfrmProp& p) {
        p.edSessTime->SetText("75");
        ChooseCollection(p, 2);
        p.edTableRowsCount->SetText("99");  // written while typed, in the dialog's copy
        p.memoUserCfg->SetText("typed but cancelled\n");
      },
      mrCancel);
  EXPECT_EQ(settings->GetRepObjSett(kWholeRange, 2)->tableRowsCount, 12);
  // Compared exactly: even a conversion to minutes and back would count as a change.
  EXPECT_EQ(settings->maxSessionTime, timeOut);
  EXPECT_FALSE(w->IsModified());
  EXPECT_FALSE(fs::exists(dir / "data" / "parser" / "config_user.txt"));
  // OK with nothing changed still marks the project changed.
  RunSettings([](TfrmProp&) {}, mrOk);
  EXPECT_TRUE(w->IsModified());
  // Still 12, so the 99 typed before Cancel did not survive in the dialog's copy to be applied by
  // this OK.
  EXPECT_EQ(settings->GetRepObjSett(kWholeRange, 2)->tableRowsCount, 12);
}

TEST_F(SettingsDialog, TheUserConfigurationFileRoundTrip) {
  // Missing: the page opens with an empty memo.
  prop->FillOrApply(false);
  EXPECT_EQ(prop->memoUserCfg->Lines()->Count(), 0);
  WriteBytes(UserFile(), "FTYPES {\n  pages=\"*.shtml\";\n} userTypes;\n");
  RunSettings(
      [](TfrmProp& p) {
        // The line end after the last line does not make a fourth, empty line.
        EXPECT_EQ(p.memoUserCfg->Lines()->Count(), 3);
        EXPECT_EQ(p.memoUserCfg->Lines()->Strings(1), "  pages=\"*.shtml\";");
        p.memoUserCfg->Lines()->Add("// мои типы");
      },
      mrOk);
  // The added line gets a line end too, and the Cyrillic text is written as the same UTF-8 bytes.
  EXPECT_EQ(ReadBytes(UserFile()), "FTYPES {\n  pages=\"*.shtml\";\n} userTypes;\n// мои типы\n");
  EXPECT_FALSE(fs::exists(dir / "data" / "parser" / "config_user.txt.bak"));
  // A file written with CR LF keeps its line ends.
  WriteBytes(UserFile(), "a\r\nb\r\n");
  RunSettings([](TfrmProp&) {}, mrOk);
  EXPECT_EQ(ReadBytes(UserFile()), "a\r\nb\r\n");
}

TEST_F(SettingsDialog, AFailedSaveOfTheUserFileIsShownInABox) {
  // A folder where the file should be: nothing can replace it.
  fs::create_directories(dir / "data" / "parser" / "config_user.txt");
  RunSettings([](TfrmProp& p) { p.memoUserCfg->SetText("x\n"); }, mrOk);
  // Exactly one box: filling the dialog met the same folder and showed nothing. The assertion also
  // guards the index below.
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // rfind with position 0 tests for a prefix only, leaving the rest of the message free.
  EXPECT_EQ(ui.Boxes()[0].Text.str().rfind("The user configuration file could not be saved: ", 0), 0u);
  EXPECT_TRUE(fs::is_directory(dir / "data" / "parser" / "config_user.txt"));
}

TEST_F(SettingsDialog, SettingsAreNotReachableWhileBusy) {
  w->SetBusy(true);
  EXPECT_FALSE(w->miSettings->Enabled());
  EXPECT_FALSE(w->miSettingsHlp->Enabled());
  int shown = 0;
  prop->OnShow = [&](TObject*) { ++shown; };
  // The handler is called directly, past the disabled menu item, so its own check for a busy
  // window is what keeps the dialog shut.
  w->miSettingsClick(w->miSettings);
  w->SetBusy(false);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(w->miSettings->Enabled());
  // The "Help" menu's item does the same.
  prop->OnShow = [&](TObject*) {
    ++shown;
    prop->SetModalResult(mrOk);
  };
  w->SetModified(false);
  w->miSettingsHlp->Click();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(w->IsModified());
  // The handler refers to the local counter, while the dialog lives on until TearDown.
  prop->OnShow = nullptr;
}

TEST_F(SettingsDialog, PagesPicture) {
  settings->charSet = "utf-8";
  WriteBytes(UserFile(), "// extensions of your own\nFTYPES {\n  pages=\"*.shtml;*.phtml\";\n} userTypes;\n");
  prop->FillOrApply(false);
  prop->Show();
  // Measured once, after the window is shown, so both pictures cover the same area and can be
  // compared.
  const TRect pages = ScreenRectOf(prop->pc1);
  std::vector<std::vector<uint32_t>> shown;
  for (TTabSheet* page : {prop->tsPrj, prop->tsCom}) {
    prop->pc1->SetActivePage(page);
    // The new page has to be painted before its pixels are read.
    Repaint(prop->Handle());
    std::string error;
    const std::string name = std::string("settings_") + (page == prop->tsPrj ? "project" : "common") + ".png";
    EXPECT_TRUE(SaveWindowToPng(prop->Handle(), (ScreenshotFolder() / name).string(), &error)) << error;
    shown.push_back(PixelsIn(prop.get(), pages));
  }
  // Each picture shows its own page.
  ASSERT_FALSE(shown[0].empty());
  EXPECT_NE(shown[0], shown[1]);
  prop->Hide();
}

}  // namespace
}  // namespace shelltest
