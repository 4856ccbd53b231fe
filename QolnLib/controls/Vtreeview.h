// TVTreeView: the tree view whose double click only raises OnDblClick (the
// node under the pointer keeps its expansion), and which reports the mouse
// leaving it through OnMouseLeave.
#pragma once

#include "platform/vcl/ComCtrls.h"

class TVTreeView : public TTreeView {
  VCL_DECLARE_CLASS(TVTreeView, TTreeView)

public:
  explicit TVTreeView(TComponent* owner);
  ~TVTreeView() override;

  TMouseMoveEvent OnMouseLeave;
  // Set: a double click answers the message with 1.
  bool ExpandOnDblClick() const { return expandOnDblClick_; }
  void SetExpandOnDblClick(bool v) { expandOnDblClick_ = v; }

  void Dispatch(TMessage& message) override;

private:
  void WMMouseDblClick(TMessage& message);

  bool expandOnDblClick_ = true;
};

namespace Vtreeview {
// Puts TVTreeView on the palette page "Qoln".
void Register();
}  // namespace Vtreeview
