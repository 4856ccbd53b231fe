#include "platform/vcl/Forms.h"

VCL_DEFINE_CLASS_NO_PROPERTIES(TCustomForm)

VCL_DEFINE_CLASS(TForm)

void TForm::RegisterProperties(TPropertyRegistrar<TForm>& r) {
  r.String("Caption", &TForm::Caption, &TForm::SetCaption);
}
