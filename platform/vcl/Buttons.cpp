/*
 * Implements two buttons that show a picture beside a caption and can stay down as one of a group:
 * one handles the mouse itself, the other builds on TButton. They share the helpers for counting
 * glyph images, walking a group, and drawing the dithered face and the contents. Setters store a
 * value and invalidate, and Paint works out the look from the stored state. In both, SetDown
 * decides whether a change is allowed, and UpdateExclusive then brings the rest of the group in
 * line.
 */
#include "platform/vcl/Buttons.h"

#include <algorithm>

#include "platform/vcl/StdPaint.h"
#include "platform/vcl/StdPublish.h"
#include "platform/win32/Gdi.h"

namespace {

// How a glyph and caption are laid out together.
struct GlyphLook {
  // Borrowed from the button for one paint call; it may be empty but not null.
  TBitmap* glyph;
  // From 1 to 4: the image width is found by dividing by it.
  int numGlyphs;
  TButtonLayout layout;
  // Pixels between glyph and caption, used only when both are present.
  int spacing;
  // Pixels from the left edge, or from the top for the vertical layouts; a negative value centres
  // the contents.
  int margin;
};

// The number of images a glyph holds side by side when it is made of square
// ones (1 to 4); otherwise the count given before.
int GlyphCount(const TBitmap* glyph, int before) {
  // A 64x16 glyph gives 4 images and a 16x16 one gives 1. An 80x16 glyph would give 5, which is
  // out of range, so the earlier count stays, as it does for a null or empty glyph.
  if (glyph && glyph->Height() > 0 && glyph->Width() % glyph->Height() == 0) {
    const int n = glyph->Width() / glyph->Height();
    if (n >= 1 && n <= 4) return n;
  }
  return before;
}

// Gives f every other button of self's kind in self's parent that shares its
// group: speed buttons and bit buttons each keep one down per group.
template <class Button, class F>
void ForOthersInGroup(Button* self, F f) {
  TWinControl* parent = self->Parent();
  // A group index of 0 or less means the button stands alone.
  if (self->GroupIndex() <= 0 || !parent) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<Button*>(parent->Controls(i));
    if (other && other != self && other->GroupIndex() == self->GroupIndex()) f(*other);
  }
}

// Lights every second pixel, shifted by one on odd rows, which makes a checkerboard. The pixels
// between keep what is there, so the face has to be filled first.
void PaintDownDither(TCanvas* canvas, const TRect& face) {
  HDC dc = canvas->RequiredState(0);
  if (!dc) return;
  const COLORREF light = ColorToColorRef(clBtnHighlight);
  for (int y = face.Top; y < face.Bottom; ++y)
    for (int x = face.Left + ((y - face.Top) & 1); x < face.Right; x += 2) SetPixelV(dc, x, y, light);
}

// The glyph's image at index and the caption, centred together in area (or
// from the margin), moved right and down by offset while pressed.
void PaintGlyphAndCaption(TCanvas* canvas, const TRect& area, const AnsiString& caption, const GlyphLook& look,
                          int index, int offset, bool enabled) {
  TBitmap* glyph = look.glyph;
  const int glyphWidth = glyph->Empty() ? 0 : glyph->Width() / look.numGlyphs;
  const int glyphHeight = glyph->Empty() ? 0 : glyph->Height();
  const TSize text = caption.IsEmpty() ? TSize() : MeasureControlText(canvas, caption, 0, DT_SINGLELINE);
  const bool vertical = look.layout == blGlyphTop || look.layout == blGlyphBottom;
  // Without both parts there is no gap, so a lone glyph or caption is centred exactly.
  const int gap = (glyphWidth > 0 && text.cx > 0) ? look.spacing : 0;
  const int totalW = vertical ? std::max(glyphWidth, int(text.cx)) : glyphWidth + gap + text.cx;
  const int totalH = vertical ? glyphHeight + gap + text.cy : std::max(glyphHeight, int(text.cy));
  // With a 100x30 area at the origin, a 16x16 glyph on the left, spacing 4 and 40x13 text, the
  // block is 60x16 and starts at (20, 7). The glyph goes there and the text to (40, 8), centred on
  // the glyph's height.
  int x = area.Left + (area.Width() - totalW) / 2 + offset;
  int y = area.Top + (area.Height() - totalH) / 2 + offset;
  if (look.margin >= 0 && !vertical) x = area.Left + look.margin + offset;
  if (look.margin >= 0 && vertical) y = area.Top + look.margin + offset;
  TPoint glyphAt, textAt;
  switch (look.layout) {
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
    // The one image is copied out so that transparency can be applied to it alone. Its transparent
    // colour comes from the whole glyph, so every image in the strip drops the same colour.
    TBitmap part;
    part.SetSize(glyphWidth, glyphHeight);
    part.Canvas()->CopyRect(TRect(0, 0, glyphWidth, glyphHeight), glyph->Canvas(),
                            TRect(index * glyphWidth, 0, (index + 1) * glyphWidth, glyphHeight));
    // Glyphs are drawn without their background colour (the bottom-left pixel's).
    part.SetTransparentColor(glyph->TransparentColor());
    part.SetTransparent(true);
    canvas->Draw(glyphAt.x, glyphAt.y, &part);
  }
  if (text.cx > 0)
    PaintControlText(canvas, caption, TRect(textAt.x, textAt.y, textAt.x + text.cx, textAt.y + text.cy),
                     DT_SINGLELINE | DT_NOCLIP, enabled);
}

}  // namespace

