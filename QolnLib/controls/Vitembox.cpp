/*
 * Draws an owner-drawn list box whose rows come from a replaceable item manager, with a file table
 * as the built-in one. ReloadItems asks the manager for a reference per row and stores it as the
 * row's object; on painting, hOnDraw fetches it and hands it back to the manager's DrawItem. The
 * box owns the file table through fileBox_, while manager_ just points at the manager in use and
 * may be null. After the manager's items change, ReloadItems has to run so that rows and
 * references agree again.
 */
#include "QolnLib/controls/Vitembox.h"

#include <charconv>

#include "QolnLib/controls/Vclutil.h"
#include "platform/rtl/DateFormat.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/Input.h"
#include "platform/win32/TextDraw.h"

// ---- vBoxItemManager ----

void vBoxItemManager::DoKeyDown(uint16_t&, TShiftState, bool&) {}
// The base manager's methods are neutral defaults: keys are ignored, nothing is painted, and a
// reference of 0 stands for no item.
void vBoxItemManager::DoKeyUp(uint16_t&, TShiftState, bool&) {}
bool vBoxItemManager::FocusField(int) { return true; }
void vBoxItemManager::DrawItem(TCanvas*, int, TRect&, vItemRef, TOwnerDrawState) {}
vItemRef vBoxItemManager::GetItemRef(int) { return 0; }

// ---- vFileBox ----

namespace {

// A format as the list box's reading direction asks: right-to-left text
// reads so, and is right-aligned unless told otherwise.
UINT BiDiTextFlags(const TWinControl* box, UINT flags) {
  if (!box || box->BiDiMode() == bdLeftToRight) return flags;
  if (box->BiDiMode() == bdRightToLeft) {
    // Full right-to-left mode mirrors the alignment: right becomes left, and text neither
    // right-aligned nor centred becomes right-aligned. The remaining modes change the reading
    // order alone.
    if (flags & DT_RIGHT)
      flags &= ~UINT(DT_RIGHT);
    else if (!(flags & DT_CENTER))
      flags |= DT_RIGHT;
  }
  return flags | DT_RTLREADING;
}

constexpr int kColumnMargin = 2;

}  // namespace

vFileBox::vFileBox() : images(std::make_unique<TImageList>(nullptr)) {}

vFileBox::~vFileBox() = default;

// The returned pointer is the entry held in files, so the caller may go on filling it. Adding does
// not create a row; that is left to TVItemBox::ReloadItems.
vFileBox::VONEFILE* vFileBox::AddFile(const AnsiString& name, const AnsiString& secondText, uint32_t size,
                                      TDateTime dateTime) {
  auto* file = new VONEFILE;
  file->name = name;
  file->secondText = secondText;
  file->size = size;
  file->dateTime = dateTime;
  files.Add(file);
  return file;
}

AnsiString vFileBox::ColumnText(const VONEFILE& file, int column) {
  switch (column) {
    case 0: return file.name;
    case 1: return file.secondText;
    case 2: {
      // As "%.1f" writes it, whatever the process locale.
      char buffer[32];
      // Sizes are shown in units of 1024 bytes: 1536 gives "1.5". to_chars writes no terminating
      // zero, so the text is cut at end.ptr.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, file.size / 1024.0, std::chars_format::fixed, 1);
      return AnsiString(std::string(buffer, end.ptr));
    }
    case 3: return DateTimeToStr(file.dateTime);
    default: return AnsiString();
  }
}

int vFileBox::GetCountOfFields() {
  int shown = 0;
  // A fraction of 0 hides a column; DrawItem skips it by the same test.
  for (float f : fractions)
    if (f != 0) ++shown;
  return shown;
}

bool vFileBox::FocusField(int field) {
  // The value is stored unchecked and nothing is repainted. A column that is hidden or does not
  // exist leaves the row without a focus frame.
  focusedColumn = field;
  return true;
}

vItemRef vFileBox::GetItemRef(int index) {
  // The reference is the entry's address, so it holds no longer than the entry does.
  return index >= 0 && index < files.count ? reinterpret_cast<vItemRef>(files.GetItem(index)) : 0;
}

