/*
 * Turns window messages and published properties into calls on one edit engine, which draws
 * through a display driver bound to the control's window. Construction loads the text, but the
 * engine gets its driver only in LoadedE, which runs when a parent is set. Key presses,
 * characters, mouse presses and paints reach the engine inside a painting scope; key and mouse
 * releases, focus and size go to it directly. Setters such as SetFoneColor and SetGuiterWidth
 * store the value in the engine and invalidate, so the change shows at the next paint.
 */
#include "QolnLib/display/Vedit.h"

#include "QolnLib/display/vColor.h"
#include "QolnLib/display/vEditPresets.h"
#include "QolnLib/display/vFontVcl.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Palette.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Input.h"
#include "platform/win32/Timers.h"

namespace {

// The sample text a new control shows.
constexpr const char* kSampleText = "int char\r\nint char";

}  // namespace

VCL_DEFINE_CLASS(TVEdit)

void TVEdit::RegisterProperties(TPropertyRegistrar<TVEdit>& r) {
  using E = TVEdit;
  r.Object("PopupedMenu", &E::PopupedMenu, &E::SetPopupedMenu);
  r.Object("ExternalHorScrollBar", &E::ExternalHorScrollBar, &E::SetExternalHorScrollBar);
  r.Object("ExternalVertScrollBar", &E::ExternalVertScrollBar, &E::SetExternalVertScrollBar);
  r.Boolean("IsContinuousLine", &E::IsContinuousLine, &E::SetIsContinuousLine).SetDefault(true);
  r.Boolean("IsOverwrite", &E::IsOverwrite, &E::SetIsOverwrite).SetDefault(false);
  // Stored defaults are the values a new control has, so a stored form reads back as it was.
  r.Integer("CaretBlinkTime", &E::GetCaretBlinkTime, &E::SetCaretBlinkTime).SetDefault(530);
  r.Boolean("allowGrowText", &E::allowGrowText, &E::SetIsAllowGrowText).SetDefault(true);
  r.Boolean("AllowDeleteChars", &E::GetAllowDeleteChars, &E::SetAllowDeleteChars).SetDefault(true);
  r.Boolean("noMoveCursorThenInput", &E::GetNoMoveCursorThenInput, &E::SetNoMoveCursorThenInput).SetDefault(false);
  r.Boolean("enableSyntaxRelight", &E::GetEnableSyntaxRelight, &E::SetEnableSyntaxRelight).SetDefault(true);
  r.Integer("GuiterWidth", &E::GetGuiterWidth, &E::SetGuiterWidth).SetDefault(2);
  r.Enumeration("Type", &E::Type, &E::SetTuneType, {"vepCPP", "vepCOLOREDTEXT", "vepMULTILINE", "vepLINE"})
      .SetDefault(vepCPP);
  r.Integer("PaperColor", &E::GetFoneColor, &E::SetFoneColor);
  PublishHostControlProperties(r);
  r.Integer("Cursor", &E::Cursor, &E::SetCursor).SetDefault(crIBeam);
}

// ---- the event sink ----

AnsiString TVEdit::EventInformator::GetVarValue(const AnsiString&, bool*, bool) { return AnsiString(); }

// Any command is answered with true, but only the window handle command leaves a result, in
// IntArg1. The cast loses nothing, as Windows keeps window handles within 32 significant bits.
bool TVEdit::EventInformator::SendCommandArg(int command, void*) {
  if (command == kWindowHandleCommand && Control) IntArg1 = int32_t(Control->Handle());
  return true;
}

bool TVEdit::EventInformator::GetAnswer(AnsiString&) { return true; }

// ---- construction ----

TVEdit::TVEdit(TComponent* owner) : TPanel(owner) {
  Font()->OnChange = [this](TObject* sender) { hNotifyFontChange(sender); };
  SetCursor(crIBeam);
  // The sample is loaded once: a control moved to another parent keeps its text.
  engine_.LoadText(kSampleText, false, false, true);
}

// After this body the members go in reverse order, engine_ before driver_, so the engine never
// outlives the driver it points to.
TVEdit::~TVEdit() {
  // The font may change while the control is taken apart; the engine is gone by then.
  Font()->OnChange = nullptr;
}

// Before the first LoadedE there is no driver, and the call is dropped, not kept for later. The
// scope object lives until the call has returned, so everything the engine does in it falls inside
// one painting scope.
template <class F>
void TVEdit::Painting(F&& call) {
  if (!engine_.DisplayDriver) return;
  vPainter<VCLDisplayDriver> scope(&driver_, Handle());
  call();
}

// The panel takes the parent first because LoadedE asks for Handle(), and a VCL child control can
// only create its window under a parent. Losing the parent leaves the wiring as it was.
void TVEdit::SetParent(TWinControl* parent) {
  TPanel::SetParent(parent);
  if (parent) LoadedE();
}

