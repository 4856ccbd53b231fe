// The window messages the control turns into the current sheet's input, each
// under the book's write lock with the change check around it.
#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/Input.h"
#include "platform/win32/Timers.h"
#include "platform/win32/Window.h"

namespace {

// In milliseconds, the wait before the first replayed move once the pointer has left with a button
// held. Later waits come from the sheet's AutoScrollDelay, set in WMMouseMove.
constexpr DWORD kMouseLeaveScrollDelay = 60;

}  // namespace

// Messages with a case here end in their handler, and none of those handlers passes them on to the
// panel. Only the default branch reaches the inherited dispatch.
void TVGrid::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE: return WMSize(m);
    case WM_SETFOCUS: return WMSetFocus(m);
    case WM_KILLFOCUS: return WMKillFocus(m);
    // A nonzero result tells Windows that the background is already erased, so it is not cleared
    // before painting and does not flicker.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_KEYDOWN: return WMKeyDown(m);
    case WM_KEYUP: return WMKeyUp(m);
    case WM_CHAR: return WMChar(m);
    case WM_TIMER: return WMTimer(m);
    case WM_MOUSEMOVE: return WMMouseMove(m);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return WMMouseDown(m);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return WMMouseUp(m);
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return WMMouseDblClick(m);
    case WM_MOUSEWHEEL: return WMMouseWheel(m);
    case CM_MOUSELEAVE: return WMMouseLeave(m);
    case CM_WANTSPECIALKEY: return CMWantSpecialKey(m);
    default: TCustomPanel::Dispatch(m);
  }
}

// A result of 1 keeps the key for the grid instead of letting the form use it for moving between
// controls. For other keys the result stays as it came.
void TVGrid::CMWantSpecialKey(TMessage& m) {
  switch (m.WParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_MENU:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DELETE: m.Result = 1; break;
    default: break;
  }
}

void TVGrid::WMSize(TMessage& m) {
  UnderWriteLock([&] {
    // The low word is the new client width, the high word the height. The book takes them before
    // the scroll pages are synchronised, and OnResize runs last, when both are done.
    BookEngine->SizeChanged(LOWORD(m.LParam), HIWORD(m.LParam));
    if (Sheet()) SyncScrollPages();
    if (OnResize) OnResize(this);
  });
}

void TVGrid::WMSetFocus(TMessage&) {
  UnderWriteLock([&] {
    if (vCellEngine* s = Sheet()) s->SetFocus(true);
  });
}

void TVGrid::WMKillFocus(TMessage&) {
  // Focus can be lost while the control is being torn down; the sheet is not touched then.
  if (ComponentState().Contains(csDestroying)) return;
  UnderWriteLock([&] {
    if (vCellEngine* s = Sheet()) s->SetFocus(false);
  });
}

// The shift state comes from the sheet, not from the message. Both callers let the sheet act
// first, so a key changed by the handler alters the message but not what the sheet has already
// done.
void TVGrid::RaiseKeyEvent(const TKeyEvent& event, TMessage& m) {
  if (!event) return;
  WORD key = WORD(m.WParam);
  TMouseButton button = mbLeft;
  TShiftState shift;
  if (vCellEngine* s = Sheet()) vShiftStateToVCL(s->ShiftState, button, shift);
  event(this, key, shift);
  m.WParam = key;
}

void TVGrid::WMKeyDown(TMessage& m) {
  // Ctrl alone is only a modifier of the next key.
  if (m.WParam == VK_CONTROL || !Sheet()) return;
  UnderWriteLock([&] {
    vCellEngine* s = Sheet();
    uint16_t key = uint16_t(m.WParam);
    // During a mouse press the sheet gets no keys, though OnKeyDown is still raised. WMKeyUp
    // differs: it returns before both.
    if (!s->MouseButtonDown) {
      vShiftState shift = KeyboardShiftState();
      BeforeChanges();
      s->KeyDown(key, shift, nullptr);
      CheckChanges();
    }
    RaiseKeyEvent(OnKeyDown, m);
  });
  Pause(1);
}

void TVGrid::WMKeyUp(TMessage& m) {
  if (!Sheet()) return;
  UnderWriteLock([&] {
    vCellEngine* s = Sheet();
    if (s->MouseButtonDown) return;
    uint16_t key = uint16_t(m.WParam);
    vShiftState shift = KeyboardShiftState();
    BeforeChanges();
    s->KeyUp(key, shift, nullptr);
    CheckChanges();
    RaiseKeyEvent(OnKeyUp, m);
  });
}

void TVGrid::WMChar(TMessage& m) {
  if (!Sheet()) return;
  bool handled = false;
  UnderWriteLock([&] {
    vCellEngine* s = Sheet();
    if (s->MouseButtonDown) return;
    vShiftState shift = KeyboardShiftState();
    BeforeChanges();
    // A character message carries a whole code point, emoji included.
    s->DoChar(char32_t(m.WParam), shift);
    CheckChanges();
    handled = true;
  });
  if (handled) Pause(1);
}

