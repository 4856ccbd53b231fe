// The screen: its size, the forms that exist, the active form and control,
// and the cursor shapes (the screen cursor overrides every control's).
#pragma once

#include <map>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

class TCustomForm;
class TForm;

class TScreen : public TComponent {
  VCL_DECLARE_CLASS(TScreen, TComponent)

public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  int Width() const;
  int Height() const;
  int PixelsPerInch() const { return 96; }
  TRect WorkAreaRect() const { return TRect(0, 0, Width(), Height()); }
  int DesktopWidth() const { return Width(); }
  int DesktopHeight() const { return Height(); }

  // crDefault lets each control's cursor show.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  // The shape of a cursor number: the standard shapes for the negative ones,
  // the registered ones for positive numbers, the arrow for anything unknown.
  HCURSOR Cursors(int index) const;
  void SetCursors(int index, HCURSOR cursor);

  int FormCount() const;
  // Throws EListError outside 0..FormCount()-1.
  TForm* Forms(int index) const;
  int CustomFormCount() const { return int(customForms_.size()); }
  TCustomForm* CustomForms(int index) const;
  TCustomForm* ActiveCustomForm() const { return activeForm_; }
  TForm* ActiveForm() const;
  TWinControl* ActiveControl() const;

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void SetActiveForm(TCustomForm* form);
  void ActiveControlChanged();

  TCursor cursor_ = crDefault;
  std::map<int, HCURSOR> cursors_;
  std::vector<TCustomForm*> customForms_;
  TCustomForm* activeForm_ = nullptr;
};

extern TScreen* Screen;
