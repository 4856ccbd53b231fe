/*
 * Extends the string grid with its own painting, per-row state images, external scroll bars,
 * clipboard keys, file drops and row editing. Paint draws the lines, then sends four panes through
 * PaintCells, which picks each cell's background and calls DrawCell for the text, images and host
 * events. Mouse, wheel and key input runs inside ProcessMiscChange, which compares the current
 * cell before and after and reports a move to the host. Scrolling and resizing meet in
 * UpdateBarPositions, which copies the grid's state to the attached bars, while the bars' handlers
 * copy it back. Images, image lists and bars are borrowed components, so Notification must drop
 * each pointer when its component goes away.
 */
#include "QolnLib/controls/Vstringgrid.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "QolnLib/controls/UsefullibGrids.h"
#include "QolnLib/controls/Vclutil.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/Window.h"

VCL_DEFINE_CLASS(TVStringGrid)

void TVStringGrid::RegisterProperties(TPropertyRegistrar<TVStringGrid>& r) {
  using G = TVStringGrid;
  // By the VCL's streaming rule a property equal to its declared default is not written to the
  // form file, so each value here has to agree with the one a new grid starts with; a mismatch
  // would load a saved form differently.
  r.Integer("LineColor", &G::LineColor, &G::SetLineColor).SetDefault(clSilver);
  r.Integer("OutCellColor", &G::OutCellColor, &G::SetOutCellColor).SetDefault(clWhite);
  r.Integer("DarkenCoef", &G::DarkenCoef, &G::SetDarkenCoef).SetDefault(0);
  r.Integer("SelectionColorCoef", &G::SelectionColorCoef, &G::SetSelectionColorCoef).SetDefault(0);
  r.Object("CellBkImage", &G::CellBkImage, &G::SetCellBkImage);
  r.Object("CellBkImageSel", &G::CellBkImageSel, &G::SetCellBkImageSel);
  r.Boolean("TransparentText", &G::TransparentText, &G::SetTransparentText).SetDefault(false);
  r.Boolean("SkipShowText", &G::SkipShowText, &G::SetSkipShowText).SetDefault(false);
  r.Boolean("CacheCellDraw", &G::CacheCellDraw, &G::SetCacheCellDraw).SetDefault(false);
  r.Object("StateImages", &G::StateImages, &G::SetStateImages);
  r.Integer("StateCol", &G::StateCol, &G::SetStateCol).SetDefault(-1);
  r.Integer("FocusDrawingCol", &G::FocusDrawingCol, &G::SetFocusDrawingCol).SetDefault(-1);
  r.Integer("HotInsertImageIndex", &G::HotInsertImageIndex, &G::SetHotInsertImageIndex).SetDefault(-1);
  r.Integer("mouseHotInsertDrawCellX", &G::mouseHotInsertDrawCellX, &G::SetMouseHotInsertDrawCellX).SetDefault(-1);
  r.Integer("mouseHotInsertDrawCellY", &G::mouseHotInsertDrawCellY, &G::SetMouseHotInsertDrawCellY).SetDefault(-1);
  r.Integer("InsertionLinePos", &G::InsertionLinePos, &G::SetInsertionLinePos).SetDefault(-2);
  r.Boolean("AutoResizeColumns", &G::AutoResizeColumns, &G::SetAutoResizeColumns).SetDefault(false);
  r.Integer("ClientCol", &G::ClientCol, &G::SetClientCol).SetDefault(-1);
  r.Boolean("AllowClipboard", &G::AllowClipboard, &G::SetAllowClipboard).SetDefault(true);
  r.Object("ExtScrollBarHorz", &G::ExtScrollBarHorz, &G::SetHorzScrollBar);
  r.Object("ExtScrollBarVert", &G::ExtScrollBarVert, &G::SetVertScrollBar);
  r.Event("OnAfterDrawCell");
  r.Event("OnTuneCellAttribs");
  r.Event("OnMouseLeave");
  r.Event("OnMiscChanged");
  r.Event("OnNotifyAcceptFile");
  r.Event("OnNotifyAcceptFiles");
}

namespace Vstringgrid {
void Register() { RegisterComponents("Qoln", {TVStringGrid::StaticClass()}); }
}  // namespace Vstringgrid

namespace {

int Channel(int value) { return std::clamp(value, 0, 255); }

// Moves each channel of an RGB colour by delta, within 0..255.
TColor ShiftChannels(int rgb, int delta) {
  // Red is the low byte and blue the third. Clamping keeps a sum from spilling into the next
  // channel: 250 + 20 gives 255, not 270, and 10 - 20 gives 0.
  const int r = Channel((rgb & 0xFF) + delta);
  const int g = Channel(((rgb >> 8) & 0xFF) + delta);
  const int b = Channel(((rgb >> 16) & 0xFF) + delta);
  return TColor(r | (g << 8) | (b << 16));
}

}  // namespace

