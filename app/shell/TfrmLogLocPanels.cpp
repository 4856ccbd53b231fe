// The property panels of the list editor: their controls, the tracking of
// edits, showing the selected item and applying the page to it.
#include <algorithm>

#include "QolnLib/controls/Vstringgrid.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vOneLogSource.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Builds one property panel per item kind, all laid over the same area of pnlProp, and moves
// values between their controls and the list items. HookPropertyEvents sends the controls'
// notifications to MarkPageEdited, which only raises flags. The values travel later through the
// item's ExchangeWithPage: true fills the page from the item, false reads the page back into it.
// ShowSelectedItem does both when the selection changes, while ApplyChanges only reads back. The
// panels have to be built before the events are hooked, because hooking dereferences every control
// it names.
constexpr TColor kPanelColour = TColor(0xE7ECEF);
constexpr int kMargin = 8;
constexpr int kFieldWidth = 280;
constexpr int kEditHeight = 21;

TPanel* NewPanel(TComponent* owner, TWinControl* parent, const char* name) {
  auto* p = new TPanel(owner);
  p->SetName(name);
  // Cleared after SetName because in the VCL naming a panel can also make the name its caption.
  p->SetCaption("");
  p->SetBevelOuter(bvNone);
  p->SetColor(kPanelColour);
  // Takes the parent's client size as it is at this moment, so pnlProp needs its bounds before the
  // panels are built.
  p->SetBounds(0, 0, parent->ClientWidth(), parent->ClientHeight());
  p->SetParent(parent);
  return p;
}

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left, int top) {
  auto* l = new TLabel(owner);
  l->SetName(name);
  l->SetCaption(caption);
  l->SetTransparent(true);
  l->SetBounds(left, top, 200, 13);
  // The 200 x 13 bounds are only a start; auto-sizing then fits the label to its caption.
  l->SetAutoSize(true);
  l->SetParent(parent);
  return l;
}

TEdit* NewEdit(TComponent* owner, TWinControl* parent, const char* name, const char* text, int left, int top,
               int width, bool password = false) {
  auto* e = new TEdit(owner);
  e->SetName(name);
  e->SetBounds(left, top, width, kEditHeight);
  e->SetParent(parent);
  // Masks the display only: the field's text stays the plain password, which is what an exchange
  // with the page reads.
  if (password) e->SetPasswordChar('*');
  e->SetText(text);
  return e;
}

TCheckBox* NewCheck(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left, int top,
                    int width) {
  auto* c = new TCheckBox(owner);
  c->SetName(name);
  c->SetCaption(caption);
  c->SetColor(kPanelColour);
  c->SetBounds(left, top, width, 17);
  c->SetParent(parent);
  return c;
}

void GiveHint(TControl* control, const char* hint) {
  control->SetHint(hint);
  control->SetShowHint(true);
}

// While an item fills the page its controls' notifications are no edits.
class ShowingScope {
public:
  // Counts instead of setting a flag, so nested scopes work: 0, 1, 2, then back to 1, and
  // notifications stay ignored until the outermost scope ends. The destructor restores the count
  // even if filling the page throws.
  explicit ShowingScope(int& depth) : depth_(depth) { ++depth_; }
  ~ShowingScope() { --depth_; }
  ShowingScope(const ShowingScope&) = delete;
  ShowingScope& operator=(const ShowingScope&) = delete;

private:
  // Refers to the form's own showingItem_, so a scope must not outlive the form.
  int& depth_;
};

}  // namespace

// ---- building the panels ---------------------------------------------------

void TfrmLogLoc::BuildDiskPanel() {
  pnlDiskProp = NewPanel(this, pnlProp, "pnlDiskProp");
  int y = kMargin;
  lbDiskLabel = NewLabel(this, pnlDiskProp, "lbDiskLabel", "Disk path to log file:", kMargin, y);
  y += 16;
  // The field and the button share one full-width line: the field runs from 8 to 208, the button
  // from 212 to 288, which is the right edge of a 280-wide field starting at the margin.
  edDiskPath = NewEdit(this, pnlDiskProp, "edDiskPath", "", kMargin, y, kFieldWidth - 80);
  sbBrowse = new TSpeedButton(this);
  sbBrowse->SetName("sbBrowse");
  sbBrowse->SetCaption("Browse...");
  sbBrowse->SetBounds(kMargin + kFieldWidth - 76, y, 76, kEditHeight);
  sbBrowse->SetParent(pnlDiskProp);
  sbBrowse->OnClick = [this](TObject* s) { sbBrowseClick(s); };
  y += kEditHeight + 8;
  cbDiskIcludeSubDirs = NewCheck(this, pnlDiskProp, "cbDiskIcludeSubDirs", "Include subfolders", kMargin, y, 200);
}