void TVGrid::WMMouseWheel(TMessage& m) {
  if (!Sheet()) return;
  UnderWriteLock([&] {
    vCellEngine* s = Sheet();
    vShiftState shift = KeyboardShiftState();
    // The wheel amount is signed, so the word goes through SHORT: 0xFF88 becomes -120, one notch
    // towards the user, and not 65416.
    const int amount = int(SHORT(HIWORD(m.WParam)));
    // The message carries a signed screen point; the sheet works in client pixels.
    POINT at{LONG(SHORT(LOWORD(m.LParam))), LONG(SHORT(HIWORD(m.LParam)))};
    if (HandleAllocated()) ::ScreenToClient(Handle(), &at);
    bool handled = false;
    BeforeChanges();
    s->MouseWheel(shift, amount, at.x, at.y, handled);
    if (handled) CheckChanges();
  });
}

// Called inside the caller's write lock, before the sheet sees the press, so that the click
// reaches a grid that already has the focus.
void TVGrid::FocusFromInput(vCellEngine* sheet) {
  if (Focused() || !CanFocus()) return;
  // The focus message that follows finds the sheet focused already.
  sheet->Focused = true;
  SetFocus();
}

void TVGrid::WMMouseDown(TMessage& m) {
  vCellEngine* s = Sheet();
  if (!s) return;
  vShiftState shift = MouseKeysShiftState(uint32_t(m.WParam));
  const int x = m.XPos(), y = m.YPos();
  // A press outside the sheet's area is dropped before it can take the focus or open the menu.
  if (!s->IsInPixRect(x, y)) return;
  UnderWriteLock([&] {
    vCellEngine* sheet = Sheet();
    if (!sheet) return;
    FocusFromInput(sheet);
    BeforeChanges();
    // The sheet is fetched again because handlers run by the focus change may have removed or
    // switched it.
    if (vCellEngine* now = Sheet()) now->MouseDown(x, y, shift);
    CheckChanges();
  });
  vCellEngine* after = Sheet();
  // This part runs after the lock is released, since the menu's commands take the read or write
  // lock themselves.
  if (!after || !shift.Contains(vssRightButton) || !PopupMenu() || after->SkipPopupMenu) return;
  // The press is finished by hand before the menu opens: an open menu takes over the mouse, and
  // the real release may never reach the grid.
  WMMouseUp(m);
  POINT at{0, 0};
  if (GetCursorPos(&at)) PopupMenu()->Popup(at.x, at.y);
}

void TVGrid::WMMouseUp(TMessage& m) {
  // The auto-scroll timer stops before the sheet is looked at, so it ends even when no sheet is
  // left.
  if (HandleAllocated()) KillTimer(Handle(), kAutoScrollTimer);
  vCellEngine* s = Sheet();
  if (!s) return;
  vShiftState shift = MouseKeysShiftState(uint32_t(m.WParam));
  if (s->MouseButtonDown) SetMouseCapture(false);
  UnderWriteLock([&] {
    BeforeChanges();
    if (vCellEngine* now = Sheet()) now->MouseUp(m.XPos(), m.YPos(), shift);
    CheckChanges();
  });
}

void TVGrid::WMMouseDblClick(TMessage& m) {
  if (!Sheet()) return;
  vShiftState shift = MouseKeysShiftState(uint32_t(m.WParam));
  UnderWriteLock([&] {
    vCellEngine* s = Sheet();
    if (!s) return;
    FocusFromInput(s);
    BeforeChanges();
    if (vCellEngine* now = Sheet()) now->MouseDblClick(m.XPos(), m.YPos(), shift);
    CheckChanges();
  });
}

void TVGrid::WMMouseMove(TMessage& m) {
  if (!Sheet()) return;
  vShiftState shift = MouseKeysShiftState(uint32_t(m.WParam));
  const int x = m.XPos(), y = m.YPos();
  // Both bounds are strict: at a width of 200, x counts as inside from 1 to 199. A drag to x = 0
  // therefore scrolls, even where the grid touches the screen's edge and x cannot go lower.
  const bool inside = 0 < x && x < Width() && 0 < y && y < Height();
  // Every move takes the lock: a move handler may delete or redraw like any other.
  UnderWriteLock([&] {
    vCellEngine* s = Sheet();
    if (!s) return;
    // Dragging outside drives auto-scroll: MouseLeave says whether to go on, the timer is set, and
    // WMTimer replays the move, which arrives here again. The loop ends when the pointer returns,
    // the button is released or the sheet declines.
    if (!inside && s->MouseButtonDown) {
      vShiftState none;
      BeforeChanges();
      const bool goOn = s->MouseLeave(x, y, none);
      CheckChanges();
      SetMouseCapture(false);
      vCellEngine* now = Sheet();
      // Setting a timer with the same window and identifier replaces the running one, so repeated
      // moves restart the wait and do not pile up timers.
      if (goOn && now && HandleAllocated())
        SetTimer(Handle(), kAutoScrollTimer, UINT(now->AutoScrollDelay), nullptr);
      else if (HandleAllocated())
        KillTimer(Handle(), kAutoScrollTimer);
      return;
    }
    SetMouseCapture(false);
    BeforeChanges();
    s->MouseMove(x, y, shift);
    CheckChanges();
  });
}