VCL_DEFINE_CLASS(TSpeedButton)

void TSpeedButton::RegisterProperties(TPropertyRegistrar<TSpeedButton>& r) {
  PublishControlProperties(r, true);
  r.Boolean("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).SetDefault(false);
  r.Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).SetDefault(0);
  // SetDown turns true into false while GroupIndex is 0, so the group has to be set before Down.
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
  // Catches edits made directly to the bitmap, which do not pass through SetGlyph.
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

// The handler captures this, so it is taken off before the members are destroyed.
TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::SetState(TButtonState state) {
  // MouseMove calls this for each move of a drag; without the test every one would repaint.
  if (state_ == state) return;
  state_ = state;
  Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  // A button without a group cannot stay down. The fields are set directly because SetDown refuses
  // to release a button while AllowAllUp is off.
  if (v <= 0 && down_) {
    down_ = false;
    SetState(bsUp);
  }
  // If this button is down, the others in the group it joins come up, and they take over its
  // AllowAllUp in any case.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
  if (groupIndex_ <= 0) v = false;
  if (v == down_) return;
  // A grouped button only comes up by itself when the group allows all up.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  if (v) {
    // During a mouse press the state is bsDown and stays so here; MouseUp changes it to
    // bsExclusive afterwards.
    if (state_ == bsUp) state_ = bsExclusive;
  } else {
    state_ = bsUp;
  }
  Invalidate();
  // Needs down_ already set, as the others are released only when this button is down.
  if (v) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

// Writes the other buttons' fields directly: their SetDown would refuse to release them while
// AllowAllUp is off, and their SetAllowAllUp would call back into this method. AllowAllUp thus
// becomes one setting for the whole group.
void TSpeedButton::UpdateExclusive() {
  ForOthersInGroup(this, [this](TSpeedButton& other) {
    if (down_ && other.down_) {
      other.down_ = false;
      other.state_ = bsUp;
      other.Invalidate();
    }
    other.allowAllUp_ = allowAllUp_;
  });
}

void TSpeedButton::SetFlat(bool v) {
  if (flat_ == v) return;
  flat_ = v;
  Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* glyph) {
  glyph_->Assign(glyph);
  // Replaces the count when the strip is made of square images, so a different NumGlyphs has to be
  // set after the glyph.
  numGlyphs_ = GlyphCount(glyph, numGlyphs_);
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

// Updates the button's own state first, then passes every message on to the base class.
void TSpeedButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_MOUSEENTER:
      mouseInControl_ = true;
      // Only a flat, enabled button looks different under the pointer, so others need no repaint.
      if (flat_ && Enabled()) Invalidate();
      break;
    case CM_MOUSELEAVE:
      mouseInControl_ = false;
      if (flat_ && Enabled()) Invalidate();
      break;
    case CM_ENABLEDCHANGED:
      // Disabling ends a press in progress, so the later release gives no click.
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
  // Checked after the inherited call, whose handlers may have disabled the button.
  if (button != mbLeft || !Enabled()) return;
  // A button that is already down keeps its look while pressed.
  if (!down_) SetState(bsDown);
  dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  inherited::MouseMove(shift, x, y);
  if (!dragging_) return;
  const bool inside = ClientRect().Contains(TPoint(x, y));
  // Coming up outside and going down again inside shows whether a release here would count as a
  // click.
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
    // Set from down_ rather than assumed, since SetDown may have refused: the only down button of
    // a group without AllowAllUp stays down when clicked, and Click still runs.
    SetState(down_ ? bsExclusive : bsUp);
  } else {
    SetState(down_ ? bsExclusive : bsUp);
  }
  // Comes last, so a click handler reads the new Down value.
  if (click && Enabled()) Click();
}

