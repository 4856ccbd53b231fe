// The main window's small commands (help, mail to a friend, the zone menu,
// exit), the about box, the applications list, and the developer tab.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QolnLib/controls/Vstringgrid.h"
#include "app/analysis/vAModule.h"
#include "app/reports/PercentBars.h"
#include "app/reports/TextTables.h"
#include "app/reports/vTableSourcer.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmMenuTune.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vLogSourcer.h"
#include "platform/rtl/WideString.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/InputSimulator.h"
#include "tests/app/shell/ShellFormsSupport.h"
#include "tests/support/LogGenerator.h"

namespace shelltest {
namespace {

// Fixture for tests that press one control and then read what reached the outside: process starts
// land in starter.started, dialogs and questions in ui. SetUp does not start the forms, because a
// test may first have to put language files or logs into dir; each test therefore calls StartForms
// itself, unless a derived SetUp has done so.
class SmallCommands : public ShellFormsFixture {
protected:
  void SetUp() override {
    ShellFormsFixture::SetUp();
    ui.Display = true;
  }
  // The last recorded start, with the program first and its arguments after it. At least one start
  // must have been recorded, as back() on an empty vector is undefined, and the reference holds
  // only until the list changes.
  const std::vector<std::string>& LastStart() const { return starter.started.back(); }
};

// A translated page name is used only when it is a plain file name. "help_ger.htm" is opened as it
// stands, while the three names with a slash or backslash fall back to "help_eng.htm", so a
// language file cannot lead out of the help folder.
TEST_F(SmallCommands, HelpOpensThePageTheLanguageNames) {
  struct Case {
    const char* translated;  // the language file's name for "help_eng.htm"
    const char* opened;
  };
  for (const Case& c : {Case{nullptr, "help_eng.htm"}, Case{"help_ger.htm", "help_ger.htm"},
                        Case{"../../etc/passwd", "help_eng.htm"}, Case{"sub/page.htm", "help_eng.htm"},
                        Case{"..\\x.htm", "help_eng.htm"}}) {
    // Each case needs new forms and an empty Languages folder, or the german.txt of the case
    // before would still be there.
    CloseForms();
    fs::remove_all(dir / "Languages");
    fs::create_directories(dir / "Languages");
    if (c.translated)
      WriteBytes(Path("Languages/german.txt"),
                 std::string("<stringSection>\nhelp_eng.htm%=<ge>") + c.translated + "</ge>\n</stringSection>\n");
    UseLanguages(c.translated ? "german" : nullptr);
    StartForms();
    // Cleared after the forms have started, so the count of one below belongs to the click alone.
    starter.started.clear();
    w->miHelp->Click();
    ASSERT_EQ(starter.started.size(), 1u) << c.opened;
    EXPECT_EQ(LastStart(), (std::vector<std::string>{"xdg-open", std::string(Path("help").c_str()) + "/" + c.opened}));
  }
}

// Reads the pages from the runtime folder, not from the test's own folder. The REP tag is looked
// for in its escaped form, since the page has to show it as text.
TEST_F(SmallCommands, TheShippedHelpPagesAreLaidOut) {
  for (const char* name : {"help_eng.htm", "help_rus.htm"}) {
    const fs::path page = fs::path(ORVANTA_RUNTIME_DIR) / "help" / name;
    ASSERT_TRUE(fs::exists(page)) << name;
    const std::string text = ReadBytes(AnsiString(page.string()));
    for (const char* part : {"<title>", "href=\"help.css\"", "id=\"cmdline\"", "showreport", "&lt;REP type=tbl",
                             "</html>"})
      EXPECT_NE(text.find(part), std::string::npos) << name << " " << part;
  }
  EXPECT_TRUE(fs::exists(fs::path(ORVANTA_RUNTIME_DIR) / "help" / "help.css"));
}

// Takes the address apart at '?' and "&body=" and decodes each piece by itself. In
// "mailto:a?subject=b&body=c" the '?' is at 8 and "&body=" at 18, which gives "a", "subject=b" and
// "c".
TEST_F(SmallCommands, TheMailAddressDecodesBackToTheMessage) {
  StartForms();
  w->miTellAFriend->Click();
  ASSERT_EQ(starter.started.size(), 1u);
  ASSERT_EQ(LastStart().size(), 2u);
  EXPECT_EQ(LastStart()[0], "xdg-open");
  const std::string address = LastStart()[1];
  EXPECT_EQ(address, w->TellAFriendAddress().str());
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  ASSERT_EQ(address.rfind("mailto:", 0), 0u);
  // Only unreserved characters and escapes: nothing of the text can end a part.
  for (const char c : address.substr(7, address.find('?') - 7) + address.substr(address.find('?') + 1)) {
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
    // '%', '=' and '&' pass as escapes and separators, but a second '?' or a raw space fails.
    const bool plain = isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' ||
                       c == '%' || c == '=' || c == '&';
    EXPECT_TRUE(plain) << c;
  }
  const size_t query = address.find('?');
  const size_t body = address.find("&body=");
  // Both positions are used in the substr arithmetic below, so the test must stop here if either
  // part is missing.
  ASSERT_NE(query, std::string::npos);
  ASSERT_NE(body, std::string::npos);
  const auto decoded = [](const std::string& part) { return WideToUtf8(DecodeUrlText(AnsiString(part))).str(); };
  EXPECT_EQ(decoded(address.substr(7, query - 7)), "enter friend e-mail here");
  // Starts after the '?' and stops before "&body=": the length is body - query - 1.
  const std::string subject = address.substr(query + 1, body - query - 1);
  ASSERT_EQ(subject.rfind("subject=", 0), 0u);
  EXPECT_EQ(decoded(subject.substr(8)), "Orvanta - web log file analyzer (www.orvanta.example)");
  const std::string message = decoded(address.substr(body + 6));
  // The line ends have to survive the encoding as CR LF pairs, including the empty line after the
  // greeting.
  EXPECT_EQ(message.rfind("Hello !\r\n\r\n", 0), 0u);
  EXPECT_NE(message.find("www.orvanta.example"), std::string::npos);
  EXPECT_NE(message.find("\r\nProgram: Orvanta\r\n"), std::string::npos);
}

TEST_F(SmallCommands, TheZoneMenuSetsTheLabel) {
  StartForms();
  TMenuItem* items = w->popmZones->Items();
  // One item for each whole hour from -12 to +13, so item i stands for i - 12 hours: item 0 is
  // -12, item 25 is +13. Item 12, the zero offset, is written with a minus sign.
  ASSERT_EQ(items->Count(), 26);
  EXPECT_EQ(items->Items(0)->Caption(), "GMT-12:00");
  EXPECT_EQ(items->Items(11)->Caption(), "GMT-01:00");
  EXPECT_EQ(items->Items(12)->Caption(), "GMT-00:00");
  EXPECT_EQ(items->Items(13)->Caption(), "GMT+01:00");
  EXPECT_EQ(items->Items(25)->Caption(), "GMT+13:00");
  items->Items(25)->Click();
  EXPECT_EQ(w->lbZoneOff->Caption(), "GMT+13:00");
  items->Items(0)->Click();
  EXPECT_EQ(w->lbZoneOff->Caption(), "GMT-12:00");
  // A click on the label opens the menu where the mouse is.
  w->lbZoneOffClick(w->lbZoneOff);
  EXPECT_NE(w->popmZones->Window(), nullptr);
  w->popmZones->CloseMenu();
}

TEST_F(SmallCommands, ExitClosesTheWindowAfterTheQuestion) {
  StartForms();
  w->SetModified(true);
  // The answer is queued before the click, because the question is put and answered while the
  // click is being handled.
  ui.Answer(IDCANCEL);
  w->miExit->Click();
  EXPECT_FALSE(w->lastCloseAccepted);
  ui.Answer(IDNO);
  w->miExit->Click();
  EXPECT_TRUE(w->lastCloseAccepted);
  // Cancel leaves the project modified, so the second exit has to ask again: two boxes in all.
  EXPECT_EQ(ui.Boxes().size(), 2u);
}

TEST_F(SmallCommands, TheAboutBoxShowsItsVersionAndOpensTheMakersPage) {
  StartForms();
  EXPECT_EQ(about->lbVer->Caption(), "Ver 1.4");
  EXPECT_EQ(about->Caption(), "About...");
  about->lbSiteClick(about->lbSite);
  EXPECT_EQ(LastStart(), (std::vector<std::string>{"xdg-open", "https://www.orvanta.example"}));
  ASSERT_NE(about->imgBack->Picture()->Graphic(), nullptr);
  EXPECT_EQ(about->imgBack->Picture()->Graphic()->Width(), about->ClientWidth());
}

TEST_F(SmallCommands, ClosingTheAboutBoxClosesAHiddenMainWindow) {
  StartForms();
  // Shown, the main window stays when the box closes.
  w->Show();
  w->About1Click(w->miAbout);
  EXPECT_TRUE(w->Visible());
  EXPECT_FALSE(w->lastCloseAccepted);
  // With the main window hidden, closing the box would leave nothing on screen to end the program
  // with, so OK has to close the main window too. The flag was still false above, so its change
  // comes from this click.
  w->Hide();
  about->Show();
  about->sbOkClick(about->sbOk);
  EXPECT_FALSE(about->Visible());
  EXPECT_TRUE(w->lastCloseAccepted);
}

TEST_F(SmallCommands, EscapeAndEnterCloseTheAboutBox) {
  StartForms();
  // The main window must be visible here; were it hidden, closing the box would close it as well.
  w->Show();
  InputSimulator sim;
  for (BYTE key : {BYTE(VK_ESCAPE), BYTE(VK_RETURN)}) {
    about->Show();
    // Lets the box finish showing before the key is sent, so that the key goes to it.
    ProcessPendingMessages();
    ASSERT_TRUE(about->Visible());
    sim.KeyPress(key);
    ProcessPendingMessages();
    // Cast to int because a BYTE would be printed as a character.
    EXPECT_FALSE(about->Visible()) << int(key);
    EXPECT_TRUE(w->Visible());
  }
}

TEST_F(SmallCommands, AboutBoxPicture) {
  StartForms();
  about->Show();
  Repaint(about->Handle());
  std::string error;
  EXPECT_TRUE(SaveWindowToPng(about->Handle(), (ScreenshotFolder() / "about_box.png").string(), &error)) << error;
  // The picture shows the version: without its text the label's place looks otherwise.
  const TRect version = ScreenRectOf(about->lbVer);
  const std::vector<uint32_t> withVersion = PixelsIn(about.get(), version);
  ASSERT_FALSE(withVersion.empty());
  about->lbVer->SetCaption("");
  Repaint(about->Handle());
  EXPECT_NE(PixelsIn(about.get(), version), withVersion);
  about->Hide();
}

TEST_F(SmallCommands, TheApplicationsListHasItsSevenColumns) {
  StartForms();
  TVStringGrid* grid = w->menuTune->sgLList;
  ASSERT_EQ(grid->ColCount(), 7);
  // The header row and one row below it.
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_FALSE(grid->AllowClipboard());
  EXPECT_EQ(grid->ExtScrollBarVert(), w->menuTune->ScrollBar1);
  EXPECT_EQ(grid->Hint(), "All marked items will be accelerated");
  const int widths[] = {23, 16, 16, 200, 240, 70, 150};
  const char* headers[] = {"N", "", "", "Name", "Description", "Hot key", "Key word"};
  for (int col = 0; col < 7; ++col) {
    EXPECT_EQ(grid->ColWidths(col), widths[col]) << col;
    EXPECT_EQ(grid->Cells(col, 0), headers[col]) << col;
  }
  EXPECT_FALSE(w->menuTune->Visible());
  EXPECT_EQ(w->menuTune->Owner(), w);
}

// ---- the developer tab -----------------------------------------------------

class DeveloperTab : public SmallCommands {
protected:
  // The log and the folders are made before the forms start, so tests of this class must not call
  // StartForms again.
  void SetUp() override {
    SmallCommands::SetUp();
    fs::create_directories(dir / "logs");
    testsupport::LogGenSettings logs;
    logs.lines = 800;
    logs.clients = 40;
    logs.days = 2;
    ASSERT_TRUE(testsupport::LogGenerator(logs).WriteApache((dir / "logs" / "access.log").string()));
    // The bar pictures go to the program folder's templates: a folder of the test's own.
    fs::remove(dir / "templates");
    fs::create_directories(dir / "templates");
    StartForms();
  }