// Runs again for each new parent, since the window handle may then be a different one. The canvas
// set gets its window and the driver gets the canvas set before the engine is given the driver.
void TVEdit::LoadedE() {
  engine_.CanvasSet.WindowHandle = Handle();
  driver_.CanvasSet = &engine_.CanvasSet;
  engine_.DeleteCanvas();
  engine_.DisplayDriver = &driver_;
  // The driver is a member of this control, so the engine must not delete it.
  engine_.OwnsDisplayDriver = false;
  driver_.OwnerEngine = &engine_;
  engine_.SetVisualSize(ClientWidth(), ClientHeight());
  // Between paints the driver holds no device context, so the engine keeps
  // its own default font here; the control's font reaches it when it changes.
  engine_.LoadDefaultsFromCanvas();
  // Type() reads the engine's present mode, so this applies the current preset again and does not
  // fall back to a fixed one.
  SetTuneType(Type());
}

// ---- properties ----

void TVEdit::SetPopupedMenu(TPopupMenu* menu) {
  SetPopupMenu(menu);
  if (!menu) return;
  TMenuItem* items = menu->Items();
  for (int i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    switch (item->Tag) {
      case kVEditCopyTag: item->OnClick = [this](TObject* s) { hDataCopyClick(s); }; break;
      case kVEditCutTag: item->OnClick = [this](TObject* s) { hDataCutClick(s); }; break;
      case kVEditPasteTag: item->OnClick = [this](TObject* s) { hDataPasteClick(s); }; break;
      case kVEditMultiPasteTag: item->OnClick = [this](TObject* s) { hDataMultiPasteClick(s); }; break;
      case kVEditClearTag: item->OnClick = [this](TObject* s) { hDataClearClick(s); }; break;
      default: break;
    }
  }
}

void TVEdit::SetExternalHorScrollBar(TScrollBar* bar) {
  if (!bar) return;
  externalHorScrollBar_ = bar;
  // The bar may belong to another owner; this makes the VCL call Notification when it is
  // destroyed, where the pointer is cleared.
  bar->FreeNotification(this);
}

void TVEdit::SetExternalVertScrollBar(TScrollBar* bar) {
  if (!bar) return;
  externalVertScrollBar_ = bar;
  bar->FreeNotification(this);
}

void TVEdit::SetIsOverwrite(bool v) {
  if (v == engine_.OverwriteMode) return;
  engine_.OverwriteMode = v;
  Invalidate();
}

void TVEdit::SetCaretBlinkTime(int16_t ms) { engine_.SetCaretBlinkTime(ms); }

void TVEdit::SetIsAllowGrowText(bool v) {
  if (v == engine_.AllowGrowText) return;
  engine_.AllowGrowText = v;
  Invalidate();
}

void TVEdit::SetGuiterWidth(int32_t width) {
  if (width == engine_.GuiterWidth) return;
  // The comparison above sees the width as given: with 2 stored, a 0 gets past it, is stored as 2
  // and costs one repaint.
  engine_.GuiterWidth = width < 2 ? 2 : width;
  Invalidate();
}

// There is no test for an unchanged preset, because LoadedE relies on applying the one the engine
// already has.
void TVEdit::SetTuneType(VEDITPRESET preset) {
  ApplyEditPreset(engine_, preset);
  Invalidate();
}

void TVEdit::SetFoneColor(TColor colour) {
  // The engine draws with colours, not system colour numbers.
  colour = VColorToRGB(colour);
  // Compared after resolving, so a system colour equal to the present paper causes no repaint.
  // Reading the property back gives the resolved colour, not the system colour number.
  if (colour == engine_.Font.paper) return;
  engine_.Font.paper = colour;
  Invalidate();
}

// The ink is resolved as in SetFoneColor, and sizes measured with the old font are marked out of
// date. Clearing ParentFont keeps a later change of the parent's font from replacing this one.
void TVEdit::hNotifyFontChange(TObject*) {
  AssignVFont(engine_.Font, Font());
  engine_.Font.ink = VColorToRGB(engine_.Font.ink);
  engine_.SizesMeasured = false;
  SetParentFont(false);
  Invalidate();
}

void TVEdit::Notification(TComponent* component, TOperation operation) {
  TPanel::Notification(component, operation);
  if (operation != opRemove) return;
  // Both fields are tested, since one bar may have been set for both directions.
  if (component == externalHorScrollBar_) externalHorScrollBar_ = nullptr;
  if (component == externalVertScrollBar_) externalVertScrollBar_ = nullptr;
}

// ---- the popup commands, as their keys ----

void TVEdit::PressKey(uint16_t key, vShiftState shift) {
  // The modifiers come from the caller, not the keyboard, as a menu click has no Ctrl or Shift
  // held. With no move set passed, this suits only keys that need no moves back.
  Painting([&] { engine_.KeyDown(key, shift, nullptr); });
}

