// The list editor's property pages: the exchange of every kind's settings
// with its panel, edits applied to the item, Browse, dropped files and the
// list-modified flag.
#include "LogLocTestSupport.h"

#include <cctype>
#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/services/PathMacros.h"
#include "app/shell/vPageExchange.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vMailProp.h"
#include "platform/ui/MessageBoxFlags.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"

namespace {

using logloctest::LogLocFixture;

class LogLocPages : public LogLocFixture {};

// ---- the exchange routines ---------------------------------------------------

struct IntCase {
  const char* text;
  int32_t value;
};

// The quotes make blanks and the empty text visible in a failure message.
void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LeadingNumber : public ::testing::TestWithParam<IntCase> {};

// The last argument gives the direction: false reads the control into the variable. Starting from
// -7, which no case expects, shows that a result of 0 was really written and not left over.
TEST_P(LeadingNumber, ReadsBlanksThenDigits) {
  TEdit edit(nullptr);
  edit.SetText(GetParam().text);
  int32_t value = -7;
  ExchangeControlInt(&edit, value, false);
  EXPECT_EQ(value, GetParam().value);
}

// Reading skips leading blanks and stops at the first character that is not a digit, so "007x9"
// gives 7. A minus sign is no digit, so "-5" gives 0, as does an empty text. A number too large
// for 32 bits is held at INT32_MAX.
INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumber,
                         ::testing::Values(IntCase{"  42abc", 42}, IntCase{"-5", 0}, IntCase{"", 0},
                                           IntCase{"21", 21}, IntCase{"007x9", 7},
                                           IntCase{"99999999999", INT32_MAX}),
                         [](const ::testing::TestParamInfo<IntCase>& info) {
                           // A test name holds letters, digits and "_" only.
                           std::string name = "Text_";
                           // Each other character becomes an underscore, so "-5" is named
                           // "Text__5" and the empty text just "Text_". The cast is needed because
                           // isalnum is undefined for negative char values.
                           for (const char c : std::string_view(info.param.text))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// With true the value goes to the control. An edit's handler is taken off during that and put
// back, so showing an item does not look like typing. The memo and the check box do fire theirs,
// so code that fills a page has to allow for those events itself.
TEST(PageExchange, SettingAnEditDoesNotFireItsChangeButTheMemoAndBoxDo) {
  TEdit edit(nullptr);
  TMemo memo(nullptr);
  TCheckBox box(nullptr);
  int changes = 0, memoChanges = 0, clicks = 0;
  edit.OnChange = [&](TObject*) { ++changes; };
  memo.OnChange = [&](TObject*) { ++memoChanges; };
  box.OnClick = [&](TObject*) { ++clicks; };
  AnsiString text = "ftp.example.org";
  ExchangeControlText(&edit, text, true);
  int32_t number = 2121;
  ExchangeControlInt(&edit, number, true);
  EXPECT_EQ(edit.Text(), "2121");
  EXPECT_EQ(changes, 0);
  ASSERT_TRUE(edit.OnChange);  // attached again
  // A change made directly must still reach the handler, which shows that it was put back in
  // working order.
  edit.SetText("typed");
  EXPECT_EQ(changes, 1);

  AnsiString body = "line one\r\nline two";
  ExchangeMemoText(&memo, body, true);
  EXPECT_GE(memoChanges, 1);
  AnsiString back;
  ExchangeMemoText(&memo, back, false);
  // The memo ends each line with a line break when read, so a body without a final one comes back
  // longer. Values compared after a round trip need that last "\r\n".
  EXPECT_EQ(back, "line one\r\nline two\r\n");

  bool on = true;
  ExchangeControlChecked(&box, on, true);
  // The box fires when its state really changes. The first call ticks it and counts 1; the second
  // finds it ticked already and the count stays at 1.
  EXPECT_EQ(clicks, 1);
  ExchangeControlChecked(&box, on, true);
  EXPECT_EQ(clicks, 1);
  bool read = false;
  ExchangeControlChecked(&box, read, false);
  EXPECT_TRUE(read);
}

// ---- every field of every kind, both ways --------------------------------------

// One field: the control's text (or state) as a string, and the item's.
struct FieldCase {
  const char* kind;
  const char* field;
  std::function<AnsiString(TfrmLogLoc*)> control;
  std::function<void(TfrmLogLoc*, const AnsiString&)> setControl;
  std::function<AnsiString(vOneLogSource*)> value;
  std::function<void(vOneLogSource*, const AnsiString&)> setValue;
  const char* sample;
  const char* other;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.kind << " " << c.field; }

// Gives null for an item of another kind, and the field functions use the result without a check.
// The test therefore asserts the item's type name before calling them.
template <class Item>
Item* As(vOneLogSource* item) {
  return dynamic_cast<Item*>(item);
}

// Builds a case for a setting held as text, ports included, so "smtp" is a valid mail port here.
// The edit's own name, turned into a string, serves as the field name.
#define EDIT_FIELD(KIND, TYPE, EDIT, MEMBER, SAMPLE, OTHER)                                            \
  FieldCase {                                                                                          \
    KIND, #EDIT, [](TfrmLogLoc* f) { return f->EDIT->Text(); },                                        \
        [](TfrmLogLoc* f, const AnsiString& v) { f->EDIT->SetText(v); },                               \
        [](vOneLogSource* i) { return As<TYPE>(i)->MEMBER; },                                          \
        [](vOneLogSource* i, const AnsiString& v) { As<TYPE>(i)->MEMBER = v; }, SAMPLE, OTHER          \
  }

// Builds a case for a yes/no setting, written as "1" and "0"; whatever is not "1" counts as off.
// The sample is on and the other value off, so the way back has to clear a ticked box.
#define CHECK_FIELD(KIND, TYPE, BOX, MEMBER)                                                           \
  FieldCase {                                                                                          \
    KIND, #BOX, [](TfrmLogLoc* f) { return AnsiString(f->BOX->Checked() ? "1" : "0"); },               \
        [](TfrmLogLoc* f, const AnsiString& v) { f->BOX->SetChecked(v == "1"); },                      \
        [](vOneLogSource* i) { return AnsiString(As<TYPE>(i)->MEMBER ? "1" : "0"); },                  \
        [](vOneLogSource* i, const AnsiString& v) { As<TYPE>(i)->MEMBER = v == "1"; }, "1", "0"        \
  }

// A new setting on a page needs a line here to be covered in both directions. The zip box is
// written out because its item holds a string, "zip" or empty, and not a flag. The memo's samples
// end in a line break because the memo adds one when read. The FTP paths are not empty, since an
// empty one would be replaced by an example.
std::vector<FieldCase> Fields() {
  return {
      EDIT_FIELD("Disk", vDiskProp, edDiskPath, pathOrMasks, "/var/log/a.log;/var/log/b*.gz", "/srv/x.log"),
      CHECK_FIELD("Disk", vDiskProp, cbDiskIcludeSubDirs, includeSubDirs),
      EDIT_FIELD("FTP", vFtpProp, edFtpServer, server, "ftp.example.org", "files.example.net"),
      EDIT_FIELD("FTP", vFtpProp, edFtpFilePath, remotePath, "/logs/access_log*", "/old/error_log"),
      EDIT_FIELD("FTP", vFtpProp, edFtpPort, port, "2121", "21"),
      EDIT_FIELD("FTP", vFtpProp, edFtpUserName, userName, "webmaster", "anonymous"),
      EDIT_FIELD("FTP", vFtpProp, edFtpPassw, password, "s3cr'et;pw", "other"),
      EDIT_FIELD("FTP", vFtpProp, edFtpDiskFold, localFolder, "/tmp/logs", "%MY_DOCUMENTS%/x"),
      CHECK_FIELD("FTP", vFtpProp, cbFtpPassive, passive),
      EDIT_FIELD("HTTP", vHttpProp, edHttpUrl, url, "http://h.example/a.gz", "http://h.example/b.log"),
      EDIT_FIELD("HTTP", vHttpProp, edHttpUserName, userName, "reader", "nobody"),
      EDIT_FIELD("HTTP", vHttpProp, edHttpPassw, password, "pa ss", "x"),
      EDIT_FIELD("HTTP", vHttpProp, edHttpDiskFold, localFolder, "/tmp/http", "/tmp/other"),
      EDIT_FIELD("Mail", vMailProp, edMailAddress, addresses, "a@x.example b@x.example", "c@x.example"),
      EDIT_FIELD("Mail", vMailProp, edMailFrom, from, "Reports", "Someone"),
      EDIT_FIELD("Mail", vMailProp, edMailSubject, subject, "Weekly", "Daily"),
      EDIT_FIELD("Mail", vMailProp, edMailPort, port, "2525", "smtp"),
      EDIT_FIELD("Mail", vMailProp, edMailUserName, userName, "me", "you"),
      EDIT_FIELD("Mail", vMailProp, edMailServerName, serverName, "smtp.x.example", "mail.x.example"),
      EDIT_FIELD("Mail", vMailProp, edMailPassw, password, "mail pw", "other"),
      FieldCase{"Mail", "cbMailZip", [](TfrmLogLoc* f) { return AnsiString(f->cbMailZip->Checked() ? "zip" : ""); },
                [](TfrmLogLoc* f, const AnsiString& v) { f->cbMailZip->SetChecked(v == "zip"); },
                [](vOneLogSource* i) { return As<vMailProp>(i)->archiveType; },
                [](vOneLogSource* i, const AnsiString& v) { As<vMailProp>(i)->archiveType = v; }, "zip", ""},
      FieldCase{"Mail", "memoMailBody", [](TfrmLogLoc* f) { return f->memoMailBody->Lines()->Text(); },
                [](TfrmLogLoc* f, const AnsiString& v) { f->memoMailBody->SetText(v); },
                [](vOneLogSource* i) { return As<vMailProp>(i)->body; },
                [](vOneLogSource* i, const AnsiString& v) { As<vMailProp>(i)->body = v; }, "Hello\r\nReport\r\n",
                "Bye\r\n"},
  };
}

class LogLocFields : public LogLocFixture, public ::testing::WithParamInterface<FieldCase> {};

// First the item is changed and shown on the page, then the page is changed and applied to the
// item. Both values are set behind the frame's back, so each half tests one direction of the
// exchange.
TEST_P(LogLocFields, GoesToThePageAndBack) {
  const FieldCase& c = GetParam();
  // Mail items live in the target list, the others in the source list.
  const bool source = AnsiString(c.kind) != "Mail";
  TfrmLogLoc* f = Place(source);
  // The kind is a plain character pointer, so one side is wrapped in AnsiString to compare the
  // text and not the addresses.
  TMenuItem* entry = c.kind == AnsiString("Disk") ? f->Diskfile1
                     : c.kind == AnsiString("FTP") ? f->FTP1
                     : c.kind == AnsiString("HTTP") ? f->miHTTP
                                                    : f->miMail;
  AddKind(entry);
  // Adding a kind selects the new item, so this is the one just made and not the default in row 0.
  vOneLogSource* item = f->GetSelectedItem();
  ASSERT_EQ(item->GetTypeName(), c.kind);

  c.setValue(item, c.sample);
  // Adding the item marked the list, so both flags are cleared to show that showing the item sets
  // neither of them.
  f->pageEdited = f->listModified = false;
  f->ShowSelectedItem();
  EXPECT_EQ(c.control(f), c.sample) << c.field;
  EXPECT_FALSE(f->pageEdited) << "showing an item is no edit";
  EXPECT_FALSE(f->listModified);

  c.setControl(f, c.other);
  // Set by hand because not each control reports a change made from code: ticking the zip box this
  // way leaves the page unmarked, and there would be no edit to apply.
  f->pageEdited = true;
  f->ApplyChanges();
  EXPECT_EQ(c.value(item), c.other) << c.field;
  EXPECT_FALSE(f->pageEdited);
}

// The kind is part of the name because it groups the fields, as in "Disk_edDiskPath" or
// "Mail_memoMailBody".
INSTANTIATE_TEST_SUITE_P(EveryField, LogLocFields, ::testing::ValuesIn(Fields()),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                           return std::string(info.param.kind) + "_" + info.param.field;
                         });

// ---- what the kinds adapt on their pages -----------------------------------------

TEST_F(LogLocPages, DiskPageOfTheTargetListHidesSubfoldersAndNamesTheFolder) {
  // In a target list the disk item names one folder for the report, so the subfolder choice is
  // hidden and the label changes. The second half places a source frame to show that the same page
  // adapts the other way.
  TfrmLogLoc* f = Place(false);
  f->edDiskPath->SetText("/srv/www/reports");
  f->ApplyChanges();
  EXPECT_FALSE(f->cbDiskIcludeSubDirs->Visible());
  EXPECT_EQ(f->lbDiskLabel->Caption(), "Target report folder:");
  EXPECT_EQ(dynamic_cast<vDiskProp*>(f->GetSelectedItem())->pathOrMasks, "/srv/www/reports");

  TfrmLogLoc* s = Place(true);
  s->edDiskPath->SetText("/var/log/*.log");
  s->ApplyChanges();
  EXPECT_TRUE(s->cbDiskIcludeSubDirs->Visible());
  EXPECT_EQ(s->lbDiskLabel->Caption(), "Source log file(s):");
}

TEST_F(LogLocPages, FtpTargetGetsTheExampleReportFolderForALogPath) {
  TfrmLogLoc* f = Place(false);
  AddKind(f->FTP1);
  auto* ftp = dynamic_cast<vFtpProp*>(f->GetSelectedItem());
  // The path is written straight into the item and then shown, as if it had come from a stored
  // list. It names a log file, which makes no sense as a place to upload a report.
  ftp->remotePath = "/logs/access_log.1.gz";
  f->ShowSelectedItem();
  EXPECT_FALSE(f->edFtpDiskFold->Visible());
  EXPECT_FALSE(f->lbFtpStoreToFold->Visible());
  EXPECT_EQ(f->lbFtpPath->Caption(), "Path to upload report:") << "a target's page is captioned before any commit";
  // This edit gives the apply something to do. The apply then takes the new server and also swaps
  // the log path for the example folder, in the item as well as on the page.
  f->edFtpServer->SetText("ftp.example.org");
  f->ApplyChanges();
  EXPECT_EQ(f->lbFtpPath->Caption(), "Path to upload report:");
  // Pos counts from 1 and gives 0 when the text is not found.
  EXPECT_EQ(f->edFtpFilePath->Text().Pos("access_log."), 0);
  EXPECT_TRUE(f->edFtpFilePath->Text().str().ends_with("/html/reports/"));
  EXPECT_EQ(ftp->remotePath, f->edFtpFilePath->Text());
  EXPECT_EQ(ftp->server, "ftp.example.org");
}

// Two applies are needed. The first stores the empty path in the item, then puts an example on the
// page and marks the page as edited. The second stores that example and clears the mark. In a
// target list, by contrast, the replaced path reaches the item in the same apply.
TEST_F(LogLocPages, FtpSourceOffersAnExamplePathThatTheNextApplyTakes) {
  TfrmLogLoc* f = Place(true);
  AddKind(f->FTP1);
  auto* ftp = dynamic_cast<vFtpProp*>(f->GetSelectedItem());
  EXPECT_TRUE(f->edFtpDiskFold->Visible());
  f->edFtpFilePath->SetText("");
  f->ApplyChanges();
  EXPECT_EQ(f->lbFtpPath->Caption(), "Path to log file:");
  EXPECT_TRUE(f->edFtpFilePath->Text().str().ends_with("access_log.1.gz"));
  EXPECT_TRUE(ftp->remotePath.IsEmpty());
  EXPECT_TRUE(f->pageEdited) << "the example counts as an edit of the page";
  f->ApplyChanges();
  EXPECT_EQ(ftp->remotePath, f->edFtpFilePath->Text());
  EXPECT_FALSE(f->pageEdited);
}

TEST_F(LogLocPages, PasswordsShowAsStars) {
  TfrmLogLoc* f = Place();
  for (TEdit* e : {f->edFtpPassw, f->edHttpPassw, f->edMailPassw}) EXPECT_EQ(e->PasswordChar(), U'*');
  EXPECT_EQ(f->edFtpUserName->Hint(), "Required in most cases");
}

// ---- edits through the panel -----------------------------------------------------

TEST_F(LogLocPages, TypedEditsReachTheItemOnApply) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  f->pageEdited = f->listModified = false;
  // The options panel starts hidden, and a control on a hidden panel cannot take the focus, so
  // typing would not reach the edit.
  f->pnlProp->SetVisible(true);
  ProcessPendingMessages();
  f->edFtpServer->SetFocus();
  // A new FTP item already has a server name, so it is selected first and the typed text replaces
  // it instead of joining it.
  f->edFtpServer->SelectAll();
  ProcessPendingMessages();
  sim.Type("logs.example.org");
  ProcessPendingMessages();
  EXPECT_TRUE(f->pageEdited);
  EXPECT_TRUE(f->listModified);
  auto* ftp = dynamic_cast<vFtpProp*>(f->GetSelectedItem());
  EXPECT_NE(ftp->server, "logs.example.org") << "the item changes only on apply";
  f->ApplyChanges();
  EXPECT_EQ(ftp->server, "logs.example.org");
  const std::string text = f->collection->GetItemsText().str();
  EXPECT_NE(text.find("logs.example.org"), std::string::npos);
}