  // Replaces the sources with one disk source for the generated log and runs the analysis through
  // its button. Tests that read aModule->info call this first.
  void Analyse() {
    vLogSourcer& sources = w->aModule->logSourcer;
    sources.items.DeleteAll();
    auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &sources));
    disk->pathOrMasks = Path("logs") + "/*.log";
    sources.items.Add(disk);
    // The list was changed behind the editor's back, so the editor has to be told to show it.
    w->srcFrame->RefreshList();
    w->previewSuppressed = true;
    w->sbAnalyzeClick(w->sbAnalyze);
    // A failed ASSERT leaves only this helper; the calling test would still go on.
    ASSERT_GT(w->aModule->info.linesProcessed, 0);
  }

  // Builds the table straight from the analysis results, as the yardstick for the written files.
  // Without overSeries the creator gets no series and the table covers the whole range; with it,
  // the table is split by the given period.
  std::string ExpectedTable(int kind, int period, bool overSeries) {
    vTableCreator creator;
    creator.SelectSourcer(w->aModule->info.wholeRange.CollectionOfKind(kind),
                          overSeries ? w->aModule->info.SeriesOf(period) : nullptr, period);
    return TableAsText(creator).str();
  }
};

TEST_F(DeveloperTab, TableButtonsWriteTheTablesAsText) {
  Analyse();
  for (const int kind : {0, 12, 14}) {
    w->cbGrType->SetItemIndex(kind);
    const std::string title = w->aModule->info.wholeRange.CollectionOfKind(kind)->title.str();
    // The old content must be gone afterwards: the button replaces the file and does not append to
    // it.
    WriteBytes(Path(("poptable_" + title + ".txt").c_str()), "an old file");
    w->SpeedButton3->Click();
    const std::string written = ReadBytes(Path(("poptable_" + title + ".txt").c_str()));
    EXPECT_EQ(written, ExpectedTable(kind, 5, false)) << title;
    EXPECT_NE(written.find("\r\n"), std::string::npos) << title;
  }
  w->cbGrType->SetItemIndex(18);
  w->cbPeriodType->SetItemIndex(0);  // hours
  w->SpeedButton4->Click();
  const std::string title = w->aModule->info.wholeRange.CollectionOfKind(18)->title.str();
  const std::string range = ReadBytes(Path(("rangeTable_" + title + ".txt").c_str()));
  EXPECT_EQ(range, ExpectedTable(18, 0, true));
  // Shows that the comparison above means something: the table by hours differs from the one for
  // the whole range.
  EXPECT_NE(range, ExpectedTable(18, 5, false));
}

