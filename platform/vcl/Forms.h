// Forms. For now a form is a component with a caption; the control layer
// puts its window classes between TComponent and TCustomForm.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Classes.h"

class TCustomForm : public TComponent {
  VCL_DECLARE_CLASS(TCustomForm, TComponent)

public:
  explicit TCustomForm(TComponent* owner) : TComponent(owner) {}

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& caption) { caption_ = caption; }

private:
  AnsiString caption_;
};

// The application's forms derive from TForm; "is a form" means IsA<TForm>.
class TForm : public TCustomForm {
  VCL_DECLARE_CLASS(TForm, TCustomForm)

public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};