TVStringGrid::TVStringGrid(TComponent* owner) : TStringGrid(owner) {}

TVStringGrid::~TVStringGrid() {
  // The bars' handlers are lambdas that hold this grid's pointer, so a bar that outlives the grid
  // must get its own handlers back here.
  DetachBar(horzBar_);
  DetachBar(vertBar_);
}

// ---- property setters: store, then repaint ----

#define VSG_SETTER(name, type, field) \
  void TVStringGrid::name(type value) { \
    if (field == value) return;         \
    field = value;                      \
    Invalidate();                       \
  }

// Properties that affect nothing but painting fit this macro. One that holds a component, changes
// the layout or owns a buffer needs a setter written out, as below.
VSG_SETTER(SetLineColor, TColor, lineColor_)
VSG_SETTER(SetOutCellColor, TColor, outCellColor_)
VSG_SETTER(SetDarkenCoef, int32_t, darkenCoef_)
VSG_SETTER(SetSelectionColorCoef, int32_t, selectionColorCoef_)
VSG_SETTER(SetTransparentText, bool, transparentText_)
VSG_SETTER(SetSkipShowText, bool, skipShowText_)
VSG_SETTER(SetStateCol, int32_t, stateCol_)
VSG_SETTER(SetFocusDrawingCol, int32_t, focusDrawingCol_)
VSG_SETTER(SetHotInsertImageIndex, int32_t, hotInsertImageIndex_)
#undef VSG_SETTER

void TVStringGrid::SetCellBkImage(TImage* image) {
  if (cellBkImage_ == image) return;
  // The free notification moves with the pointer: the old image stops reporting to this grid, and
  // the new one will reach Notification when it is destroyed.
  if (cellBkImage_) cellBkImage_->RemoveFreeNotification(this);
  cellBkImage_ = image;
  if (image) image->FreeNotification(this);
  Invalidate();
}

void TVStringGrid::SetCellBkImageSel(TImage* image) {
  if (cellBkImageSel_ == image) return;
  if (cellBkImageSel_) cellBkImageSel_->RemoveFreeNotification(this);
  cellBkImageSel_ = image;
  if (image) image->FreeNotification(this);
  Invalidate();
}

void TVStringGrid::SetCacheCellDraw(bool on) {
  if (cacheCellDraw_ == on) return;
  cacheCellDraw_ = on;
  // Dropping the bitmap makes CellSurface return the grid's own canvas again. Turning the option
  // on creates nothing here; the next Paint does it.
  if (!on) cache_.reset();
  Invalidate();
}

void TVStringGrid::SetStateImages(TImageList* images) {
  if (stateImages_ && stateImages_ != images) stateImages_->RemoveFreeNotification(this);
  stateImages_ = images;
  if (images) {
    images->FreeNotification(this);
    // Row states exist just while an image list is set. Replacing one list with another keeps
    // them; setting nullptr discards them, and a list set later starts with every row at 0.
    if (!rowStates_) CreateStateArray();
  } else {
    rowStates_.reset();
  }
  Invalidate();
}

void TVStringGrid::SetAutoResizeColumns(bool on) {
  if (autoResizeColumns_ == on) return;
  autoResizeColumns_ = on;
  CheckResize();
}

void TVStringGrid::SetClientCol(int32_t col) {
  if (clientCol_ == col) return;
  clientCol_ = col;
  CheckResize();
}

// Clears borrowed pointers before the component is gone. The tests are independent rather than an
// else chain because one image may serve as both the normal and the selected background.
void TVStringGrid::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) {
    if (component == stateImages_) {
      stateImages_ = nullptr;
      rowStates_.reset();
      Invalidate();
    }
    if (component == cellBkImage_) {
      cellBkImage_ = nullptr;
      Invalidate();
    }
    if (component == horzBar_.bar) DetachBar(horzBar_);
    if (component == vertBar_.bar) DetachBar(vertBar_);
    if (component == cellBkImageSel_) {
      cellBkImageSel_ = nullptr;
      Invalidate();
    }
  }
  TStringGrid::Notification(component, operation);
}

// ---- row states ----

void TVStringGrid::CreateStateArray() { rowStates_ = std::make_unique<std::vector<uint8_t>>(size_t(RowCount()), 0); }

// Brings the array to the current row count: states of the remaining rows stay at their index, new
// rows get 0. Both accessors call it first, so they can be used even before SizeChanged has caught
// up.
void TVStringGrid::SyncStates() {
  if (rowStates_ && int(rowStates_->size()) != RowCount()) rowStates_->resize(size_t(RowCount()), 0);
}

