// The published properties the standard controls share (as each VCL control
// class publishes them itself): form translation finds captions through
// them, and component streaming writes them.
#pragma once

#include "platform/vcl/Controls.h"

// C must offer each getter and setter named here, since the registrar takes their member pointers;
// events are registered by name alone.
template <class C>
void PublishControlProperties(TPropertyRegistrar<C>& r, bool caption) {
  // Streams hold the alignment by these names, so changing one would break forms already stored
  // with it.
  r.Enumeration("Align", &C::Align, &C::SetAlign,
                {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
  if (caption) r.String("Caption", &C::Caption, &C::SetCaption);
  r.Integer("Color", &C::Color, &C::SetColor);
  // The writer leaves out a value equal to its default, so Enabled reaches the stream only when it
  // is false.
  r.Boolean("Enabled", &C::Enabled, &C::SetEnabled).SetDefault(true);
  r.Object("Font", &C::Font, &C::SetFont);
  // The writer looks for a Boolean named Parent plus the property's name: while ParentColor is
  // true, Color is not stored, and ParentFont does the same for Font.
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

// Adds focus and keyboard members to the common set, so C needs the accessors of both.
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

// What a host control built on a panel publishes of its ancestors beyond
// what the panel does.
template <class C>
void PublishHostControlProperties(TPropertyRegistrar<C>& r) {
  // The default is given as the set's bits in an integer, the form in which the writer and reader
  // also handle a set.
  r.Set("Anchors", &C::Anchors, &C::SetAnchors).SetDefault(int64_t(TAnchors{akLeft, akTop}.ToInt()));
  r.Enumeration("BiDiMode", &C::BiDiMode, &C::SetBiDiMode,
                {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"})
      .SetDefault(bdLeftToRight);
  r.Integer("DragCursor", &C::DragCursor, &C::SetDragCursor).SetDefault(crDrag);
  r.Enumeration("DragKind", &C::DragKind, &C::SetDragKind, {"dkDrag", "dkDock"}).SetDefault(dkDrag);
  r.Enumeration("DragMode", &C::DragMode, &C::SetDragMode, {"dmManual", "dmAutomatic"}).SetDefault(dmManual);
  r.Boolean("DoubleBuffered", &C::DoubleBuffered, &C::SetDoubleBuffered).SetDefault(false);
  r.Integer("HelpContext", &C::HelpContext, &C::SetHelpContext).SetDefault(0);
  r.Boolean("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint).SetDefault(true);
  for (const char* event : {"OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag"}) r.Event(event);
}
