// Shared by the standard-control tests: a form to put controls on, and the
// pixels a control shows on its form's window surface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowDC.h"
#include "platform/win32/WindowSurface.h"
#include "platform/win32/WindowSystem.h"

namespace stdcontrols_test {

// The colour shown at a client point of a control.
inline COLORREF ShownColour(TControl* control, int x, int y) {
  TCustomForm* form = control->ParentForm();
  RECT wr;
  GetWindowRect(form->Handle(), &wr);
  const TPoint p = control->ClientToScreen(TPoint(x, y));
  Surface* surface = GetWindowSurface(form->Handle());
  return PixelToColor(surface->Pixel(p.x - wr.left, p.y - wr.top));
}

// Every pixel of a control, row by row.
inline std::vector<COLORREF> Pixels(TControl* control) {
  std::vector<COLORREF> px;
  for (int y = 0; y < control->Height(); ++y)
    for (int x = 0; x < control->Width(); ++x) px.push_back(ShownColour(control, x, y));
  return px;
}

inline int CountColour(TControl* control, COLORREF colour, const TRect& area) {
  int n = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) n += ShownColour(control, x, y) == colour;
  return n;
}

class FormFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ResetInputState();
    DiscardQueuedMessages();
    KillAllTimers();
    windowsBefore = LiveWindowCount();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 320);
  }
  void TearDown() override {
    form.reset();
    ProcessPendingMessages();
    // Every control's window goes with its form.
    EXPECT_EQ(LiveWindowCount(), windowsBefore);
    ResetInputState();
    KillAllTimers();
  }
  template <class T>
  T* Add(int left, int top, int width, int height, TWinControl* parent = nullptr) {
    auto* control = new T(form.get());
    control->SetParent(parent ? parent : form.get());
    control->SetBounds(left, top, width, height);
    return control;
  }
  void ShowForm() {
    form->Show();
    Pump();
  }
  void Pump() {
    ProcessPendingMessages();
    UpdateWindowTree(form->Handle());
  }
  void Key(BYTE vk, unsigned modifiers = kModNone) {
    sim.KeyPress(vk, modifiers);
    Pump();
  }
  void Type(const std::string& text) {
    sim.Type(text);
    Pump();
  }
  void ClickAt(TControl* control, int x, int y) {
    const TPoint p = control->ClientToParent(TPoint(x, y), form.get());
    sim.Click(form->Handle(), p.x, p.y);
    Pump();
  }
  // The path of a picture for a person to look at: in the test's working directory.
  static std::string PicturePath(const char* name) { return std::string(name); }

  std::unique_ptr<TForm> form;
  InputSimulator sim;
  size_t windowsBefore = 0;
};

}  // namespace stdcontrols_test