// Returns 0, the state that draws no image, when there is no image list or the row is out of
// range; SetRowState ignores the same cases silently.
uint8_t TVStringGrid::GetRowState(int row) {
  if (!rowStates_) return 0;
  SyncStates();
  if (row < 0 || row >= int(rowStates_->size())) return 0;
  return (*rowStates_)[size_t(row)];
}

void TVStringGrid::SetRowState(int row, uint8_t state) {
  if (!rowStates_) return;
  SyncStates();
  if (row < 0 || row >= int(rowStates_->size())) return;
  (*rowStates_)[size_t(row)] = state;
  InvalidateRow(row);
}

// ---- layout ----

void TVStringGrid::CheckResize() {
  // ClientCol -1 stands for column 0. With resizing off or the column out of range the widths stay
  // as they are, but the bars are still brought up to date.
  const int c = clientCol_ == -1 ? 0 : clientCol_;
  if (!autoResizeColumns_ || c < 0 || c >= ColCount()) {
    UpdateBarPositions();
    return;
  }
  int rest = Width();
  for (int i = 0; i < ColCount(); ++i)
    if (i != c) rest -= ColWidths(i) + GridLineWidth();
  // The client column takes what the other columns and their lines leave, less 4 pixels. In a grid
  // 400 wide with other columns of 100 and 60 and lines of 1, rest is 400 - 101 - 61 = 238 and the
  // column gets 234. Below 5 it gets 1, so the width never reaches zero or less.
  SetColWidths(c, rest < 5 ? 1 : rest - 4);
  UpdateBarPositions();
}

// ---- external scroll bars ----

void TVStringGrid::DetachBar(AttachedBar& slot) {
  TScrollBar* bar = slot.bar;
  if (!bar) return;
  // The slot is emptied before the bar is touched, so a handler that still fires during the detach
  // finds no bar and returns.
  slot.bar = nullptr;
  bar->RemoveFreeNotification(this);
  // A bar in the middle of its destruction does not get its handlers back; the saved ones are just
  // released below.
  if (!bar->ComponentState().Contains(csDestroying)) {
    bar->OnChange = std::move(slot.savedChange);
    bar->OnEnter = std::move(slot.savedEnter);
  }
  slot.savedChange = nullptr;
  slot.savedEnter = nullptr;
}

// Takes over the bar's OnChange and OnEnter and keeps the host's handlers in the slot. Those are
// not called while the bar is attached; DetachBar restores them. Passing nullptr only detaches.
void TVStringGrid::AttachBar(AttachedBar& slot, TScrollBar* bar, bool vertical) {
  if (slot.bar == bar) return;
  DetachBar(slot);
  if (bar) {
    slot.bar = bar;
    slot.savedChange = bar->OnChange;
    slot.savedEnter = bar->OnEnter;
    if (vertical)
      bar->OnChange = [this](TObject* sender) { sbVertChange(sender); };
    else
      bar->OnChange = [this](TObject* sender) { sbHorzChange(sender); };
    bar->OnEnter = [this](TObject* sender) { sbScrollBarEnter(sender); };
    bar->FreeNotification(this);
  }
  UpdateBarRanges();
}

void TVStringGrid::SetHorzScrollBar(TScrollBar* bar) { AttachBar(horzBar_, bar, false); }
void TVStringGrid::SetVertScrollBar(TScrollBar* bar) { AttachBar(vertBar_, bar, true); }

namespace {
// A bar refuses a range smaller than its page, so a grid that shrinks takes the
// page in first; a grid of fixed cells only still leaves the bar one position.
void SetBarRange(TScrollBar* bar, int min, int max) {
  max = std::max(max, min);
  // The page is cut to max first and then to the number of positions. For a range of 1..3 a page
  // of 10 becomes 3 and stays 3; with one fixed row and no others, max 0 is raised to 1 and the
  // page becomes at most 1.
  if (bar->PageSize() > max) bar->SetPageSize(std::max(0, max));
  if (bar->PageSize() > max - min + 1) bar->SetPageSize(max - min + 1);
  bar->SetParams(bar->Position(), min, max);
}
}  // namespace

void TVStringGrid::UpdateBarRanges() {
  if (vertBar_.bar) SetBarRange(vertBar_.bar, FixedRows(), RowCount() - 1);
  if (horzBar_.bar) SetBarRange(horzBar_.bar, FixedCols(), ColCount() - 1);
}