void TVGrid::WMMouseLeave(TMessage& m) {
  vCellEngine* s = Sheet();
  if (!s) return;
  // With a button held the sheet is not told yet: the timer's replayed move will call its
  // MouseLeave. Without one it is told at once, below.
  if (s->MouseButtonDown) {
    SetMouseCapture(true);
    if (HandleAllocated()) SetTimer(Handle(), kAutoScrollTimer, kMouseLeaveScrollDelay, nullptr);
    return;
  }
  UnderWriteLock([&] {
    vShiftState none;
    BeforeChanges();
    if (vCellEngine* now = Sheet()) now->MouseLeave(int(SHORT(LOWORD(m.LParam))), int(SHORT(HIWORD(m.LParam))), none);
    CheckChanges();
  });
}

void TVGrid::WMTimer(TMessage&) {
  vCellEngine* s = Sheet();
  if (!s || s->Sizing) return;
  // The replayed move takes the book's lock itself.
  POINT at{0, 0};
  GetCursorPos(&at);
  if (HandleAllocated()) ::ScreenToClient(Handle(), &at);
  TMessage move;
  move.Msg = WM_MOUSEMOVE;
  // A held press is replayed as the left button, whichever button began it.
  move.WParam = s->MouseButtonDown ? MK_LBUTTON : 0;
  // Packed as in a real mouse message, with 16 bits for each coordinate: an x of -5 is stored as
  // 0xFFFB.
  move.LParam = LPARAM(MAKELONG(WORD(SHORT(at.x)), WORD(SHORT(at.y))));
  WMMouseMove(move);
}

// Plays a click from code straight into the sheet, without the focus, capture and popup steps of
// the message handlers. The sheet is fetched again between press and release because a press
// handler may remove it.
void TVGrid::DoMouseClick(int x, int y, vShiftState& shift, bool dbl) {
  if (!Sheet()) return;
  UnderWriteLock([&] {
    BeforeChanges();
    vCellEngine* s = Sheet();
    if (dbl) {
      s->MouseDblClick(x, y, shift);
    } else {
      s->MouseDown(x, y, shift);
      if (vCellEngine* now = Sheet()) now->MouseUp(x, y, shift);
    }
    CheckChanges();
  });
}

// ---- the change check ----

void TVGrid::BeforeChanges() {
  vCellEngine* s = Sheet();
  // There is one snapshot, not a stack: a nested BeforeChanges replaces it, and the outer
  // CheckChanges then compares with the newer values.
  ChangedSheet = s;
  if (!s) return;
  ChangedLeftCol = s->LeftCol;
  ChangedTopRow = s->TopRow;
  ChangedXPos = s->XPos;
  ChangedYPos = s->YPos;
}

// Closes what BeforeChanges opened: pending regions are sent out first, then the cursor, the
// scroll bars and the linked book are brought in step, and the event comes last, so its handler
// meets a settled grid.
void TVGrid::CheckChanges() {
  vCellEngine* s = Sheet();
  if (!s) return;
  if (s->IsInvalidRegions()) {
    s->NotifyInvalidateRegions();
  } else {
    s->ReleaseUpdateMatrix();
  }
  CheckCursor();
  if (Sheet()) SyncScrollBars();
  BookEngine->CheckBookProp(IsSheetListerNowLoading());
  s = Sheet();
  // Positions of two different sheets cannot be compared, so a sheet switched since the snapshot
  // raises no event here.
  if (!s || s != ChangedSheet) return;
  // Changes are collected as bits and reported in one event. Moving from column 3 to 4 without
  // scrolling gives kChangedXPos alone; if the view scrolls sideways too, kChangedLeftCol is
  // added.
  vCellEngineChangeItem item = 0;
  if (s->LeftCol != ChangedLeftCol) item |= kChangedLeftCol;
  if (s->TopRow != ChangedTopRow) item |= kChangedTopRow;
  if (s->XPos != ChangedXPos) item |= kChangedXPos;
  if (s->YPos != ChangedYPos) item |= kChangedYPos;
  if (item && OnMiscItemChanged) OnMiscItemChanged(this, s, item);
}

void TVGrid::CheckCursor() {
  vCellEngine* s = Sheet();
  if (!s) return;
  TCursor wanted;
  switch (s->CursorType) {
    case kCursorColResize: wanted = crHSplit; break;
    case kCursorRowResize: wanted = crVSplit; break;
    case kCursorMoving: wanted = crDrag; break;
    case kCursorText: wanted = crIBeam; break;
    default: wanted = NormalCursor; break;
  }
  // The cursor is set only when it differs, as this check follows nearly every input message.
  if (Cursor() != wanted) SetCursor(wanted);
}