// The zip box starts ticked for a new mail item, so one click clears it, and the apply then
// empties the archive type. The flags are cleared beforehand so that the click alone can set
// pageEdited.
TEST_F(LogLocPages, ClicksAndKeysOnTheCheckBoxesCountAsEdits) {
  TfrmLogLoc* f = Place(false);
  AddKind(f->miMail);
  f->pnlProp->SetVisible(true);
  ProcessPendingMessages();
  f->pageEdited = f->listModified = false;
  const TPoint p = f->cbMailZip->ClientToScreen(TPoint(5, 5));
  sim.MoveTo(POINT{p.x, p.y});
  sim.Press();
  sim.Release();
  ProcessPendingMessages();
  EXPECT_TRUE(f->pageEdited);
  EXPECT_FALSE(f->cbMailZip->Checked());
  f->ApplyChanges();
  EXPECT_TRUE(dynamic_cast<vMailProp*>(f->GetSelectedItem())->archiveType.IsEmpty());

  // A programmatic tick is no edit of the zip box (only keys and the mouse are).
  f->cbMailZip->SetChecked(true);
  EXPECT_FALSE(f->pageEdited);
}

// Moving the selection applies the pending edit to the item being left before the next page is
// shown. The later apply must then find nothing to do: the FTP item keeps its default server and
// the disk item its new path.
TEST_F(LogLocPages, AnEditNotYetAppliedStaysWithItsItemWhenTheSelectionMoves) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  SelectRow(0);
  f->edDiskPath->SetText("/var/log/nginx/*.log");
  ASSERT_TRUE(f->pageEdited);
  SelectRow(1);
  EXPECT_EQ(dynamic_cast<vDiskProp*>(f->collection->items.GetItem(0))->pathOrMasks, "/var/log/nginx/*.log");
  EXPECT_EQ(f->pnlFtpProp->Visible(), true);
  f->ApplyChanges();
  EXPECT_EQ(dynamic_cast<vFtpProp*>(f->collection->items.GetItem(1))->server, "ftp.your-site.example");
}