void TfrmLogLoc::BuildFtpPanel() {
  pnlFtpProp = NewPanel(this, pnlProp, "pnlFtpProp");
  TWinControl* p = pnlFtpProp;
  int y = kMargin;
  lbFtpServer = NewLabel(this, p, "lbFtpServer", "FTP server name:", kMargin, y);
  edFtpServer = NewEdit(this, p, "edFtpServer", "ftp.your-site.example", kMargin, y + 16, kFieldWidth);
  // Each label and field pair takes 42 pixels: the field starts 16 below its label and is 21 high,
  // which leaves 5 before the next label.
  y += 42;
  lbFtpPath = NewLabel(this, p, "lbFtpPath", "Path to log file:", kMargin, y);
  edFtpFilePath = NewEdit(this, p, "edFtpFilePath", "", kMargin, y + 16, kFieldWidth);
  y += 42;
  lbFtpPort = NewLabel(this, p, "lbFtpPort", "Port:", kMargin, y);
  edFtpPort = NewEdit(this, p, "edFtpPort", "21", kMargin, y + 16, 60);
  cbFtpPassive = NewCheck(this, p, "cbFtpPassive", "Passive FTP mode", kMargin + 76, y + 18, 180);
  y += 42;
  lbFtpUserName = NewLabel(this, p, "lbFtpUserName", "User name:", kMargin, y);
  edFtpUserName = NewEdit(this, p, "edFtpUserName", "", kMargin, y + 16, 136);
  GiveHint(edFtpUserName, "Required in most cases");
  // Two 136-wide fields with a gap of 8 make up the full width of 280, hence the offset of 144.
  lbFtpPassw = NewLabel(this, p, "lbFtpPassw", "Password:", kMargin + 144, y);
  edFtpPassw = NewEdit(this, p, "edFtpPassw", "", kMargin + 144, y + 16, 136, true);
  GiveHint(edFtpPassw, "Required in most cases");
  y += 42;
  lbFtpStoreToFold = NewLabel(this, p, "lbFtpStoreToFold", "Store to folder:", kMargin, y);
  edFtpDiskFold = NewEdit(this, p, "edFtpDiskFold", "", kMargin, y + 16, kFieldWidth);
}

void TfrmLogLoc::BuildHttpPanel() {
  pnlHttpProp = NewPanel(this, pnlProp, "pnlHttpProp");
  TWinControl* p = pnlHttpProp;
  int y = kMargin;
  lbHttpUrl = NewLabel(this, p, "lbHttpUrl", "HTTP URL:", kMargin, y);
  edHttpUrl = NewEdit(this, p, "edHttpUrl", "http://www.your-site.example/logs/access_log.gz", kMargin, y + 16,
                      kFieldWidth);
  y += 42;
  lbHttpUserName = NewLabel(this, p, "lbHttpUserName", "User name:", kMargin, y);
  lbHttpUserNote = NewLabel(this, p, "lbHttpUserNote", "Keep empty if not required", kMargin + 100, y);
  // Disabled only to grey the note out beside its label; the field below stays editable.
  lbHttpUserNote->SetEnabled(false);
  edHttpUserName = NewEdit(this, p, "edHttpUserName", "", kMargin, y + 16, kFieldWidth);
  y += 42;
  lbHttpPassw = NewLabel(this, p, "lbHttpPassw", "Password:", kMargin, y);
  lbHttpPasswNote = NewLabel(this, p, "lbHttpPasswNote", "Keep empty if not required", kMargin + 100, y);
  lbHttpPasswNote->SetEnabled(false);
  edHttpPassw = NewEdit(this, p, "edHttpPassw", "", kMargin, y + 16, kFieldWidth, true);
  y += 42;
  lbHttpStoreToFold = NewLabel(this, p, "lbHttpStoreToFold", "Store to folder:", kMargin, y);
  edHttpDiskFold = NewEdit(this, p, "edHttpDiskFold", "", kMargin, y + 16, kFieldWidth);
}

