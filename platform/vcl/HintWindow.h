// THintWindow: the small pop-up that shows a hint text near a control. It is
// a top-level window of its own that never takes the focus or activates, so
// showing it leaves keyboard and mouse input where they were. Hidden (Hide),
// it keeps its window and shows again with the next ActivateHint; the
// application's hints use it so.
#pragma once

#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class THintWindow : public TCustomControl {
  VCL_DECLARE_CLASS(THintWindow, TCustomControl)

public:
  explicit THintWindow(TComponent* owner);
  ~THintWindow() override;

  // The background colour; the text takes Font's colour.
  TBrush* Brush() const { return brush_.get(); }

  // The window a text needs, at (0, 0): the text wrapped at words to at most
  // maxWidth pixels, with the frame and margins around it. data is not used.
  virtual TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data);
  // Shows the text in rect (screen coordinates), above every other window.
  virtual void ActivateHint(const TRect& rect, const AnsiString& hint);
  // Hides the window and lets its handle go.
  void ReleaseHandle();

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void EraseBackground(HDC dc) override;
  void Paint() override;

private:
  std::unique_ptr<TBrush> brush_;
};