// Copies the grid's scroll state to the bars. If setting a position fires the bar's OnChange, the
// handler writes back the TopRow or LeftCol it has just been given, so the two sides settle
// instead of chasing each other.
void TVStringGrid::UpdateBarPositions() {
  if (vertBar_.bar) {
    vertBar_.bar->SetPosition(TopRow());
    vertBar_.bar->SetPageSize(VisibleRowCount());
  }
  if (horzBar_.bar) {
    horzBar_.bar->SetPosition(LeftCol());
    horzBar_.bar->SetPageSize(VisibleColCount());
  }
}

// Hands the keyboard focus back to the grid after a scroll, so that arrow keys keep moving the
// cell. At design time the focus is left alone.
void TVStringGrid::FocusFromBar(TScrollBar* bar) {
  if (bar && bar->Focused() && CanFocus() && !ComponentState().Contains(csDesigning)) SetFocus();
}

void TVStringGrid::sbVertChange(TObject*) {
  if (!vertBar_.bar) return;
  SetTopRow(vertBar_.bar->Position());
  FocusFromBar(vertBar_.bar);
}

void TVStringGrid::sbHorzChange(TObject*) {
  if (!horzBar_.bar) return;
  SetLeftCol(horzBar_.bar->Position());
  FocusFromBar(horzBar_.bar);
}

void TVStringGrid::sbScrollBarEnter(TObject*) {
  if (CanFocus() && !ComponentState().Contains(csDesigning)) SetFocus();
}

void TVStringGrid::TopLeftChanged() {
  UpdateBarPositions();
  TStringGrid::TopLeftChanged();
}

void TVStringGrid::Resize() {
  CheckResize();
  TStringGrid::Resize();
}

void TVStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
  TStringGrid::SizeChanged(oldColCount, oldRowCount);
  // The bars need their new limits before CheckResize sets positions and pages, which may lie
  // outside the old range.
  UpdateBarRanges();
  CheckResize();
  SyncStates();
}

// Inside a form the form's active control decides. Without one the window focus does, and a
// focused child window, such as the cell editor, counts as the grid itself.
bool TVStringGrid::IsActiveControlE() const {
  if (const TCustomForm* form = GetParentForm(this)) return form->ActiveControl() == this;
  if (!HandleAllocated()) return false;
  const HWND self = const_cast<TVStringGrid*>(this)->Handle();
  const HWND focus = GetFocus();
  return focus && (focus == self || IsChild(self, focus));
}

bool TVStringGrid::SelectCell(int col, int row) {
  // The focus image is drawn in the current row only, so both the row being left and the row asked
  // for need repainting. The first call must come before the base call, which changes Row().
  if (focusDrawingCol_ >= 0) InvalidateCell(focusDrawingCol_, Row());
  const bool ok = TStringGrid::SelectCell(col, row);
  if (focusDrawingCol_ >= 0) InvalidateCell(focusDrawingCol_, row);
  return ok;
}

// ---- painting ----

TCanvas* TVStringGrid::CellSurface() { return cache_ ? cache_->Canvas() : Canvas(); }

// Shifts every odd row of the scrolling cells to make stripes; row numbers include the fixed rows.
// A negative coefficient darkens: -20 turns a channel of 255 into 235. System colours are resolved
// to RGB first, because their codes hold no channels to shift.
TColor TVStringGrid::Shaded(TColor areaColour, int row, bool fixed) const {
  if (fixed || darkenCoef_ == 0 || row % 2 == 0) return areaColour;
  return ShiftChannels(SysColorToRGB(areaColour), darkenCoef_);
}

