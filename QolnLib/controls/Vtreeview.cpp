/*
 * Answers double clicks of the left, right and middle buttons and the mouse leaving through the
 * tree's events, and passes other messages to the inherited dispatcher.
 */
#include "QolnLib/controls/Vtreeview.h"

#include "QolnLib/controls/Vclutil.h"
#include "platform/vcl/Palette.h"

VCL_DEFINE_CLASS(TVTreeView)

void TVTreeView::RegisterProperties(TPropertyRegistrar<TVTreeView>& r) {
  r.Event("OnMouseLeave");
  // Keep this equal to the initial value of expandOnDblClick_, which a new tree starts with.
  r.Boolean("ExpandOnDblClick", &TVTreeView::ExpandOnDblClick, &TVTreeView::SetExpandOnDblClick).SetDefault(true);
}

namespace Vtreeview {
void Register() { RegisterComponents("Qoln", {TVTreeView::StaticClass()}); }
}  // namespace Vtreeview

TVTreeView::TVTreeView(TComponent* owner) : TTreeView(owner) {
  // With a null owner or one that is not a windowed control the cast gives null, and no parent is
  // set here.
  if (auto* parent = dynamic_cast<TWinControl*>(owner)) SetParent(parent);
}

TVTreeView::~TVTreeView() = default;

void TVTreeView::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      return WMMouseDblClick(message);
    case CM_MOUSELEAVE:
      return RaiseMouseLeave(OnMouseLeave, this, message);
    default:
      TTreeView::Dispatch(message);
  }
}

// The tree's own handling would open or close the node: it never sees the message.
void TVTreeView::WMMouseDblClick(TMessage& message) {
  if (expandOnDblClick_) message.Result = 1;
  // The handler gets only the sender, so it cannot tell which button was clicked.
  if (OnDblClick) OnDblClick(this);
}

