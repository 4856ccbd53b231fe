// The scroll-bar control: arrows, track and thumb painted in the classic
// look; clicks, thumb drags and keys become OnScroll requests, and every
// change of Position fires OnChange.
#pragma once

#include <functional>

#include "platform/vcl/StdCtrls.h"

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TCustomControl {
  VCL_DECLARE_CLASS(TScrollBar, TCustomControl)

public:
  explicit TScrollBar(TComponent* owner);

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind v);
  int Min() const { return min_; }
  void SetMin(int v) { SetParams(position_, v, max_); }
  int Max() const { return max_; }
  void SetMax(int v) { SetParams(position_, min_, v); }
  int Position() const { return position_; }
  void SetPosition(int v) { SetParams(v, min_, max_); }
  // 0: the thumb has its normal size; otherwise the share of the range shown.
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v);
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int v) { smallChange_ = v; }
  int LargeChange() const { return largeChange_; }
  void SetLargeChange(int v) { largeChange_ = v; }
  // Throws EInvalidOperation when max is below min or below the page size;
  // the position is brought into the range.
  void SetParams(int position, int min, int max);

  // The parts, in client coordinates.
  TRect FirstArrowRect() const;
  TRect SecondArrowRect() const;
  TRect ThumbRect() const;

  void Dispatch(TMessage& message) override;

protected:
  virtual void Change();
  // Asks OnScroll (which may change pos), then moves to pos.
  virtual void Scroll(TScrollCode code, int& pos);
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;

private:
  bool Vertical() const { return kind_ == sbVertical; }
  int Thickness() const;
  int ArrowLength() const;
  // The track between the arrows along the bar: start and length.
  void Track(int& start, int& length) const;
  int ThumbLength() const;
  int MaxPosition() const;
  void Request(TScrollCode code, int pos);

  TScrollBarKind kind_ = sbHorizontal;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int pageSize_ = 0;
  int smallChange_ = 1;
  int largeChange_ = 1;
  enum class Part { None, FirstArrow, SecondArrow, PageBefore, PageAfter, Thumb };
  Part pressed_ = Part::None;
  int dragOffset_ = 0;  // from the thumb's start to the pointer
};