// An empty file name loads the default list. The pending text belonged to an item that no longer
// exists, so it must go as well, or the next apply would write it into the new default item.
TEST_F(LogLocPages, AnEditPendingWhenTheListIsReplacedIsDropped) {
  TfrmLogLoc* f = Place();
  f->edDiskPath->SetText("/typed/before/the/reload.log");
  ASSERT_TRUE(f->pageEdited);
  f->LoadFromFile(AnsiString());
  EXPECT_FALSE(f->pageEdited);
  EXPECT_EQ(dynamic_cast<vDiskProp*>(f->GetSelectedItem())->pathOrMasks, "%APP_ROOT%/examples/*.log");

  // A project read straight into the list, then shown again.
  f->edDiskPath->SetText("/typed/again.log");
  // This goes past the frame, which learns of the new list only through RefreshList. That call has
  // to drop the pending edit, because the apply after it would otherwise store "/typed/again.log"
  // in the default item.
  f->collection->LoadFromFile(AnsiString());
  f->RefreshList();
  f->ApplyChanges();
  EXPECT_EQ(dynamic_cast<vDiskProp*>(f->GetSelectedItem())->pathOrMasks, "%APP_ROOT%/examples/*.log");
}

// After the removal the selection is on the disk item. A mark left over from the FTP page would
// make the next apply treat the disk page as edited.
TEST_F(LogLocPages, DeletingTheItemWithAPendingEditDropsTheEdit) {
  TfrmLogLoc* f = Place();
  AddKind(f->FTP1);
  f->edFtpServer->SetText("never.applied.example");
  ui.Answer(IDYES);
  f->sbRemoveClick(nullptr);
  EXPECT_EQ(NamesInOrder(), "s0");
  EXPECT_FALSE(f->pageEdited);
}

