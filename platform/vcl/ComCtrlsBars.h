// Progress bars and status bars.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/StdCtrls.h"

enum TProgressBarOrientation { pbHorizontal, pbVertical };

// A sunken bar filled from Min towards Max in the highlight colour: in
// blocks, or as one band when Smooth. Position stays within Min..Max.
class TProgressBar : public TCustomControl {
  VCL_DECLARE_CLASS(TProgressBar, TCustomControl)

public:
  explicit TProgressBar(TComponent* owner);

  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  int Position() const { return position_; }
  void SetPosition(int v);
  int Step() const { return step_; }
  void SetStep(int v) { step_ = v; }
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool v);
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation v);
  void StepIt() { SetPosition(position_ + step_); }
  void StepBy(int delta) { SetPosition(position_ + delta); }
  // The filled part of the client area.
  TRect BarRect() const;

protected:
  void Paint() override;

private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
  bool smooth_ = false;
  TProgressBarOrientation orientation_ = pbHorizontal;
};

class TStatusBar;
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TPersistent {
  VCL_DECLARE_CLASS(TStatusPanel, TPersistent)

public:
  explicit TStatusPanel(TStatusBar* bar) : bar_(bar) {}
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel v);
  int Index() const;

private:
  void Changed();
  TStatusBar* bar_;
  AnsiString text_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusPanels : public TPersistent {
  VCL_DECLARE_CLASS(TStatusPanels, TPersistent)

public:
  explicit TStatusPanels(TStatusBar* bar) : bar_(bar) {}
  int Count() const { return int(items_.size()); }
  // Throws EListError outside 0..Count()-1.
  TStatusPanel* Items(int index) const;
  TStatusPanel* Add();
  void Delete(int index);
  void Clear();

private:
  TStatusBar* bar_;
  std::vector<std::unique_ptr<TStatusPanel>> items_;
};

// The bar at the bottom of a window: its panels side by side (the last one
// takes the rest of the width), or one SimpleText when SimplePanel is set.
class TStatusBar : public TCustomControl {
  VCL_DECLARE_CLASS(TStatusBar, TCustomControl)

public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;

  TStatusPanels* Panels() const { return panels_.get(); }
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  const AnsiString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const AnsiString& v);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v);
  // The rectangle of a panel in client coordinates (empty outside the panels).
  TRect PanelRect(int index) const;

  void Dispatch(TMessage& message) override;

protected:
  friend class TStatusPanel;
  friend class TStatusPanels;
  void PanelsChanged() { Invalidate(); }
  void Paint() override;

private:
  std::unique_ptr<TStatusPanels> panels_;
  bool simplePanel_ = false;
  AnsiString simpleText_;
  bool sizeGrip_ = true;
};