void TfrmLogLoc::BuildMailPanel() {
  pnlMailProp = NewPanel(this, pnlProp, "pnlMailProp");
  TWinControl* p = pnlMailProp;
  // Label left, field right: the mail page has the most fields.
  constexpr int kFieldLeft = kMargin + 122;
  // What the label column leaves of the full width: fields run from 130 to 288, so they end level
  // with the memo below them.
  constexpr int kWidth = kFieldWidth - 122;
  int y = kMargin;
  // Adds one line and moves y on by 25, a 21-high field plus a gap of 4. y is captured by
  // reference, so the order of the calls is the order on the panel; after seven rows it has gone
  // from 8 to 183, where the memo starts.
  auto row = [&](const char* labelName, const char* caption, const char* editName, const char* text, TLabel*& label,
                 TEdit*& edit, bool password = false) {
    label = NewLabel(this, p, labelName, caption, kMargin, y + 4);
    edit = NewEdit(this, p, editName, text, kFieldLeft, y, kWidth, password);
    y += 25;
  };
  row("lbMailAddress", "Mail addresses:", "edMailAddress", "admin@your-site.example", lbMailAddress, edMailAddress);
  GiveHint(edMailAddress, "Type mail addresses (multiply Email-s separate with spaces)");
  row("lbMailServerName", "Server name:", "edMailServerName", "mail.your-site.example", lbMailServerName,
      edMailServerName);
  GiveHint(edMailServerName, "Your mail server, for example mail.your-site.example or smtp.your-site.example");
  row("lbMailPort", "Port (default smtp):", "edMailPort", "smtp", lbMailPort, edMailPort);
  row("lbMailUserName", "User name:", "edMailUserName", "reports@your-site.example", lbMailUserName, edMailUserName);
  GiveHint(edMailUserName, "Your account on the mail server, for example reports@your-site.example");
  row("lbMailPassw", "Password:", "edMailPassw", "", lbMailPassw, edMailPassw, true);
  GiveHint(edMailPassw, "Enter password for your account");
  row("lbMailSubject", "Subject:", "edMailSubject", "Menvik Report", lbMailSubject, edMailSubject);
  row("lbMailFrom", "From:", "edMailFrom", "Report engine", lbMailFrom, edMailFrom);
  memoMailBody = new TMemo(this);
  memoMailBody->SetName("memoMailBody");
  memoMailBody->SetBounds(kMargin, y, kFieldWidth, 56);
  memoMailBody->SetParent(p);
  memoMailBody->SetText("Attached");
  y += 60;
  cbMailZip = NewCheck(this, p, "cbMailZip", "Zipped", kMargin, y, 120);
  cbMailZip->SetChecked(true);
}

// Runs after the four panel builders. The sample texts and the checked Zipped box they set raise
// no edit, as no handler is attached yet.
void TfrmLogLoc::HookPropertyEvents() {
  edDiskPath->OnChange = [this](TObject* s) { edDiskPathChange(s); };
  // In the VCL a check box also raises OnClick when code changes its state, so filling the page
  // can end up here; showingItem_ keeps that from counting as an edit.
  cbDiskIcludeSubDirs->OnClick = [this](TObject* s) { edDiskPathChange(s); };
  cbDiskIcludeSubDirs->OnKeyPress = [this](TObject* s, TKeyChar& k) { cbDiskIcludeSubDirsKeyPress(s, k); };

  for (TEdit* e : {edFtpServer, edFtpFilePath, edFtpPort, edFtpUserName, edFtpPassw})
    e->OnChange = [this](TObject* s) { edFtpServerChange(s); };
  cbFtpPassive->OnClick = [this](TObject* s) { cbFtpPassiveClick(s); };
  cbFtpPassive->OnKeyPress = [this](TObject* s, TKeyChar& k) { cbFtpPassiveKeyPress(s, k); };

  // The FTP store folder shares this handler with the HTTP fields; the handlers differ in name
  // only, since each ends in MarkPageEdited.
  for (TEdit* e : {edHttpUrl, edHttpDiskFold, edFtpDiskFold}) e->OnChange = [this](TObject* s) { edHttpUrlChange(s); };
  edHttpUserName->OnChange = [this](TObject* s) { edHttpUserNameChange(s); };
  edHttpPassw->OnChange = [this](TObject* s) { edHttpPasswChange(s); };

  for (TEdit* e : {edMailAddress, edMailServerName, edMailPort, edMailUserName, edMailPassw, edMailSubject, edMailFrom})
    e->OnChange = [this](TObject* s) { edMailAddressChange(s); };
  memoMailBody->OnChange = [this](TObject* s) { edMailAddressChange(s); };
  // Zipped is watched through key and mouse-up rather than OnClick, so setting it from code marks
  // nothing. Any key pressed on it counts as an edit, even one that leaves the box as it was.
  cbMailZip->OnKeyPress = [this](TObject* s, TKeyChar& k) { cbMailZipKeyPress(s, k); };
  cbMailZip->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    cbMailZipMouseUp(s, b, sh, x, y);
  };
}