// ---- Browse and dropped files ---------------------------------------------------

TEST_F(LogLocPages, BrowseTakesTheChosenFilesInOrder) {
  TfrmLogLoc* f = Place();
  // The item includes subfolders before Browse, so the unticked box and the cleared setting below
  // are the work of Browse: chosen files are named one by one.
  f->cbDiskIcludeSubDirs->SetChecked(true);
  f->ApplyChanges();
  f->listModified = false;
  // The scripted dialog answers with one file per line; the frame joins them with semicolons, the
  // separator of the disk path. The result goes into the item at once, so the list is marked but
  // no page edit is left pending.
  ui.Choose(AnsiString("/var/log/one.log\n/var/log/two.gz"));
  f->sbBrowseClick(f->sbBrowse);
  EXPECT_EQ(f->edDiskPath->Text(), "/var/log/one.log;/var/log/two.gz");
  EXPECT_FALSE(f->cbDiskIcludeSubDirs->Checked());
  auto* disk = dynamic_cast<vDiskProp*>(f->GetSelectedItem());
  EXPECT_EQ(disk->pathOrMasks, "/var/log/one.log;/var/log/two.gz");
  EXPECT_FALSE(disk->includeSubDirs);
  EXPECT_TRUE(f->listModified);
  EXPECT_FALSE(f->pageEdited);
  EXPECT_EQ(f->dlgOpenLogFile->InitialDir, ExpandPathMacros("%LOG_FOLDER%"));
}