void TVStringGrid::Paint() {
  // The off-screen cell is made at the first paint after the option is turned on and takes the
  // default cell size of that moment.
  if (cacheCellDraw_ && !cache_) {
    cache_ = std::make_unique<TBitmap>();
    SetBitmapSize(cache_.get(), DefaultColWidth(), DefaultRowHeight());
  }
  TCanvas* canvas = Canvas();
  TGridDrawInfo info;
  CalcDrawInfo(info);
  const int fx = info.Horz.FixedBoundary, fy = info.Vert.FixedBoundary;
  const int gx = info.Horz.GridBoundary, gy = info.Vert.GridBoundary;
  const TGridOptions options = Options();
  if (info.Horz.EffectiveLineWidth > 0 || info.Vert.EffectiveLineWidth > 0) {
    const bool fixedHorz = options.Contains(goFixedHorzLine), fixedVert = options.Contains(goFixedVertLine);
    // Lines and cells are drawn pane by pane: the fixed corner, the fixed rows, the fixed columns,
    // the scrolling cells. The fixed rows start at LeftCol and the fixed columns at TopRow, so
    // headings follow the cells they belong to.
    DrawLines(info, fixedHorz, fixedVert, 0, 0, {0, 0, fx, fy}, clBlack, FixedColor());
    DrawLines(info, fixedHorz, fixedVert, LeftCol(), 0, {fx, 0, gx, fy}, clBlack, FixedColor());
    DrawLines(info, fixedHorz, fixedVert, 0, TopRow(), {0, fy, fx, gy}, clBlack, FixedColor());
    DrawLines(info, options.Contains(goHorzLine), options.Contains(goVertLine), LeftCol(), TopRow(), {fx, fy, gx, gy},
              lineColor_, Color());
  }
  PaintCells(info, 0, 0, 0, 0, fx, fy, FixedColor(), true);
  PaintCells(info, LeftCol(), 0, fx, 0, gx, fy, FixedColor(), true);
  PaintCells(info, 0, TopRow(), 0, fy, fx, gy, FixedColor(), true);
  PaintCells(info, LeftCol(), TopRow(), fx, fy, gx, gy, Color(), false);
  // With row selection one focus rectangle surrounds the whole selection; PaintCells leaves out
  // its per-cell rectangle in that mode.
  if (options.Contains(goRowSelect) && DefaultDrawing() && IsGridFocused()) {
    const TRect focus = GridRectToScreenRect(Selection(), false);
    if (!focus.IsEmpty()) canvas->DrawFocusRect(focus);
  }
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(outCellColor_);
  // These two strips complete the coverage that WM_ERASEBKGND relies on. With cells ending at 300
  // x 200 in a client area of 400 x 250, the first fills x 300..400 down to 200 and the second the
  // full width from 200 to 250.
  if (gx < ClientWidth()) canvas->FillRect(TRect(gx, 0, ClientWidth(), gy));
  if (gy < ClientHeight()) canvas->FillRect(TRect(0, gy, ClientWidth(), ClientHeight()));
}

void TVStringGrid::PaintCells(const TGridDrawInfo& info, int startCol, int startRow, int startX, int startY, int stopX,
                              int stopY, TColor areaColour, bool fixed) {
  TCanvas* canvas = Canvas();
  const TRect clip = canvas->ClipRect();
  const TGridRect sel = Selection();
  const bool active = IsActiveControlE();
  const TGridOptions options = Options();
  const int cellW = DefaultColWidth(), cellH = DefaultRowHeight();
  int y = startY;
  for (int row = startRow; row < RowCount() && y < stopY; ++row) {
    int x = startX;
    const int h = RowHeights(row);
    for (int col = startCol; col < ColCount() && x < stopX; ++col) {
      const TRect where(x, y, x + ColWidths(col), y + h);
      // x moves on before the clip test, so a skipped cell still takes up its room and the next
      // one lands in the right place.
      x = where.Right + info.Horz.EffectiveLineWidth;
      if (where.IsEmpty() || where.Right <= clip.Left || where.Left >= clip.Right || where.Bottom <= clip.Top ||
          where.Top >= clip.Bottom)
        continue;
      TGridDrawState state;
      if (fixed) state << gdFixed;
      const bool focused = active && col == Col() && row == Row();
      if (focused) state << gdFocused;
      if (sel.Contains(col, row) && !fixed) state << gdSelected;
      // The open cell editor covers this cell, so nothing is painted beneath it.
      if (focused && options.Contains(goEditing) && EditorMode()) continue;

      TCanvas* surface = CellSurface();
      // Starts each cell from the grid's font, so that a highlight colour or a change made in
      // OnTuneCellAttribs does not carry over to the next cell.
      if (DefaultDrawing()) surface->SetFont(Font());
      // The focused cell of a selection keeps its normal look unless goDrawFocusSelected or
      // goRowSelect is set.
      const bool highlight = state.Contains(gdSelected) && (!state.Contains(gdFocused) ||
                                                            options.Contains(goDrawFocusSelected) ||
                                                            options.Contains(goRowSelect));
      TImage* picture = highlight ? cellBkImageSel_ : cellBkImage_;
      TColor background = Shaded(areaColour, row, fixed);
      if (highlight) {
        if (selectionColorCoef_ != 0) {
          const int rgb = SysColorToRGB(background);
          // Only the red byte is shifted. A coefficient of -100 on white (0xFFFFFF) gives a red of
          // 155, that is 0xFFFF9B, a cyan tint. With coefficient 0 and no selection picture the
          // system highlight colours are used instead.
          background = TColor((rgb & ~0xFF) | Channel((rgb & 0xFF) + selectionColorCoef_));
        } else if (!picture) {
          background = clHighlight;
          surface->Font()->SetColor(clHighlightText);
        }
      }
      surface->Brush()->SetStyle(bsSolid);
      surface->Brush()->SetColor(background);
      // The off-screen cell is painted from its own origin; otherwise painting goes straight to
      // the cell's place in the grid.
      const TRect target = cache_ ? TRect(0, 0, cellW, cellH) : where;
      if (picture && picture->Picture()->Graphic()) {
        surface->CopyRect(target, picture->Picture()->Bitmap()->Canvas(), TRect(0, 0, cellW, cellH));
      } else if (DefaultDrawing()) {
        surface->FillRect(target);
      }
      DrawCell(col, row, where, state);
      if (DefaultDrawing() && fixed) {
        // The edge and the focus rectangle go to the grid's canvas, not to the surface, and must
        // follow DrawCell: its final copy from the cache would wipe them out.
        RECT r{where.Left, where.Top, where.Right, where.Bottom};
        UINT sides = 0;
        if (options.Contains(goFixedVertLine)) sides |= BF_LEFT | BF_RIGHT;
        if (options.Contains(goFixedHorzLine)) sides |= BF_TOP | BF_BOTTOM;
        if (sides) DrawEdge(canvas->Handle(), &r, BDR_RAISEDINNER, sides);
      }
      if (DefaultDrawing() && focused && !(options.Contains(goEditing) && options.Contains(goAlwaysShowEditor)) &&
          !options.Contains(goRowSelect))
        canvas->DrawFocusRect(where);
    }
    y += h + info.Vert.EffectiveLineWidth;
  }
}

void TVStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // The background is already filled at this point, so font changes made by this event show in the
  // text. With default drawing off, the host's events do the rest of the cell.
  if (OnTuneCellAttribs) OnTuneCellAttribs(this, col, row, state);
  if (!DefaultDrawing()) {
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
    if (OnAfterDrawCell) OnAfterDrawCell(this, col, row, rect, state);
    return;
  }
  TCanvas* surface = CellSurface();
  const TRect r = cache_ ? TRect(0, 0, rect.Right - rect.Left, rect.Bottom - rect.Top) : rect;
  if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
  const bool haveImages = stateImages_ && stateImages_->Count() > 0;
  if (!skipShowText_) {
    // A solid brush would make TextRect fill the cell and hide the background picture, hence the
    // clear brush for the text and the restored style after it.
    const bool transparent = cellBkImage_ || transparentText_;
    const TBrushStyle oldStyle = surface->Brush()->Style();
    if (transparent) surface->Brush()->SetStyle(bsClear);
    surface->TextRect(r, r.Left + 2, r.Top + 2, Cells(col, row));
    surface->Brush()->SetStyle(oldStyle);
    if (col == stateCol_ && rowStates_ && stateImages_ && stateImages_->Count() > 1) {
      // The state is the image index. State 0 draws nothing, since image 0 serves as the focus
      // marker below, and so a list with a single image has no state images to show.
      const uint8_t s = GetRowState(row);
      if (s != 0) stateImages_->Draw(surface, r.Right - stateImages_->Width(), r.Top, s);
    }
  }
  if (col == focusDrawingCol_ && row == Row() && haveImages) stateImages_->Draw(surface, r.Right - 8, r.Top, 0);
  if (col == hotX_ && row == hotY_ && hotInsertImageIndex_ != -1 && haveImages)
    stateImages_->Draw(surface, r.Left + 1, r.Top, hotInsertImageIndex_);
  if (OnAfterDrawCell) OnAfterDrawCell(this, col, row, rect, state);
  if (cache_) Canvas()->CopyRect(rect, surface, r);
}

// ---- input ----

template <class F>
void TVStringGrid::ProcessMiscChange(F&& event) {
  // The cell before the event is kept in the fields, then compared with the cell after it. A move
  // from column 1, row 2 to column 1, row 3 raises OnMiscChanged once with 0; a move to column 2,
  // row 3 raises it with 0, 1 and 2 in turn.
  rememberedRow_ = Row();
  rememberedCol_ = Col();
  event();
  if (!OnMiscChanged) return;
  // Both flags are taken before the first call, so a handler that moves the selection itself does
  // not alter which calls follow.
  const bool rowMoved = Row() != rememberedRow_, colMoved = Col() != rememberedCol_;
  MISCTVSTRINGGRIDITEM item = 0;
  if (rowMoved) OnMiscChanged(this, item);
  item = 1;
  if (colMoved) OnMiscChanged(this, item);
  item = 2;
  if (rowMoved && colMoved) OnMiscChanged(this, item);
}

void TVStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  ProcessMiscChange([&] {
    if (shift.Contains(ssCtrl) && shift.Contains(ssLeft)) {
      // Ctrl+click belongs to the host (its own marking), not to the selection.
      if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
      // This leaves the lambda only: ProcessMiscChange still compares the cells, so a selection
      // moved by the host's OnMouseDown is reported too.
      return;
    }
    TStringGrid::MouseDown(button, shift, x, y);
  });
}

void TVStringGrid::MouseMove(TShiftState shift, int x, int y) {
  ProcessMiscChange([&] { TStringGrid::MouseMove(shift, x, y); });
}

void TVStringGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  ProcessMiscChange([&] { TStringGrid::MouseUp(button, shift, x, y); });
}

void TVStringGrid::KeyDown(WORD& key, TShiftState shift) {
  ProcessMiscChange([&] {
    // Ctrl+Insert copies and Shift+Insert pastes, each without any other modifier. While the cell
    // editor is open the key is left to it. The key is not consumed here and goes on to the base
    // class in either case.
    if (key == VK_INSERT && !EditorMode() && allowClipboard_) {
      const bool sh = shift.Contains(ssShift), ctrl = shift.Contains(ssCtrl), alt = shift.Contains(ssAlt);
      if (ctrl && !sh && !alt) hDataCopyClick(this);
      if (sh && !ctrl && !alt) hDataPasteClick(this);
    }
    TStringGrid::KeyDown(key, shift);
  });
}

void TVStringGrid::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      // Paint covers every pixel; erasing first would only flicker.
      message.Result = 1;
      return;
    case WM_MOUSEWHEEL: {
      // Only a wheel turned over the grid scrolls it.
      POINT cursor{};
      RECT window{};
      // Windows may send wheel messages to the focused window wherever the cursor is, hence the
      // test against the window rectangle. The message counts as handled in both cases, so a wheel
      // turned elsewhere does nothing here.
      if (HandleAllocated() && GetCursorPos(&cursor) && GetWindowRect(Handle(), &window) && PtInRect(&window, cursor))
        ProcessMiscChange([&] { TStringGrid::Dispatch(message); });
      message.Result = 1;
      return;
    }
    case CM_MOUSELEAVE:
      RaiseMouseLeave(OnMouseLeave, this, message);
      return;
    case WM_DROPFILES:
      if (acceptFiles_) {
        AcceptDrop(message);
        return;
      }
      TStringGrid::Dispatch(message);
      return;
    default:
      TStringGrid::Dispatch(message);
  }
}

// ---- dropped files ----

// A window made after the request still takes dropped files.
void TVStringGrid::CreateWnd() {
  TStringGrid::CreateWnd();
  if (acceptFiles_) DragAcceptFiles(Handle(), TRUE);
}

// The flag outlives the window handle: CreateWnd repeats the registration for a new window, and
// Dispatch takes WM_DROPFILES for itself only while it is set.
void TVStringGrid::SignalizeCanFileDragAccept(bool accept) {
  acceptFiles_ = accept;
  if (HandleAllocated()) DragAcceptFiles(Handle(), accept);
}

void TVStringGrid::AcceptDrop(TMessage& message) {
  const vDroppedFiles dropped = TakeDroppedFiles(HDROP(message.WParam));
  // The whole drop is announced first, once, with its point and all names; the per-file event then
  // runs in list order.
  if (OnNotifyAcceptFiles) OnNotifyAcceptFiles(this, dropped.pt, dropped.names);
  if (OnNotifyAcceptFile)
    for (int i = 0; i < dropped.names.Count(); ++i) OnNotifyAcceptFile(this, dropped.names[i]);
}

// ---- clipboard ----

void TVStringGrid::hDataCopyClick(TObject*) {
  // The selection may have been dragged in any direction, so its corners are sorted first. One
  // that lies wholly at negative positions is treated as empty and puts an empty text on the
  // clipboard; a partly negative one is cut to start at 0.
  TGridRect r = SortGridRect(Selection());
  if (r.Right < 0 || r.Bottom < 0) {
    SetClipboardText("");
    return;
  }
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  std::string text;
  for (int row = r.Top; row <= r.Bottom; ++row) {
    for (int col = r.Left; col <= r.Right; ++col) {
      // Tabs separate the cells and every row, the last included, ends in CR LF: a 2 x 2 selection
      // gives "a\tb\r\nc\td\r\n".
      if (col > r.Left) text += '\t';
      const AnsiString cell = Cells(col, row);
      text.append(cell.c_str(), size_t(cell.Length()));
    }
    text += "\r\n";
  }
  SetClipboardText(text);
}

void TVStringGrid::hDataPasteClick(TObject*) {
  std::string text;
  if (GetClipboardText(&text)) SetTransferTextToGrid(text.c_str(), this);
}