// ---- edits of the page -----------------------------------------------------

void TfrmLogLoc::MarkPageEdited() {
  // Without this test, merely selecting an item would mark the list as modified, because filling
  // the fields raises their change events.
  if (showingItem_ > 0) return;
  pageEdited = true;
  listModified = true;
}

void TfrmLogLoc::edDiskPathChange(TObject*) { MarkPageEdited(); }
void TfrmLogLoc::cbDiskIcludeSubDirsKeyPress(TObject*, TKeyChar&) { MarkPageEdited(); }
void TfrmLogLoc::edFtpServerChange(TObject*) { MarkPageEdited(); }
void TfrmLogLoc::cbFtpPassiveClick(TObject*) { MarkPageEdited(); }
void TfrmLogLoc::cbFtpPassiveKeyPress(TObject*, TKeyChar&) { MarkPageEdited(); }
void TfrmLogLoc::edHttpUrlChange(TObject*) { MarkPageEdited(); }
void TfrmLogLoc::edHttpUserNameChange(TObject*) { MarkPageEdited(); }
void TfrmLogLoc::edHttpPasswChange(TObject*) { MarkPageEdited(); }
void TfrmLogLoc::edMailAddressChange(TObject*) { MarkPageEdited(); }
void TfrmLogLoc::cbMailZipKeyPress(TObject*, TKeyChar&) { MarkPageEdited(); }
void TfrmLogLoc::cbMailZipMouseUp(TObject*, TMouseButton, TShiftState, int, int) { MarkPageEdited(); }

// ---- showing and applying ----------------------------------------------------

void TfrmLogLoc::ShowPropertyPanel(const AnsiString& kind) {
  // Hides all four first, so at most one panel is visible and an unknown kind shows none. The kind
  // must match exactly, including case.
  for (TPanel* panel : {pnlDiskProp, pnlFtpProp, pnlHttpProp, pnlMailProp}) panel->SetVisible(false);
  if (kind == "Disk") pnlDiskProp->SetVisible(true);
  if (kind == "FTP") pnlFtpProp->SetVisible(true);
  if (kind == "HTTP") pnlHttpProp->SetVisible(true);
  if (kind == "Mail") pnlMailProp->SetVisible(true);
}

// Walks the list comparing addresses and never reads through item, so a pointer kept from earlier
// can be checked before it is used. A null item or a missing collection gives false.
bool TfrmLogLoc::IsListItem(const vOneLogSource* item) const {
  if (!item || !collection) return false;
  for (auto* n = collection->items.first; n; n = n->next)
    if (n->item == item) return true;
  return false;
}

void TfrmLogLoc::ShowSelectedItem() {
  vOneLogSource* item = GetSelectedItem();
  // An edit not yet applied belongs to the item that was on the page; it
  // goes there before the page is filled again.
  if (pageEdited && IsListItem(shownItem_)) {
    // shownItem_ still names the previous item here. If s1's path was edited and the user then
    // clicks s2, s1 receives the text, and only afterwards is the page filled from s2.
    pageEdited = false;
    shownItem_->ExchangeWithPage(this, false);
  }
  // Becomes null when nothing is selected; the panel then keeps its last contents, but they belong
  // to no item.
  shownItem_ = item;
  if (item) {
    ShowPropertyPanel(item->GetTypeName());
    // The scope closes with this block, before OnItemSelected is raised, so control changes made
    // by that callback do count as edits.
    ShowingScope scope(showingItem_);
    item->ExchangeWithPage(this, true);
  }
  // Repaints even without a new item, as the edit applied above can change the texts a row shows.
  sg1->Invalidate();
  if (item && OnItemSelected) OnItemSelected(this);
}

// Writes to the selected item, not to shownItem_, so it relies on ShowSelectedItem having run
// since the selection last moved. With nothing selected the flag is still cleared and the edit
// reaches no item.
void TfrmLogLoc::ApplyChanges() {
  if (!pageEdited) return;
  // Cleared first: a value the item itself puts on the page while it reads it
  // (the FTP page's example path) stays a pending edit for the next apply.
  pageEdited = false;
  if (vOneLogSource* item = GetSelectedItem()) item->ExchangeWithPage(this, false);
  sg1->Invalidate();
}
