// Small controls and a clean window system for the control, form and
// application tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"
#include "platform/win32/InputSimulator.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Timers.h"
#include "platform/win32/WindowDC.h"

namespace controltest {

// A windowed control that takes the focus and paints itself in one colour.
class TSwatch : public TCustomControl {
public:
  explicit TSwatch(TComponent* owner, TColor fill = clRed) : TCustomControl(owner), fill_(fill) { SetTabStop(true); }

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(fill_);
    Canvas()->FillRect(ClientRect());
  }

private:
  TColor fill_;
};

// A windowless control painting one colour on its parent.
class TPatch : public TGraphicControl {
public:
  explicit TPatch(TComponent* owner, TColor fill = clBlue) : TGraphicControl(owner), fill_(fill) {}

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(fill_);
    Canvas()->FillRect(ClientRect());
  }

private:
  TColor fill_;
};

// Each test starts with no queued input, focus or capture, and a live application.
class ControlFixture : public ::testing::Test {
protected:
  void SetUp() override {
    DiscardQueuedMessages();
    ResetInputState();
    KillAllTimers();
    Application->ResetForTests();
  }
  void TearDown() override {
    DiscardQueuedMessages();
    Application->ResetForTests();
  }

  template <class T, class... Args>
  T* Add(TWinControl* parent, int left, int top, int width, int height, Args&&... args) {
    auto* c = new T(parent, std::forward<Args>(args)...);
    c->SetBounds(left, top, width, height);
    c->SetParent(parent);
    return c;
  }

  InputSimulator sim;
};

}  // namespace controltest
