// More standard controls: panels with bevels, radio groups, images,
// splitters, and the timer component, which ticks through the window
// system's timers (and so on its injectable clock).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Timers.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TPanelBevel = TBevelCut;
constexpr int kMaxBevelWidth = 64;

// A container with an outer and an inner bevel, a border between them and a
// caption drawn in the middle (aligned by Alignment).
class TCustomPanel : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomPanel, TCustomControl)

public:
  explicit TCustomPanel(TComponent* owner);

  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel v);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel v);
  // 1..64 pixels per bevel.
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  // bsSingle adds a sunken window edge around everything.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool v) { fullRepaint_ = v; }

  void AdjustClientRect(TRect& rect) const override;
  void Dispatch(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  // The rectangle inside both bevels and the border.
  TRect InnerRect() const;

private:
  void BordersChanged();

  TPanelBevel bevelInner_ = bvNone;
  TPanelBevel bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  TAlignment alignment_ = taCenter;
  bool fullRepaint_ = true;
};

class TPanel : public TCustomPanel {
  VCL_DECLARE_CLASS(TPanel, TCustomPanel)

public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TCustomRadioGroup;

// The group's items: a change rebuilds the buttons.
class TRadioGroupStrings : public TStringList {
public:
  explicit TRadioGroupStrings(TCustomRadioGroup* group) : group_(group) {}

protected:
  void Changed() override;

private:
  TCustomRadioGroup* group_;
};

// A group box of radio buttons, one per item, laid out in Columns. A new
// ItemIndex (set by code or by clicking a button) fires OnClick, as in the VCL.
class TCustomRadioGroup : public TCustomGroupBox {
  VCL_DECLARE_CLASS(TCustomRadioGroup, TCustomGroupBox)

public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* items);
  // -1 for none; values outside the items select nothing.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  // 1..16.
  int Columns() const { return columns_; }
  void SetColumns(int v);
  // The button of an item (nullptr outside the items).
  TRadioButton* Buttons(int index) const;

  void Dispatch(TMessage& message) override;

protected:
  friend class TRadioGroupStrings;
  void ItemsChanged();
  void ArrangeButtons();
  void BoundsChanged() override;

private:
  void ButtonClicked(TRadioButton* button);

  std::unique_ptr<TRadioGroupStrings> items_;
  std::vector<TRadioButton*> buttons_;  // children; freed here or with the group
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  VCL_DECLARE_CLASS(TRadioGroup, TCustomRadioGroup)

public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// Shows a picture: at the top-left, centred, or stretched (Proportional
// keeps its shape). Canvas draws on the picture's bitmap, made the size of
// the control when the picture is empty.
class TImage : public TGraphicControl {
  VCL_DECLARE_CLASS(TImage, TGraphicControl)

public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* picture) { picture_->Assign(picture); }
  // Throws EInvalidOperation when the picture holds something other than a bitmap.
  TCanvas* Canvas();
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  void SetAutoSize(bool v) override;
  TNotifyEvent OnProgress;

  // Where the picture is drawn, in client coordinates.
  TRect DestRect() const;

protected:
  void Paint() override;
  void AdjustSize() override;

private:
  void PictureChanged();

  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar between aligned controls; dragging it resizes the control it follows
// (the one aligned to the same side just before it), keeping MinSize for
// that control and for the parent's remaining space.
class TSplitter : public TGraphicControl {
  VCL_DECLARE_CLASS(TSplitter, TGraphicControl)

public:
  explicit TSplitter(TComponent* owner);

  int MinSize() const { return minSize_; }
  void SetMinSize(int v) { minSize_ = v < 1 ? 1 : v; }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool v);
  TResizeStyle ResizeStyle() const { return resizeStyle_; }
  void SetResizeStyle(TResizeStyle v) { resizeStyle_ = v; }
  TCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved;

  // The control the splitter resizes now (nullptr when none adjoins it).
  TControl* FindResizeControl() const;
  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  bool Horizontal() const { return Align() == alTop || Align() == alBottom; }

  int minSize_ = 30;
  bool beveled_ = false;
  TResizeStyle resizeStyle_ = rsPattern;
  TControl* control_ = nullptr;  // being resized
  TPoint downPos_;               // in the parent's client coordinates
  int startSize_ = 0;
};

// Fires OnTimer every Interval milliseconds while Enabled. The ticks come
// from the message loop (WM_TIMER of a thread timer), so tests move an
// injected clock and pump messages.
class TTimer : public TComponent {
  VCL_DECLARE_CLASS(TTimer, TComponent)

public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  // 0 stops the timer.
  void SetInterval(uint32_t interval);
  TNotifyEvent OnTimer;

protected:
  virtual void Timer();

private:
  static LRESULT TimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
  void Update();
  void Stop();

  bool enabled_ = true;
  uint32_t interval_ = 1000;
  UINT_PTR id_ = 0;
};
