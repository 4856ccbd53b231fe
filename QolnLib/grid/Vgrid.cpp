/*
 * Builds the grid control around one book engine and ties that engine to the control's window. The
 * constructor makes the book with no window handle, then the fonts; Loaded, which SetParent calls
 * once there is a parent, hands over the handle, the size and the fonts. Painting, saving and
 * loading run under the book's write lock, and do no book work when there is no book.
 */
#include "QolnLib/grid/Vgrid.h"

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/services/PathParts.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/DeviceContext.h"

namespace {

// The sample a form designer shows in a new grid: a text and three numbers
// in a selected strip with the cursor on its last cell.
void FillDesignSample(vCellEngine& sheet) {
  sheet.SetCellText(1, 1, zvar("abc"));
  sheet.SetCellText(2, 3, zvar("23"));
  sheet.SetCellText(3, 3, zvar("33"));
  sheet.SetCellText(4, 3, zvar("V44"));
  sheet.XPos = 4;
  sheet.YPos = 3;
  const vRect<int> strip(2, 3, 4, 3);
  sheet.Selections.SetSize(0);
  sheet.Selections.Add(strip);
  sheet.CopiedRects.SetSize(0);
  sheet.CopiedRects.Add(strip);
  sheet.ExtraRects.SetSize(0);
  sheet.ExtraRects.Add(strip);
}

}  // namespace



TVGrid::TVGrid(TComponent* owner, bool designing) : TCustomPanel(owner) {
  TControlStyle style = ControlStyle();
  style << csOpaque;
  SetControlStyle(style);
  // The panel's own SetParent, so that Loaded waits for the book.
  if (auto* parent = dynamic_cast<TWinControl*>(owner)) TCustomPanel::SetParent(parent);
  Sleeper = [](uint32_t ms) { Sleep(ms); };
  CreateBookEngine();
  if (Application) BookEngine->ImageSource->Folder = GetFilePathPart(Application->ExeName(), 0);
  CrossCursor = int16_t(VLoadCursor("EXCELCROSS"));
  // Loaded uses these objects without a null check, so they must exist before anything calls
  // SetParent with a parent.
  for (TFont** font : {&fontOfFixNormal_, &fontOfFixBold_, &fontOfFixInvBold_, &fontOfDefault_, &fontOfSelected_,
                       &fontOfSelectedFocused_})
    *font = new TFont();
  if (designing) {
    SetComponentStateFlag(csDesigning, true);
    if (vCellEngine* sheet = Sheet()) FillDesignSample(*sheet);
  }
}

TVGrid::~TVGrid() {
  Destroying();
  DeleteBookEngine();
  for (TFont** font : {&fontOfFixNormal_, &fontOfDefault_, &fontOfSelected_, &fontOfFixBold_, &fontOfFixInvBold_,
                       &fontOfSelectedFocused_}) {
    delete *font;
    *font = nullptr;
  }
}

void TVGrid::CreateBookEngine() {
  // A second call replaces the book, so the old one goes first.
  DeleteBookEngine();
  BookEngine = new vBookEngine();
  // No window is tied to the book yet; Loaded stores the real handle.
  BookEngine->CanvasSet.WindowHandle = 0;
  BookEngine->VisualWidth = Width();
  BookEngine->VisualHeight = Height();
  BookEngine->ApplyProperty(false);
  BookEngine->InformedObject = &Informator;
  CreateSheet("...", true);
}

void TVGrid::DeleteBookEngine() {
  vBookEngine* book = BookEngine;
  // Messages the deletion causes find no book.
  BookEngine = nullptr;
  delete book;
}

void TVGrid::CreateSheet(const AnsiString& name, bool select) {
  if (BookEngine) BookEngine->CreateSheet(name, select, IsSheetListerNowLoading(), false, true);
}

void TVGrid::SetParent(TWinControl* parent) {
  TCustomPanel::SetParent(parent);
  if (parent) Loaded();
}

void TVGrid::Loaded() {
  // A cursor already chosen for the control is kept; only the default gives way to the cross, and
  // NormalCursor then records whichever is in force.
  if (Cursor() == crDefault) SetCursor(CrossCursor);
  NormalCursor = int16_t(Cursor());
  if (BookEngine) {
    BookEngine->CanvasSet.WindowHandle = Handle();
    BookEngine->VisualWidth = Width();
    BookEngine->VisualHeight = Height();
    BookEngine->ApplyProperty(true);
    if (vCellEngine* sheet = Sheet()) {
      sheet->DoAutocorrectCellsSize();
      // The order sets the preset numbers: fontOfDefault_ goes to preset 1 and fontOfFixInvBold_
      // to preset 6, so reordering the array changes which preset each font fills.
      const TFont* fonts[] = {fontOfDefault_, fontOfSelected_, fontOfSelectedFocused_,
                              fontOfFixNormal_, fontOfFixBold_, fontOfFixInvBold_};
      for (int n = 1; n <= 6; ++n) CopyFontToPreset(fonts[n - 1], n);
    }
    BookEngine->name = Name();
  }
  // Attached after the copies above: a font changed before this point reaches its preset through
  // them, and a later change calls its handler.
  fontOfFixNormal_->OnChange = [this](TObject* s) { hFontOfFixNormal(s); };
  fontOfFixBold_->OnChange = [this](TObject* s) { hFontOfFixBold(s); };
  fontOfFixInvBold_->OnChange = [this](TObject* s) { hFontOfFixInvBold(s); };
  fontOfDefault_->OnChange = [this](TObject* s) { hFontOfDefault(s); };
  fontOfSelected_->OnChange = [this](TObject* s) { hFontOfSelected(s); };
  fontOfSelectedFocused_->OnChange = [this](TObject* s) { hFontOfSelectedFocused(s); };
  TCustomPanel::Loaded();
}

void TVGrid::Paint() {
  GdiSetBatchLimit(5000);
  UnderWriteLock([this] { BookEngine->Paint(); });
}

bool TVGrid::SaveBookTo(FPACK& package) {
  // Stays false when there is no book, as the work is then not run.
  bool saved = false;
  UnderWriteLock([&] { saved = BookEngine->SaveTo(package, true); });
  return saved;
}

bool TVGrid::LoadBookFrom(FPACK& package) {
  bool loaded = false;
  UnderWriteLock([&] {
    loaded = BookEngine->LoadFrom(package, true);
    if (loaded) BookEngine->ApplyProperty(true);
  });
  // Asked for after the write lock is released; Paint takes that lock itself.
  if (loaded) Invalidate();
  return loaded;
}

void TVGrid::Pause(uint32_t ms) {
  if (Sleeper) Sleeper(ms);
}

namespace Vgrid {

void Register() { RegisterComponents("Qoln", {TVGrid::StaticClass()}); }

}  // namespace Vgrid
