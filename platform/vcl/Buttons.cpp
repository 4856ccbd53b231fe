#include "platform/vcl/Buttons.h"

#include <algorithm>

#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Gdi.h"

VCL_DEFINE_CLASS(TSpeedButton)

void TSpeedButton::RegisterProperties(TPropertyRegistrar<TSpeedButton>& r) {
  PublishControlProperties(r, true);
  r.Boolean("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).SetDefault(false);
  r.Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).SetDefault(0);
  r.Boolean("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).SetDefault(false);
  r.Boolean("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).SetDefault(false);
  r.Object("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  r.Enumeration("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout,
                {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"})
      .SetDefault(blGlyphLeft);
  r.Integer("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).SetDefault(-1);
  r.Integer("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).SetDefault(1);
  r.Integer("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).SetDefault(4);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
  // Clicks come from the button's own release handling.
  controlStyle_ >> csClickEvents;
  controlStyle_ >> csDoubleClicks;
  SetBounds(0, 0, 23, 22);
  SetParentColor(false);
  color_ = clBtnFace;
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::SetState(TButtonState state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  if (v <= 0 && down_) {
    down_ = false;
    SetState(bsUp);
  }
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
  if (groupIndex_ <= 0) v = false;
  if (v == down_) return;
  // A grouped button only comes up by itself when the group allows all up.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  if (v) {
    if (state_ == bsUp) state_ = bsExclusive;
  } else {
    state_ = bsUp;
  }
  Invalidate();
  if (v) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

void TSpeedButton::UpdateExclusive() {
  TWinControl* parent = Parent();
  if (groupIndex_ <= 0 || !parent) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
    if (!other || other == this || other->groupIndex_ != groupIndex_) continue;
    if (down_ && other->down_) {
      other->down_ = false;
      other->state_ = bsUp;
      other->Invalidate();
    }
    other->allowAllUp_ = allowAllUp_;
  }
}

void TSpeedButton::SetFlat(bool v) {
  if (flat_ == v) return;
  flat_ = v;
  Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* glyph) {
  glyph_->Assign(glyph);
  if (glyph && glyph->Height() > 0 && glyph->Width() % glyph->Height() == 0) {
    const int n = glyph->Width() / glyph->Height();
    if (n >= 1 && n <= 4) numGlyphs_ = n;
  }
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
  v = std::clamp(v, 1, 4);
  if (numGlyphs_ == v) return;
  numGlyphs_ = v;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
  if (spacing_ == v) return;
  spacing_ = v;
  Invalidate();
}

void TSpeedButton::SetMargin(int v) {
  if (margin_ == v) return;
  margin_ = v;
  Invalidate();
}

void TSpeedButton::Click() { inherited::Click(); }

void TSpeedButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER:
      mouseInControl_ = true;
      if (flat_ && Enabled()) Invalidate();
      break;
    case CM_MOUSELEAVE:
      mouseInControl_ = false;
      if (flat_ && Enabled()) Invalidate();
      break;
    case CM_ENABLEDCHANGED:
      if (!Enabled()) {
        dragging_ = false;
        state_ = down_ ? bsExclusive : bsUp;
      }
      Invalidate();
      break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  inherited::Dispatch(message);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  if (!down_) SetState(bsDown);
  dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  inherited::MouseMove(shift, x, y);
  if (!dragging_) return;
  const bool inside = ClientRect().Contains(TPoint(x, y));
  SetState(down_ ? bsExclusive : (inside ? bsDown : bsUp));
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseUp(button, shift, x, y);
  if (!dragging_ || button != mbLeft) return;
  dragging_ = false;
  const bool click = ClientRect().Contains(TPoint(x, y));
  if (groupIndex_ <= 0) {
    SetState(bsUp);
  } else if (click) {
    SetDown(!down_);
    SetState(down_ ? bsExclusive : bsUp);
  } else {
    SetState(down_ ? bsExclusive : bsUp);
  }
  if (click && Enabled()) Click();
}

void TSpeedButton::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  const bool sunken = state_ == bsDown || state_ == bsExclusive;
  PaintSolid(canvas, client, Color());
  TRect face = client;
  if (!flat_) {
    face = PaintEdge(canvas, client, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  } else if (sunken) {
    face = PaintEdge(canvas, client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  } else if (mouseInControl_ && Enabled()) {
    face = PaintEdge(canvas, client, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  }
  // A button that stays down shows a dithered face, as classic tool bars do.
  if (state_ == bsExclusive && !(flat_ && mouseInControl_)) {
    if (HDC dc = canvas->RequiredState(0)) {
      const COLORREF light = ColorToColorRef(clBtnHighlight);
      for (int y = face.Top; y < face.Bottom; ++y)
        for (int x = face.Left + ((y - face.Top) & 1); x < face.Right; x += 2) SetPixelV(dc, x, y, light);
    }
  }

  // Glyph and caption, centred together, one pixel down and right while pressed.
  canvas->SetFont(Font());
  const int offset = sunken ? 1 : 0;
  const int glyphWidth = glyph_->Empty() ? 0 : glyph_->Width() / numGlyphs_;
  const int glyphHeight = glyph_->Empty() ? 0 : glyph_->Height();
  const TSize text = Caption().IsEmpty() ? TSize() : MeasureControlText(canvas, Caption(), 0, DT_SINGLELINE);
  const bool vertical = layout_ == blGlyphTop || layout_ == blGlyphBottom;
  const int gap = (glyphWidth > 0 && text.cx > 0) ? spacing_ : 0;
  const int totalW = vertical ? std::max(glyphWidth, int(text.cx)) : glyphWidth + gap + text.cx;
  const int totalH = vertical ? glyphHeight + gap + text.cy : std::max(glyphHeight, int(text.cy));
  int x = client.Left + (client.Width() - totalW) / 2 + offset;
  int y = client.Top + (client.Height() - totalH) / 2 + offset;
  if (margin_ >= 0 && !vertical) x = client.Left + margin_ + offset;
  if (margin_ >= 0 && vertical) y = client.Top + margin_ + offset;
  TPoint glyphAt, textAt;
  switch (layout_) {
    case blGlyphLeft:
      glyphAt = TPoint(x, y + (totalH - glyphHeight) / 2);
      textAt = TPoint(x + glyphWidth + gap, y + (totalH - text.cy) / 2);
      break;
    case blGlyphRight:
      textAt = TPoint(x, y + (totalH - text.cy) / 2);
      glyphAt = TPoint(x + text.cx + gap, y + (totalH - glyphHeight) / 2);
      break;
    case blGlyphTop:
      glyphAt = TPoint(x + (totalW - glyphWidth) / 2, y);
      textAt = TPoint(x + (totalW - text.cx) / 2, y + glyphHeight + gap);
      break;
    case blGlyphBottom:
      textAt = TPoint(x + (totalW - text.cx) / 2, y);
      glyphAt = TPoint(x + (totalW - glyphWidth) / 2, y + text.cy + gap);
      break;
  }
  if (glyphWidth > 0) {
    int index = 0;
    if (!Enabled() && numGlyphs_ > 1) index = 1;
    else if (state_ == bsDown && numGlyphs_ > 2) index = 2;
    else if (state_ == bsExclusive && numGlyphs_ > 3) index = 3;
    TBitmap part;
    part.SetSize(glyphWidth, glyphHeight);
    part.Canvas()->CopyRect(TRect(0, 0, glyphWidth, glyphHeight), glyph_->Canvas(),
                            TRect(index * glyphWidth, 0, (index + 1) * glyphWidth, glyphHeight));
    // Glyphs are drawn without their background colour (the bottom-left pixel's).
    part.SetTransparentColor(glyph_->TransparentColor());
    part.SetTransparent(true);
    canvas->Draw(glyphAt.x, glyphAt.y, &part);
  }
  if (text.cx > 0)
    PaintControlText(canvas, Caption(), TRect(textAt.x, textAt.y, textAt.x + text.cx, textAt.y + text.cy),
                     DT_SINGLELINE | DT_NOCLIP, Enabled());
}
