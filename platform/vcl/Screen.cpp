/*
 * Keeps the program-wide screen state: the list of forms, the active form and the cursors. AddForm
 * and RemoveForm maintain the list that the indexed lookups read, while SetActiveForm records the
 * active form and fires the change events. Cursor numbers split by sign: positive ones are looked
 * up in cursors_, the rest go to StandardCursor.
 */
#include "platform/vcl/Screen.h"

#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"

// Made during static initialisation, so initialisers in other source files cannot count on it
// being set.
TScreen* Screen = new TScreen(nullptr);

namespace {

HCURSOR StandardCursor(int index) {
  const char* id = nullptr;
  const char* named = nullptr;
  switch (index) {
    case crDefault:
    case crArrow: id = IDC_ARROW; break;
    case crNone: return 0;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    // Shapes the system lacks are the program's own.
    case crDrag: named = "crDrag"; break;
    case crNoDrop: named = "crNoDrop"; break;
    case crHSplit: named = "crHSplit"; break;
    case crVSplit: named = "crVSplit"; break;
    case crMultiDrag: named = "crMultiDrag"; break;
    case crSQLWait: named = "crSQLWait"; break;
    // An unlisted number gets the arrow rather than no cursor.
    default: return LoadCursor(0, IDC_ARROW);
  }
  if (named) return RegisterNamedCursor(named, POINT{0, 0});
  return LoadCursor(0, id);
}

}  // namespace

VCL_DEFINE_CLASS_NO_PROPERTIES(TScreen)

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}
TScreen::~TScreen() = default;

int TScreen::Width() const { return GetWindowDriver().ScreenSize().cx; }
int TScreen::Height() const { return GetWindowDriver().ScreenSize().cy; }

void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  // Stored as asked, crDefault included. The call below needs its :: to reach the Win32 function
  // instead of this method.
  cursor_ = cursor;
  ::SetCursor(Cursors(cursor == crDefault ? crArrow : cursor));
}

HCURSOR TScreen::Cursors(int index) const {
  if (index > 0) {
    auto it = cursors_.find(index);
    // A number never set, or one holding null, falls back to the arrow.
    return it != cursors_.end() && it->second ? it->second : StandardCursor(crArrow);
  }
  return StandardCursor(index);
}

void TScreen::SetCursors(int index, HCURSOR cursor) {
  // The standard shapes stay; only the program's own numbers can be set.
  if (index <= 0) return;
  if (cursor)
    cursors_[index] = cursor;
  else
    cursors_.erase(index);
}

TForm* TScreen::Forms(int index) const {
  int seen = 0;
  // Only TForm objects advance the count. With a TForm, another custom form and a TForm in the
  // list, index 1 is the third entry. A negative index never matches and ends in the throw.
  for (TCustomForm* f : customForms_)
    if (auto* form = dynamic_cast<TForm*>(f); form && seen++ == index) return form;
  throw EListError("List index out of bounds (" + AnsiString(index) + ")");
}

int TScreen::FormCount() const {
  return int(std::count_if(customForms_.begin(), customForms_.end(),
                           [](TCustomForm* f) { return dynamic_cast<TForm*>(f) != nullptr; }));
}

TCustomForm* TScreen::CustomForms(int index) const {
  if (index < 0 || index >= CustomFormCount())
    throw EListError("List index out of bounds (" + AnsiString(index) + ")");
  return customForms_[size_t(index)];
}

TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(activeForm_); }

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

// Bare pointers are kept, so a form must go through RemoveForm before it is destroyed.
void TScreen::AddForm(TCustomForm* form) { customForms_.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
  customForms_.erase(std::remove(customForms_.begin(), customForms_.end(), form), customForms_.end());
  if (activeForm_ == form) {
    // Cleared before the event, so a handler cannot reach the departing form through ActiveForm.
    activeForm_ = nullptr;
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
}

void TScreen::SetActiveForm(TCustomForm* form) {
  if (form == activeForm_) return;
  // Handlers already see the new form; the form event comes before the control event. Null is
  // accepted and means no active form.
  activeForm_ = form;
  if (OnActiveFormChange) OnActiveFormChange(this);
  ActiveControlChanged();
}

void TScreen::ActiveControlChanged() {
  if (OnActiveControlChange) OnActiveControlChange(this);
}