void TVEdit::hDataCopyClick(TObject*) { PressKey(kVkInsert, ShiftStateOf({vssCtrl})); }
void TVEdit::hDataCutClick(TObject*) { PressKey(kVkDelete, ShiftStateOf({vssShift})); }
void TVEdit::hDataPasteClick(TObject*) { PressKey(kVkInsert, ShiftStateOf({vssShift})); }

void TVEdit::hDataMultiPasteClick(TObject*) {
  // The delete goes first so that the paste lands where the selection was.
  PressKey(kVkDelete, ShiftStateOf({vssCtrl}));
  PressKey(kVkInsert, ShiftStateOf({vssShift}));
}

void TVEdit::hDataClearClick(TObject*) { PressKey(kVkDelete, ShiftStateOf({vssCtrl})); }

// ---- messages ----

void TVEdit::Paint() {
  Painting([this] { engine_.PaintEdit(); });
}

void TVEdit::KeyDown(WORD& key, TShiftState shift) {
  TPanel::KeyDown(key, shift);
  // The panel's handling comes first and may set key to 0 to consume it; the engine then never
  // sees the key. The 0 stored at the end marks it as handled in the same way.
  if (key == 0) return;
  vShiftState state = KeyboardShiftState();
  uint16_t code = key;
  // The engine passes Up, Down, Page Up and Page Down to its host; in this
  // control they move through the text, so they go back with their moves.
  vDirectionSet moves;
  switch (code) {
    case kVkUp: moves.Include(vbUp); break;
    case kVkDown: moves.Include(vbDown); break;
    case kVkPrior: moves.Include(vbPageUp); break;
    case kVkNext: moves.Include(vbPageDown); break;
    default: break;
  }
  Painting([&] {
    engine_.KeyDown(code, state, moves.IsEmpty() ? nullptr : &moves);
    // Page Down puts vbPageDown in moves and gives true here, while Up gives false. Left leaves
    // moves empty, so the engine gets no set and this call is skipped.
    if (!moves.IsEmpty()) engine_.RedrawChanges(code == kVkPrior || code == kVkNext);
  });
  key = 0;
}

void TVEdit::KeyUp(WORD& key, TShiftState shift) {
  TPanel::KeyUp(key, shift);
  if (key == 0) return;
  vShiftState state = KeyboardShiftState();
  uint16_t code = key;
  engine_.KeyUp(code, state, nullptr);
  key = 0;
}

void TVEdit::KeyPress(TKeyChar& key) {
  TPanel::KeyPress(key);
  if (key == 0) return;
  vShiftState state = KeyboardShiftState();
  Painting([&] { engine_.DoChar(key, state); });
  key = 0;
}

void TVEdit::WMMouseDown(TMessage& m) {
  vShiftState shift = MouseKeysShiftState(uint32_t(m.WParam));
  // Focus is taken before the press is passed on, so the engine already knows it has the focus
  // when it handles the click.
  if (!Focused() && CanFocus()) SetFocus();
  Painting([&] { engine_.MouseDown(m.XPos(), m.YPos(), shift); });
  if (shift.Contains(vssRightButton) && PopupMenu()) {
    POINT at{0, 0};
    // Popup wants screen coordinates, which GetCursorPos gives; the message carries client ones.
    if (GetCursorPos(&at)) PopupMenu()->Popup(at.x, at.y);
  }
}

void TVEdit::WMMouseUp(TMessage& m) {
  // Handle() would create a missing window just to stop its timer, hence the test.
  if (HandleAllocated()) KillTimer(Handle(), 1);
  vShiftState shift = MouseKeysShiftState(uint32_t(m.WParam));
  if (engine_.MouseButtonDown && MouseCapture()) SetMouseCapture(false);
  engine_.MouseUp(m.XPos(), m.YPos(), shift);
}

// Size and focus messages go to the panel first and then to the engine. Timer, mouse move and
// button messages end here, so the panel never sees them.
void TVEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_SIZE:
      TPanel::Dispatch(m);
      engine_.SetVisualSize(LOWORD(m.LParam), HIWORD(m.LParam));
      return;
    case WM_SETFOCUS:
      TPanel::Dispatch(m);
      engine_.SetFocus(true);
      return;
    case WM_KILLFOCUS:
      TPanel::Dispatch(m);
      engine_.SetFocus(false);
      return;
    case WM_TIMER:
    case WM_MOUSEMOVE:
      // Dragging neither moves the cursor nor selects.
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (Enabled()) WMMouseDown(m);
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (Enabled()) WMMouseUp(m);
      return;
    case CM_WANTSPECIALKEY:
      // Tab is not claimed: it moves the focus on, as in any other control.
      switch (m.WParam) {
        case VK_BACK:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_DELETE:
          // Claims the key for the control; otherwise the VCL would use an arrow key to move the
          // focus to a neighbouring control.
          m.Result = 1;
          return;
        default:
          return TPanel::Dispatch(m);
      }
    default:
      TPanel::Dispatch(m);
  }
}

namespace Vedit {

void Register() { RegisterComponents("Qoln", {TVEdit::StaticClass()}); }

}  // namespace Vedit