// ---- insertion line and hot insert marker ----

int TVStringGrid::CheckNeedInsertionLine(int row) const {
  // A line position names the row below the line. For position 3, row 3 gets 1 (line at its top
  // edge), row 2 gets 2 (line at its bottom edge) and other rows get 0.
  if (insertionLinePos_ == row) return 1;
  if (insertionLinePos_ == row + 1) return 2;
  return 0;
}

void TVStringGrid::InvalidateRowsAround(int linePos) {
  if (linePos > 0) InvalidateRow(linePos - 1);
  if (linePos >= 0) InvalidateRow(linePos);
}

void TVStringGrid::SetInsertionLinePos(int32_t pos) {
  if (pos == insertionLinePos_) return;
  // The line touches two rows, so both the rows around the old position and those around the new
  // one are repainted. Negative positions repaint nothing.
  InvalidateRowsAround(insertionLinePos_);
  insertionLinePos_ = pos;
  InvalidateRowsAround(pos);
}

void TVStringGrid::SetInsertionLine(int x, int y) {
  const TGridCoord cell = MouseCoord(x, y);
  if (cell.Y < 0) return;
  const TRect r = CellRect(cell.X, cell.Y);
  if (y < r.Top || y > r.Bottom) return;
  // Picks the nearer edge of the row under the point. For row 4 at 100..120, y 105 gives position
  // 4; y 110 is a tie and goes to the lower edge, position 5.
  SetInsertionLinePos(std::abs(y - r.Top) < std::abs(y - r.Bottom) ? cell.Y : cell.Y + 1);
}

void TVStringGrid::InvalidateHotCell() {
  if (hotX_ != -1 && hotY_ != -1) InvalidateCell(hotX_, hotY_);
}

void TVStringGrid::SetMouseHotInsertDrawCellX(int32_t x) {
  if (x == hotX_) return;
  // Repaints the old cell to remove the marker, then the new one to show it. While either
  // coordinate is -1 there is no marker cell and neither call does anything.
  InvalidateHotCell();
  hotX_ = x;
  InvalidateHotCell();
}

void TVStringGrid::SetMouseHotInsertDrawCellY(int32_t y) {
  if (y == hotY_) return;
  InvalidateHotCell();
  hotY_ = y;
  InvalidateHotCell();
}

// ---- rows ----

bool TVStringGrid::MoveRow(int row, bool down) {
  const int other = down ? row + 1 : row - 1;
  // Both the row and its neighbour must be scrolling rows inside the grid, so a row cannot change
  // places with a fixed one. On false nothing has been changed.
  if (row < FixedRows() || row >= RowCount() || other < FixedRows() || other >= RowCount()) return false;
  for (int col = 0; col < ColCount(); ++col) {
    const AnsiString text = Cells(col, row);
    TObject* object = Objects(col, row);
    SetCells(col, row, Cells(col, other));
    SetObjects(col, row, Objects(col, other));
    SetCells(col, other, text);
    SetObjects(col, other, object);
  }
  return true;
}

void TVStringGrid::AddRows(int index, int count) {
  if (count <= 0) return;
  const int oldCount = RowCount();
  // The largest int means "append". Any index outside the old rows ends the same way, with empty
  // room added at the end and nothing shifted.
  if (index == 0x7FFFFFFF) index = oldCount;
  SetRowCount(oldCount + count);
  if (index < 0 || index >= oldCount) return;
  // Copies from the last row upwards so that no row is overwritten before it has been moved. With
  // 5 rows, index 2 and count 2, row 4 goes to 6, 3 to 5 and 2 to 4; then rows 2 and 3 are
  // cleared.
  for (int row = oldCount - 1; row >= index; --row)
    for (int col = 0; col < ColCount(); ++col) {
      SetCells(col, row + count, Cells(col, row));
      SetObjects(col, row + count, Objects(col, row));
    }
  for (int row = index; row < index + count; ++row)
    for (int col = 0; col < ColCount(); ++col) {
      SetCells(col, row, AnsiString());
      SetObjects(col, row, nullptr);
    }
}

void TVStringGrid::DelSelectionRows() {
  const TGridRect sel = SortGridRect(Selection());
  const int top = std::max(sel.Top, 0);
  const int removed = sel.Bottom - top + 1;
  if (removed <= 0 || sel.Bottom >= RowCount()) return;
  for (int col = 0; col < ColCount(); ++col)
    for (int row = sel.Bottom + 1; row < RowCount(); ++row) {
      SetCells(col, row - removed, Cells(col, row));
      SetObjects(col, row - removed, Objects(col, row));
    }
  SetRowCount(RowCount() - removed);
}
