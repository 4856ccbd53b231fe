// The published properties the standard controls share (as each VCL control
// class publishes them itself): form translation finds captions through
// them, and component streaming writes them.
#pragma once

#include "platform/vcl/Controls.h"

template <class C>
void PublishControlProperties(TPropertyRegistrar<C>& r, bool caption) {
  r.Enumeration("Align", &C::Align, &C::SetAlign,
                {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
  if (caption) r.String("Caption", &C::Caption, &C::SetCaption);
  r.Integer("Color", &C::Color, &C::SetColor);
  r.Boolean("Enabled", &C::Enabled, &C::SetEnabled).SetDefault(true);
  r.Object("Font", &C::Font, &C::SetFont);
  r.Boolean("ParentColor", &C::ParentColor, &C::SetParentColor);
  r.Boolean("ParentFont", &C::ParentFont, &C::SetParentFont).SetDefault(true);
  r.Boolean("ShowHint", &C::ShowHint, &C::SetShowHint);
  r.Boolean("Visible", &C::Visible, &C::SetVisible).SetDefault(true);
  r.Event("OnClick");
  r.Event("OnDblClick");
  r.Event("OnMouseDown");
  r.Event("OnMouseMove");
  r.Event("OnMouseUp");
}

template <class C>
void PublishWinControlProperties(TPropertyRegistrar<C>& r, bool caption) {
  PublishControlProperties(r, caption);
  r.Integer("TabOrder", &C::TabOrder, &C::SetTabOrder);
  r.Boolean("TabStop", &C::TabStop, &C::SetTabStop);
  r.Event("OnEnter");
  r.Event("OnExit");
  r.Event("OnKeyDown");
  r.Event("OnKeyPress");
  r.Event("OnKeyUp");
}