void TSpeedButton::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  const bool sunken = state_ == bsDown || state_ == bsExclusive;
  PaintSolid(canvas, client, Color());
  TRect face = client;
  if (!flat_) {
    // A flat button has an edge only while sunken or under the pointer.
    face = PaintEdge(canvas, client, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  } else if (sunken) {
    face = PaintEdge(canvas, client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  } else if (mouseInControl_ && Enabled()) {
    face = PaintEdge(canvas, client, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  }
  // A button that stays down shows a dithered face, as classic tool bars do.
  if (state_ == bsExclusive && !(flat_ && mouseInControl_)) PaintDownDither(canvas, face);

  canvas->SetFont(Font());
  // Image 0 is normal, 1 disabled, 2 pressed and 3 staying down. A strip too short for the wanted
  // image falls back to 0.
  int index = 0;
  if (!Enabled() && numGlyphs_ > 1) index = 1;
  else if (state_ == bsDown && numGlyphs_ > 2) index = 2;
  else if (state_ == bsExclusive && numGlyphs_ > 3) index = 3;
  // Laid out in client rather than face, so the contents do not shift when a flat button's edge
  // comes and goes.
  PaintGlyphAndCaption(canvas, client, Caption(), {glyph_.get(), numGlyphs_, layout_, spacing_, margin_}, index,
                       sunken ? 1 : 0, Enabled());
}

// ---- TBitBtn ----

VCL_DEFINE_CLASS(TBitBtn)

void TBitBtn::RegisterProperties(TPropertyRegistrar<TBitBtn>& r) {
  r.Boolean("AllowAllUp", &TBitBtn::AllowAllUp, &TBitBtn::SetAllowAllUp).SetDefault(false);
  r.Integer("GroupIndex", &TBitBtn::GroupIndex, &TBitBtn::SetGroupIndex).SetDefault(0);
  r.Boolean("Down", &TBitBtn::Down, &TBitBtn::SetDown).SetDefault(false);
  r.Object("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
  r.Enumeration("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout,
                {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"})
      .SetDefault(blGlyphLeft);
  r.Integer("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).SetDefault(-1);
  r.Integer("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).SetDefault(1);
  r.Integer("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).SetDefault(4);
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TBitBtn::~TBitBtn() { glyph_->OnChange = nullptr; }

void TBitBtn::SetGlyph(TBitmap* glyph) {
  glyph_->Assign(glyph);
  numGlyphs_ = GlyphCount(glyph, numGlyphs_);
  Invalidate();
}

void TBitBtn::SetNumGlyphs(int v) {
  numGlyphs_ = std::clamp(v, 1, 4);
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout v) {
  layout_ = v;
  Invalidate();
}

void TBitBtn::SetSpacing(int v) {
  spacing_ = v;
  Invalidate();
}

void TBitBtn::SetMargin(int v) {
  margin_ = v;
  Invalidate();
}

void TBitBtn::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  // Released directly, since SetDown would refuse it while AllowAllUp is off.
  if (v <= 0 && down_) {
    down_ = false;
    Invalidate();
  }
  UpdateExclusive();
}

void TBitBtn::SetDown(bool v) {
  if (groupIndex_ <= 0) v = false;
  if (v == down_) return;
  // A grouped button only comes up by itself when the group allows all up.
  if (down_ && !allowAllUp_) return;
  down_ = v;
  Invalidate();
  if (v) UpdateExclusive();
}

void TBitBtn::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

// Sets the fields directly, past the refusal in SetDown and without calling back here from
// SetAllowAllUp.
void TBitBtn::UpdateExclusive() {
  ForOthersInGroup(this, [this](TBitBtn& other) {
    if (down_ && other.down_) {
      other.down_ = false;
      other.Invalidate();
    }
    other.allowAllUp_ = allowAllUp_;
  });
}

void TBitBtn::Activate() {
  // Toggled before the base class acts, so whatever it triggers sees the new Down. A toggle that
  // SetDown refuses does not stop the activation.
  if (groupIndex_ > 0) SetDown(!down_);
  TButton::Activate();
}

void TBitBtn::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  const bool pressed = Pressed();
  TRect face;
  // While pressed, a down button is drawn with the ordinary pressed face instead of the dithered
  // one.
  if (down_ && !pressed) {
    face = PaintEdge(canvas, client, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The fill has to come before the dither, which leaves every second pixel untouched.
    PaintSolid(canvas, face, Color());
    PaintDownDither(canvas, face);
  } else {
    face = PaintButtonFace(canvas, client, pressed, Default() || Focused());
  }
  canvas->SetFont(Font());
  int index = 0;
  // Disabled wins over pressed, and pressed over down; a missing image falls back to 0.
  if (!Enabled() && numGlyphs_ > 1) index = 1;
  else if (pressed && numGlyphs_ > 2) index = 2;
  else if (down_ && numGlyphs_ > 3) index = 3;
  PaintGlyphAndCaption(canvas, face, Caption(), {glyph_.get(), numGlyphs_, layout_, spacing_, margin_}, index,
                       pressed || down_ ? 1 : 0, Enabled());
  // Drawn last, two pixels inside the face, so the contents do not cover it.
  if (Focused()) canvas->DrawFocusRect(TRect(face.Left + 2, face.Top + 2, face.Right - 2, face.Bottom - 2));
}