TEST_F(DeveloperTab, ChartButtonsShowTheirFormsAndFreeThem) {
  Analyse();
  // Counted before the clicks; the same number afterwards shows that every chart form was freed.
  const int forms = Screen->CustomFormCount();
  w->cbGrType->SetItemIndex(14);
  w->SpeedButton1->Click();
  EXPECT_EQ(Screen->CustomFormCount(), forms);
  w->cbGrType->SetItemIndex(18);
  w->cbPeriodType->SetItemIndex(1);
  w->SpeedButton2->Click();
  // Without a display each modal form answers at once, and goes.
  EXPECT_EQ(Screen->CustomFormCount(), forms);
}

TEST_F(DeveloperTab, TheFixedTestRunListsTheFilesAndChartsTheResults) {
  Analyse();
  const int forms = Screen->CustomFormCount();
  w->SpeedButton5->Click();
  ASSERT_GT(w->memoLog->Lines()->Count(), 0);
  EXPECT_EQ(w->memoLog->Lines()->Strings(0), Path("logs") + "/access.log");
  EXPECT_EQ(Screen->CustomFormCount(), forms);
  EXPECT_FALSE(w->IsBusy());
}

TEST_F(DeveloperTab, TheBarButtonHandsTheTabsValuesToTheBarRoutine) {
  w->edBW->SetText("30");
  w->edBH->SetText("6");
  w->edStep->SetText("25");
  ui.ChooseColor(0x00FF8000u);  // 0x00BBGGRR
  w->pnlPColorClick(w->pnlPColor);
  EXPECT_EQ(w->pnlPColor->Color(), 0x00FF8000);
  w->sbBuildPercImages->Click();
  // A step of 25 gives five pictures: 0, 25, 50, 75 and 100.
  for (int p = 0; p <= 100; p += 25)
    EXPECT_TRUE(fs::exists(dir / "templates" / "bmps" / PercentBarFileName(30, 25, p).str())) << p;
  // 30 is not a multiple of the step, so no picture may exist for it.
  EXPECT_FALSE(fs::exists(dir / "templates" / "bmps" / "p030_25_30.gif"));
  TGIFImage gif;
  gif.LoadFromFile(AnsiString((dir / "templates" / "bmps" / "p030_25_50.gif").string()));
  PixelBuffer pixels;
  gif.GetPixels(pixels);
  ASSERT_EQ(pixels.Width(), 30);
  ASSERT_EQ(pixels.Height(), 6);
  // The chosen colour 0x00FF8000 has blue FF, green 80 and red 00; PackArgb takes red first, so
  // the same colour reads 00, 80, FF here.
  const uint32_t colour = PackArgb(0x00, 0x80, 0xFF);
  const uint32_t white = PackArgb(0xFF, 0xFF, 0xFF);
  EXPECT_EQ(pixels.Pixel(0, 0), colour);     // the frame
  // At 50 percent of a width of 30 the fill ends near x = 15: x = 10 lies inside it and x = 20
  // outside. Row 3 of 6 keeps clear of the frame.
  EXPECT_EQ(pixels.Pixel(10, 3), colour);    // filled to half
  EXPECT_EQ(pixels.Pixel(20, 3), white);
}

TEST_F(DeveloperTab, ACancelledColourDialogChangesNothingAndABadStepIsRefused) {
  const TColor before = w->pnlPColor->Color();
  ui.ChooseColor(std::nullopt);
  w->pnlPColor->Click();
  EXPECT_EQ(w->pnlPColor->Color(), before);
  // Without this count the unchanged colour would prove little, as it would also hold if no dialog
  // had opened.
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Kind, ScriptedUiService::CallKind::ColorDialog);
  for (const char* step : {"0", "-10", "abc"}) {
    w->edStep->SetText(step);
    // Emptied for each step, so the single line expected below is this click's own message.
    w->memoLog->Lines()->Clear();
    w->sbBuildPercImages->Click();
    // Not even the folder may exist: a bad step has to be refused before anything is written.
    EXPECT_FALSE(fs::exists(dir / "templates" / "bmps")) << step;
    ASSERT_EQ(w->memoLog->Lines()->Count(), 1) << step;
    EXPECT_EQ(w->memoLog->Lines()->Strings(0).str().rfind("The percent bars were not made: ", 0), 0u) << step;
  }
}

}  // namespace
}  // namespace shelltest
