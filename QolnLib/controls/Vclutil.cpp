/*
 * Gathers stateless helpers that translate between the library's or Windows' terms and the VCL's:
 * list selection, colours, cursors, mouse state, dropped files and free notifications. The
 * combo-box and mouse functions are thin layers over one general function each, so a rule changed
 * there reaches every form of the call.
 */
#include "QolnLib/controls/Vclutil.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StdLists.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/SysColors.h"

VCL_DEFINE_CLASS_NO_PROPERTIES(TControlLinker)

bool SelectItemByText(const AnsiString& text, TStrings* items, const std::function<void(int)>& select) {
  if (!items || text.IsEmpty()) return false;
  const int count = items->Count();
  // The two keywords are tested before the items, so an item whose own text is "_last" cannot be
  // picked by that text.
  if (text == "_last") {
    if (count > 0) select(count - 1);
    return true;
  }
  if (text == "_first") {
    if (count == 0) return false;
    select(0);
    return true;
  }
  for (int i = 0; i < count; ++i) {
    if ((*items)[i] == text) {
      select(i);
      return true;
    }
  }
  return false;
}

bool SelectComboBoxItem(const AnsiString& text, TCustomComboBox* box) {
  if (!box) return false;
  return SelectItemByText(text, box->Items(), [box](int i) { box->SetItemIndex(i); });
}

AnsiString GetComboBoxText(TCustomComboBox* box) {
  if (!box) return AnsiString();
  const int index = box->ItemIndex();
  if (index >= box->Items()->Count()) return AnsiString();
  // With nothing selected, typed text is returned just for the exact class TComboBox; a derived
  // class gives an empty string.
  if (index < 0) return box->ClassName() == "TComboBox" ? box->Text() : AnsiString();
  return (*box->Items())[index];
}

int SysColorToRGB(int colour) {
  // VCL system colours have the top bit set and so are negative as int; the low byte is the index
  // GetSysColor expects.
  if (colour < 0) return int(GetSysColor(colour & 0xFF));
  return colour;
}

void SetBitmapSize(TBitmap* bitmap, int width, int height) {
  if (!bitmap) return;
  bitmap->SetHeight(height);
  bitmap->SetWidth(width);
}

int VLoadCursor(const AnsiString& name) {
  const HCURSOR cursor = LoadCursor(0, name.c_str());
  // A standard shape by number is not one of the program's resources.
  if (!cursor || CursorName(cursor).rfind("IDC_", 0) == 0)
    throw Exception(AnsiString("Ошибка загрузки:") + name);
  const HCURSOR arrow = Screen->Cursors(crArrow);
  for (int number = 1; number <= 254; ++number) {
    // LoadCursor returns the same handle for a cursor already loaded, so comparing handles finds
    // an earlier registration. A number that yields the arrow counts as free. Doing both in one
    // pass relies on numbers being filled from 1 upward without gaps.
    const HCURSOR held = Screen->Cursors(number);
    if (held == cursor) return number;
    if (held == arrow) {
      Screen->SetCursors(number, cursor);
      return number;
    }
  }
  return -2;
}

AnsiString SafeTxtLineChange(const AnsiString& text, int maxLength, int tailLength) {
  std::string result(text.c_str(), size_t(text.Length()));
  const int length = int(result.size());
  if (length > maxLength) {
    // Lengths count bytes, and the dots come on top of maxLength: 16 letters a to p with maxLength
    // 10 and tailLength 3 give "abcdefg...nop", 13 long.
    const int head = maxLength - tailLength;
    std::string shortened = head > 0 ? result.substr(0, size_t(head)) : std::string();
    shortened += "...";
    if (tailLength >= length)
      shortened += result;
    else if (tailLength > 0)
      shortened += result.substr(size_t(length - tailLength));
    result = std::move(shortened);
  }
  // The cast keeps bytes from 0x80 up from comparing as negative and being masked.
  for (char& c : result)
    if (static_cast<unsigned char>(c) < 31) c = '?';
  return AnsiString(std::move(result));
}

// Adds to shift without clearing it, so callers start with an empty set. Ctrl with left and right
// pressed gives mbLeft and {ssCtrl, ssLeft}.
void vShiftStateToVCL(const vShiftState& state, TMouseButton& button, TShiftState& shift) {
  if (state.Contains(vsShift)) shift << ssShift;
  if (state.Contains(vsAlt)) shift << ssAlt;
  if (state.Contains(vsCtrl)) shift << ssCtrl;
  if (state.Contains(vsLeft)) {
    button = mbLeft;
    shift << ssLeft;
  } else if (state.Contains(vsRight)) {
    button = mbRight;
    shift << ssRight;
  } else if (state.Contains(vsMiddle)) {
    button = mbMiddle;
    shift << ssMiddle;
  }
}

void vMouseKeysToVCL(WPARAM keys, TMouseButton& button, TShiftState& shift) {
  vShiftStateToVCL(MouseKeysShiftState(uint32_t(keys)), button, shift);
}

void RaiseMouseLeave(const std::function<void(TObject*, TShiftState, int, int)>& event, TObject* sender,
                     const TMessage& message) {
  if (!event) return;
  TMouseButton button = mbLeft;
  TShiftState shift;
  vMouseKeysToVCL(message.WParam, button, shift);
  event(sender, shift, message.XPos(), message.YPos());
}

vDroppedFiles TakeDroppedFiles(HDROP drop) {
  vDroppedFiles dropped;
  POINT pt{};
  DragQueryPoint(drop, &pt);
  dropped.pt = TPoint(pt.x, pt.y);
  // The names are copied out before DragFinish frees the handle; drop must not be used after this
  // call.
  for (const std::string& name : DroppedFiles(drop)) dropped.names.Add(AnsiString(name));
  DragFinish(drop);
  return dropped;
}

void RelinkFreeNotification(TComponent* holder, TComponent* old, TComponent* now, bool oldStillHeld) {
  if (now) now->FreeNotification(holder);
  // A component keeps one registration per holder, so removing it while another reference remains
  // would leave that one dangling.
  if (old && old != now && !oldStillHeld) old->RemoveFreeNotification(holder);
}
