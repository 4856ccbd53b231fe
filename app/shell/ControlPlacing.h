// Building a window in code: a control made, named and put at its place on
// its parent in one call, as the window's layout gives it.
#pragma once

#include "platform/vcl/Controls.h"

template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  T* control = new T(owner);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}