// The whole list text is compared, so a cancelled dialog may not alter any setting of any item,
// and the list must stay unmarked.
TEST_F(LogLocPages, ACancelledBrowseChangesNothing) {
  TfrmLogLoc* f = Place();
  const AnsiString before = f->collection->GetItemsText();
  f->sbBrowse->Click();  // the script has no answer: cancelled
  ASSERT_EQ(ui.Calls.size(), 1u);
  EXPECT_EQ(ui.Calls[0].Answer, 0);
  EXPECT_EQ(f->collection->GetItemsText(), before);
  EXPECT_FALSE(f->listModified);
}

// With a disk item selected, the dropped files are joined with a semicolon and stored at once.
TEST_F(LogLocPages, DroppedFilesFillTheDiskPath) {
  TfrmLogLoc* f = Place();
  f->SetDiskPathFromFiles({WideString(L"/data/a.log"), WideString(L"/data/b.log")});
  EXPECT_EQ(dynamic_cast<vDiskProp*>(f->GetSelectedItem())->pathOrMasks, "/data/a.log;/data/b.log");
  EXPECT_TRUE(f->listModified);

  AddKind(f->FTP1);
  auto* ftp = dynamic_cast<vFtpProp*>(f->GetSelectedItem());
  // Comparing all the settings as one text catches a change to any FTP setting, not just to the
  // path. The disk page's edit does take the dropped file, though it is not the page on show.
  const AnsiString ftpText = ftp->GetSettingsText();
  f->SetDiskPathFromFiles({WideString(L"/data/c.log")});
  EXPECT_EQ(f->edDiskPath->Text(), "/data/c.log");
  EXPECT_EQ(ftp->GetSettingsText(), ftpText) << "an FTP item does not read the disk path";
}

// Rows 0 to 3 hold the default item, FTP, Mail and Disk, so each page of the target list is filled
// once. Filling the memo and the check boxes can fire their events, and these must not count as
// edits. The final apply has nothing pending and leaves both flags clear.
TEST_F(LogLocPages, ShowingItemsNeverMarksTheList) {
  TfrmLogLoc* f = Place(false);
  AddKind(f->FTP1);
  AddKind(f->miMail);
  AddKind(f->Diskfile1);
  f->listModified = f->pageEdited = false;
  for (int row = 0; row < 4; ++row) SelectRow(row);
  f->ApplyChanges();
  EXPECT_FALSE(f->listModified);
  EXPECT_FALSE(f->pageEdited);
}

}  // namespace