void vFileBox::DrawItem(TCanvas* canvas, int index, TRect& rect, vItemRef ref, TOwnerDrawState state) {
  // The colours have to be set before FillRect, which paints the row's background with this brush.
  if (index >= 0 && state.Contains(odSelected)) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
  }
  canvas->FillRect(rect);
  const int width = rect.Right - rect.Left;
  // Despite its name this format centres vertically only. Columns 0 and 3 follow the reading
  // direction, while the second text and the size keep to the right edge in every mode.
  const UINT centred = BiDiTextFlags(listBox, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  const UINT right = DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX;
  // The focus goes only round a cell that was drawn.
  bool focusKept = false;
  TRect focusCell;
  // The reference just tells whether the row has an item; the data is read from files by index, so
  // rows and files must be in the same order.
  if (ref && index >= 0 && index < files.count) {
    const VONEFILE& file = *files.GetItem(index);
    TRect cell(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
    for (int column = 0; column < kColumns; ++column) {
      if (fractions[column] == 0) continue;
      // Widths are fractions of the whole row: with a width of 200, a fraction of 0.25 gives a 50
      // pixel cell, and the text gets 46 of them after both margins.
      cell.Right = cell.Left + int(fractions[column] * float(width));
      const AnsiString text = ColumnText(file, column);
      // Inside its cell with a margin on either side, clipped there: a text
      // that fills its column never touches the next column's.
      RECT box{cell.Left + kColumnMargin, cell.Top, cell.Right - kColumnMargin, cell.Bottom};
      // DrawText bypasses the canvas, so the font and brush must be made current in the device
      // context first.
      const HDC dc = canvas->RequiredState(TCanvas::kFontValid | TCanvas::kBrushValid);
      DrawText(dc, text.c_str(), text.Length(), &box, column == 1 || column == 2 ? right : centred);
      if (column == focusedColumn) {
        focusCell = cell;
        focusKept = true;
      }
      cell.Left = cell.Right;
    }
  }
  if (state.Contains(odFocused) && focusKept) canvas->DrawFocusRect(focusCell);
}

// ---- TVItemBox ----

VCL_DEFINE_CLASS(TVItemBox)

void TVItemBox::RegisterProperties(TPropertyRegistrar<TVItemBox>& r) {
  r.Event("OnMouseLeave");
  r.Object("WallPaper", &TVItemBox::WallPaper, &TVItemBox::SetWallPaper);
  r.Integer("FieldInd", &TVItemBox::FieldInd, &TVItemBox::SetFieldInd).SetDefault(0);
}

namespace Vitembox {
void Register() { RegisterComponents("Qoln", {TVItemBox::StaticClass()}); }
}  // namespace Vitembox

TVItemBox::TVItemBox(TComponent* owner) : TCustomListBox(owner), fileBox_(std::make_unique<vFileBox>()) {
  if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
  // The manager has to be set before ReloadItems, which does nothing without one.
  manager_ = fileBox_.get();
  fileBox_->listBox = this;
  OnDrawItem = [this](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
    hOnDraw(control, index, rect, state);
  };
  SetStyle(lbOwnerDrawFixed);
  ReloadItems();
  Invalidate();
}

TVItemBox::~TVItemBox() {
  if (wallPaper_) wallPaper_->RemoveFreeNotification(this);
  // Cleared before the file table is freed, so that a late draw or reload finds null instead of a
  // dangling pointer.
  manager_ = nullptr;
  fileBox_.reset();
}

void TVItemBox::SetWallPaper(TImage* image) {
  if (image == wallPaper_) return;
  // Relinked while wallPaper_ still holds the old image, since both images are needed to move the
  // free notification.
  RelinkFreeNotification(this, wallPaper_, image, false);
  wallPaper_ = image;
}

void TVItemBox::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == wallPaper_) wallPaper_ = nullptr;
  TCustomListBox::Notification(component, operation);
}

void TVItemBox::SetFieldInd(int field) {
  if (field == fieldInd_) return;
  fieldInd_ = field;
  // The field is kept in fieldInd_ even without a manager to pass it to.
  if (manager_) manager_->FocusField(field);
}

void TVItemBox::ReloadItems() {
  if (!manager_) return;
  Items()->Clear();
  const int count = manager_->Count();
  // The list box keeps each reference as an item object it never reads.
  for (int i = 0; i < count; ++i) Items()->AddObject(AnsiString(), reinterpret_cast<TObject*>(manager_->GetItemRef(i)));
}

void TVItemBox::hOnDraw(TWinControl*, int index, TRect rect, TOwnerDrawState state) {
  if (!manager_) return;
  // An index outside the list, such as -1 for an empty box, gives reference 0, for which the file
  // table paints just the background.
  const vItemRef ref = index >= 0 && index < Items()->Count() ? reinterpret_cast<vItemRef>(Items()->Objects(index)) : 0;
  manager_->DrawItem(Canvas(), index, rect, ref, state);
}

void TVItemBox::hTimer(TObject*) {}

void TVItemBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  downX_ = x;
  downY_ = y;
  // The control coordinates are stored before the inherited handling, so handlers run from there
  // see the new press. The screen position is read from the cursor afterwards.
  TCustomListBox::MouseDown(button, shift, x, y);
  POINT cursor{};
  GetCursorPos(&cursor);
  downScreenX_ = cursor.x;
  downScreenY_ = cursor.y;
}

void TVItemBox::MouseMove(TShiftState shift, int x, int y) { TCustomListBox::MouseMove(shift, x, y); }

void TVItemBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomListBox::MouseUp(button, shift, x, y);
  // Only this value is reset; the other three keep the last press.
  downScreenX_ = -1;
}

void TVItemBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // Returning without the inherited call is what stops the scrolling.
    case WM_MOUSEWHEEL:
      // The wheel does not scroll the box.
      return;
    case CM_MOUSELEAVE:
      return RaiseMouseLeave(OnMouseLeave, this, message);
    default:
      TCustomListBox::Dispatch(message);
  }
}
