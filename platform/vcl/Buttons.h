// Buttons with a glyph beside the caption. Speed buttons are windowless
// tool-bar buttons, which can stay down and work in groups (one down per
// GroupIndex among the buttons of one parent); they never take the focus.
// Bit buttons are push buttons with the same glyph and layout: windows that
// take the focus, so the keyboard reaches them.
#pragma once

#include <memory>

#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
  VCL_DECLARE_CLASS(TSpeedButton, TGraphicControl)

public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  // Buttons with the same positive GroupIndex and parent form a group; a
  // GroupIndex of 0 makes a plain button that never stays down.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  // A grouped button may be raised by clicking it again.
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  // Flat buttons show their edge only while the pointer is over them.
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* glyph);
  // How many images side by side the glyph holds (up, disabled, down, exclusive).
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  TButtonState State() const { return state_; }
  bool MouseInControl() const { return mouseInControl_; }

  void Click() override;
  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  // Raises the other buttons of the group.
  void UpdateExclusive();
  void SetState(TButtonState state);

  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  std::unique_ptr<TBitmap> glyph_;
  int numGlyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
  int spacing_ = 4;
  int margin_ = -1;
  TButtonState state_ = bsUp;
  bool dragging_ = false;
  bool mouseInControl_ = false;
};

// A push button with a glyph laid out as a speed button's. It is a Tab stop,
// shows the focus frame, and Space, or Enter while it has the focus, presses
// it. With a positive GroupIndex it stays down after a press, as a grouped
// speed button does, for a toggle the keyboard can reach.
class TBitBtn : public TButton {
  VCL_DECLARE_CLASS(TBitBtn, TButton)

public:
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;

  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* glyph);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  // As a speed button's: one down per GroupIndex among the parent's bit buttons.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);

protected:
  void Paint() override;
  // A press of a grouped button puts it down (or up, when the group allows) before the click.
  void Activate() override;

private:
  void UpdateExclusive();

  std::unique_ptr<TBitmap> glyph_;
  int numGlyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
  int spacing_ = 4;
  int margin_ = -1;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
};
