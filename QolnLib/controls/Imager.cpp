/*
 * Renders a picture with its surroundings, outlines and button look, and tracks the mouse for
 * button groups and file drops. Setters and mouse handlers store state and go through Changed,
 * which marks the rendering stale and asks for a repaint. Paint then has DrawImage refresh the
 * back buffer if needed, and ShowImage copies it to the screen; wallpaper mode and direct drawing
 * bypass that buffer. Press, hover, down and two group options share the bits of state_, written
 * mostly through SetStateBit so that unchanged values cost no repaint. A transparent imager inside
 * another one also reads its parent's back buffer, rendering the parent first when that is stale.
 */
#include "QolnLib/controls/Imager.h"

#include <string>

#include "QolnLib/controls/Vclutil.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/DropFiles.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Paint.h"

VCL_DEFINE_CLASS(TImager)

void TImager::RegisterProperties(TPropertyRegistrar<TImager>& r) {
  using I = TImager;
  // The defaults repeat the initial values of the fields. VCL streaming leaves out a property that
  // equals its default, so a change to one has to be made to the other too.
  r.Integer("BkColor", &I::BkColor, &I::SetBkColor).SetDefault(kImagerNoColor);
  r.Integer("BorderColor", &I::BorderColor, &I::SetBorderColor).SetDefault(kImagerNoColor);
  r.Integer("HoverColor", &I::HoverColor, &I::SetHoverColor).SetDefault(kImagerNoColor);
  r.Float("XImagePos", &I::XImagePos, &I::SetXImagePos);
  r.Float("YImagePos", &I::YImagePos, &I::SetYImagePos);
  // The names are listed in the order of the enum's values, here and for BreakLineType; reordering
  // one side alone would change what a name means.
  r.Enumeration("ImagerShowMode", &I::ImagerShowMode, &I::SetImagerShowMode,
                {"tismTile", "tismManualPos", "tismStretch", "tismNone"})
      .SetDefault(tismStretch);
  r.Enumeration("BreakLineType", &I::BreakLineType, &I::SetBreakLineType, {"ibltVert", "ibltHorz", "ibltNone"})
      .SetDefault(ibltNone);
  r.Boolean("VertStretch", &I::VertStretch, &I::SetVertStretch).SetDefault(false);
  r.Boolean("HorzStretch", &I::HorzStretch, &I::SetHorzStretch).SetDefault(false);
  r.Boolean("Transparent", &I::Transparent, &I::SetTransparent).SetDefault(false);
  r.Boolean("WallPaperMode", &I::WallPaperMode, &I::SetWallPaperMode).SetDefault(false);
  r.Boolean("UseBackBuffer", &I::UseBackBuffer, &I::SetUseBackBuffer).SetDefault(true);
  r.Boolean("CreateRenderSaveImage", &I::CreateRenderSaveImage, &I::SetCreateRenderSaveImage).SetDefault(false);
  r.Object("Picture", &I::Picture, &I::SetPicture);
  r.Object("ExternalImage", &I::ExternalImage, &I::SetExternalImage);
  r.Object("ExternalDownImage", &I::ExternalDownImage, &I::SetExternalDownImage);
  r.Boolean("IsButton", &I::IsButton, &I::SetIsButton).SetDefault(false);
  r.Boolean("Down", &I::Down, &I::SetDown).SetDefault(false);
  r.Boolean("AllowAllUp", &I::AllowAllUp, &I::SetAllowAllUp).SetDefault(false);
  r.Boolean("DownAcceptPress", &I::DownAcceptPress, &I::SetDownAcceptPress).SetDefault(false);
  r.Integer("GroupIndex", &I::GroupIndex, &I::SetGroupIndex).SetDefault(0);
  r.Event("OnUpdraw");
  r.Event("OnButtonPress");
  r.Event("OnNotifyAcceptFiles");
  r.Event("OnNotifyAcceptFile");
}

namespace Imager {
void Register() { RegisterComponents("Qoln", {TImager::StaticClass()}); }
}  // namespace Imager

TImager::TImager(TComponent* owner) : TCustomPanel(owner), picture_(std::make_unique<TPicture>()) {
  // Loading or editing the picture in place also triggers a new rendering through this hook.
  picture_->OnChange = [this](TObject* sender) { hIntImageChanged(sender); };
}

TImager::~TImager() = default;

void TImager::Changed() {
  // Invalidate alone would just copy the old back buffer again; the flag is what makes Paint
  // render anew.
  dirty_ = true;
  Invalidate();
}

// Generates setters that ignore an equal value and otherwise store it and request a new rendering.
#define IMAGER_SETTER(name, type, field) \
  void TImager::name(type v) {           \
    if (field == v) return;              \
    field = v;                           \
    Changed();                           \
  }

IMAGER_SETTER(SetBkColor, TColor, bkColor_)
IMAGER_SETTER(SetBorderColor, TColor, borderColor_)
IMAGER_SETTER(SetHoverColor, TColor, hoverColor_)
IMAGER_SETTER(SetXImagePos, float, xImagePos_)
IMAGER_SETTER(SetYImagePos, float, yImagePos_)
IMAGER_SETTER(SetImagerShowMode, TImagerShowMode, showMode_)
IMAGER_SETTER(SetBreakLineType, TImagerBreakLineType, breakLineType_)
IMAGER_SETTER(SetVertStretch, bool, vertStretch_)
IMAGER_SETTER(SetHorzStretch, bool, horzStretch_)
IMAGER_SETTER(SetTransparent, bool, transparent_)
IMAGER_SETTER(SetWallPaperMode, bool, wallPaperMode_)
IMAGER_SETTER(SetIsButton, bool, isButton_)
IMAGER_SETTER(SetCreateRenderSaveImage, bool, createRenderSaveImage_)
#undef IMAGER_SETTER

void TImager::SetExternalImage(TImage* v) {
  if (externalImage_ == v) return;
  // The registration moves with the pointer, so Notification can reset the field when the image is
  // destroyed elsewhere.
  if (externalImage_) externalImage_->RemoveFreeNotification(this);
  externalImage_ = v;
  if (v) v->FreeNotification(this);
  Changed();
}

void TImager::SetExternalDownImage(TImage* v) {
  if (externalDownImage_ == v) return;
  if (externalDownImage_) externalDownImage_->RemoveFreeNotification(this);
  externalDownImage_ = v;
  if (v) v->FreeNotification(this);
  Changed();
}

void TImager::SetDownAcceptPress(bool v) { SetStateBit(kDownAcceptPress, v); }

void TImager::SetPicture(TPicture* picture) {
  if (!picture) {
    picture_.reset();
  } else {
    if (!picture_) {
      picture_ = std::make_unique<TPicture>();
      // A freshly made TPicture has no change hook, so the one from the constructor is set again
      // after null had freed the old picture.
      picture_->OnChange = [this](TObject* sender) { hIntImageChanged(sender); };
    }
    picture_->Assign(picture);
  }
  dirty_ = true;
}

void TImager::SetUseBackBuffer(bool v) {
  if (useBackBuffer_ == v) return;
  useBackBuffer_ = v;
  if (!v) {
    backBuffer_.reset();
    renderSave_.reset();
    // A buffer made later starts without a size, so DrawImage has to size it again.
    sized_ = false;
  }
  Changed();
}

void TImager::hIntImageChanged(TObject*) { Changed(); }

void TImager::SetStateBit(uint8_t bit, bool on) {
  const uint8_t next = on ? uint8_t(state_ | bit) : uint8_t(state_ & ~bit);
  // Mouse moves set the hover bit over and over; stopping here keeps them from causing a rendering
  // each time.
  if (next == state_) return;
  state_ = next;
  Changed();
}

void TImager::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove) {
    if (component == externalImage_) externalImage_ = nullptr;
    if (component == externalDownImage_) externalDownImage_ = nullptr;
  }
  TCustomPanel::Notification(component, operation);
}

void TImager::Resize() {
  // The bitmap is not resized here but at the next DrawImage into the back buffer, so several
  // resizes before a paint cost one reallocation.
  sized_ = false;
  dirty_ = true;
  TCustomPanel::Resize();
}

// ---- painting ----

void TImager::Paint() {
  TCanvas* canvas = Canvas();
  if (!canvas || !canvas->Handle()) return;
  // Wallpaper mode tiles directly onto the canvas and returns, so borders, button edges and the
  // back buffer play no part.
  if (wallPaperMode_) {
    TPicture* picture = externalImage_ ? externalImage_->Picture() : picture_.get();
    if (picture && picture->Graphic()) {
      const int pw = picture->Width(), ph = picture->Height();
      // The inclusive bound covers the cut-off last tile: a width of 250 with tiles of 100 draws
      // columns 0 to 2.
      if (pw > 0 && ph > 0)
        for (int c = 0; c <= Width() / pw; ++c)
          for (int r = 0; r <= Height() / ph; ++r) canvas->Draw(c * pw, r * ph, picture->Graphic());
    } else {
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(bkColor_ == kImagerNoColor ? clWhite : bkColor_);
      canvas->FillRect(ClientRect());
    }
    return;
  }
  if (useBackBuffer_) {
    // A clean buffer is reused, so uncovering the window costs just the copy in ShowImage.
    if (dirty_ || !backBuffer_) DrawImage(nullptr);
    ShowImage(canvas);
  } else {
    DrawImage(canvas);
  }
}

void TImager::ShowImage(TCanvas* canvas) {
  if (!backBuffer_) return;
  // The handler gets the back buffer itself, so what it draws there stays until the next
  // rendering. The second bitmap is the copy made by CreateRenderSave, from which it can restore
  // the background; without that copy the event is not raised.
  if (OnUpdraw && renderSave_) OnUpdraw(this, backBuffer_.get(), renderSave_.get());
  canvas->Draw(0, 0, backBuffer_.get());
}

void TImager::CreateRenderSave() {
  if (!backBuffer_) return;
  if (!renderSave_) renderSave_ = std::make_unique<TBitmap>();
  SetBitmapSize(renderSave_.get(), Width(), Height());
  renderSave_->Canvas()->Draw(0, 0, backBuffer_.get());
}

void TImager::DrawImage(TCanvas* canvas) {
  const int w = Width(), h = Height();
  TCanvas* target = canvas;
  if (!target) {
    if (!backBuffer_) backBuffer_ = std::make_unique<TBitmap>();
    if (!sized_) {
      SetBitmapSize(backBuffer_.get(), w, h);
      sized_ = true;
    }
    target = backBuffer_->Canvas();
  }
  TPicture* picture = picture_.get();
  // The down image comes first while the button is down, then the external image, then the
  // imager's own picture.
  if (Down() && externalDownImage_)
    picture = externalDownImage_->Picture();
  else if (externalImage_)
    picture = externalImage_->Picture();
  // Without a picture the mode becomes tismNone, which is why the cases below can use the pointer
  // unchecked.
  const TImagerShowMode mode = picture ? showMode_ : tismNone;
  const int pw = picture ? picture->Width() : 0, ph = picture ? picture->Height() : 0;
  switch (mode) {
    case tismTile:
      if (pw > 0 && ph > 0)
        for (int c = 0; c <= w / pw; ++c)
          for (int r = 0; r <= h / ph; ++r) target->Draw(c * pw, r * ph, picture->Graphic());
      break;
    case tismStretch:
      if (picture->Graphic()) target->StretchDraw(TRect(0, 0, w, h), picture->Graphic());
      break;
    case tismNone:
      break;
    case tismManualPos:
      DrawManual(target, picture, w, h);
      break;
  }
  if (borderColor_ != kImagerNoColor) {
    target->Pen()->SetColor(borderColor_);
    target->Polyline({TPoint(0, 0), TPoint(w - 1, 0), TPoint(w - 1, h - 1), TPoint(0, h - 1), TPoint(0, 0)});
  }
  if (isButton_) {
    if (Hovered() && hoverColor_ != kImagerNoColor) {
      target->Pen()->SetColor(hoverColor_);
      // The hover outline sits one pixel further in, so the border stays visible around it.
      target->Polyline({TPoint(1, 1), TPoint(w - 2, 1), TPoint(w - 2, h - 2), TPoint(1, h - 2), TPoint(1, 1)});
    }
    if (Down()) {
      // Grey at the top and left with white at the bottom and right makes the button look sunken;
      // these lines cover the border drawn before.
      target->Pen()->SetColor(TColor(0x808080));
      target->Polyline({TPoint(w - 1, 0), TPoint(0, 0), TPoint(0, h - 1)});
      target->Pen()->SetColor(clWhite);
      target->Polyline({TPoint(0, h - 1), TPoint(w - 1, h - 1), TPoint(w - 1, 0)});
    }
  }
  // Drawing straight to a given canvas leaves the back buffer alone, so there is nothing new to
  // copy then.
  if (createRenderSaveImage_ && !canvas) CreateRenderSave();
  // Cleared last, so a Changed raised during the drawing itself does not force another rendering.
  dirty_ = false;
}

void TImager::DrawManual(TCanvas* target, TPicture* picture, int w, int h) {
  const int pw = picture->Width(), ph = picture->Height();
  // The position is a fraction of the control at which the picture's centre lies: width 200,
  // fraction 0.5 and picture width 50 give 100 - 25 = 75.
  int x = int(float(w) * xImagePos_ - float(pw / 2));
  int y = int(float(h) * yImagePos_ - float(ph / 2));
  // A pressed button shifts its picture by two pixels. A button that is merely down does so only
  // when it has no external image.
  if (isButton_ && (Pressed() || (!externalImage_ && Down()))) {
    x += 2;
    y += 2;
  }
  if (transparent_) {
    if (auto* parent = dynamic_cast<TImager*>(Parent())) {
      // The parent's buffer must be current before it is copied. If the parent is itself
      // transparent and placed manually, its own DrawImage goes on to its parent in the same way.
      if (!parent->backBuffer_ || parent->dirty_) parent->DrawImage(nullptr);
      // The source rectangle is this control's place within the parent, so the copied pixels line
      // up with what surrounds it.
      target->CopyRect(TRect(0, 0, w, h), parent->backBuffer_->Canvas(), TRect(Left(), Top(), Left() + w, Top() + h));
    } else if (bkColor_ != kImagerNoColor) {
      target->Brush()->SetStyle(bsSolid);
      target->Brush()->SetColor(bkColor_);
      target->FillRect(TRect(0, 0, w, h));
    }
  }
  TRect r(x, y, x + pw, y + ph);
  TGraphic* graphic = picture->Graphic();
  if (vertStretch_) {
    r = TRect(x, 0, x + pw, ClientHeight());
    target->SetCopyMode(cmMergeCopy);
    if (graphic) target->StretchDraw(r, graphic);
    // The canvas keeps its copy mode, so the plain one is put back for later drawing.
    target->SetCopyMode(cmSrcCopy);
  } else if (horzStretch_) {
    r = TRect(0, y, ClientWidth(), y + ph);
    if (graphic) target->StretchDraw(r, graphic);
  } else if (graphic) {
    if (transparent_) graphic->SetTransparent(true);
    target->Draw(x, y, graphic);
  }
  // Without a background colour the space around the picture stays as it is. With one, the bands
  // below cover it, including pixels copied from the parent.
  if (bkColor_ == kImagerNoColor) return;
  TColor left = bkColor_, right = bkColor_, top = bkColor_, bottom = bkColor_;
  // Pixels can be read from a bitmap only; other graphics, or none, give the background colour.
  auto sample = [&](int px, int py) -> TColor {
    auto* bitmap = dynamic_cast<TBitmap*>(graphic);
    return bitmap ? bitmap->Canvas()->Pixels(px, py) : bkColor_;
  };
  auto fill = [&](TColor colour, const TRect& band) {
    target->Brush()->SetStyle(bsSolid);
    target->Brush()->SetColor(colour);
    target->FillRect(band);
  };
  // The side bands take the full height and continue the colours at the middle of the picture's
  // left and right edges. With the picture from 75 to 125 in a width of 200, they span 0 to 75 and
  // 125 to 200; the bands above and below fill just the picture's width.
  if (breakLineType_ == ibltVert) {
    left = sample(0, ph / 2);
    right = sample(pw - 1, ph / 2);
    if (r.Left > 0) fill(left, TRect(0, 0, r.Left, h));
    if (r.Right < w) fill(right, TRect(r.Right, 0, w, h));
    if (r.Top > 0) fill(bkColor_, TRect(r.Left, 0, r.Right, r.Top));
    if (r.Bottom < h) fill(bkColor_, TRect(r.Left, r.Bottom, r.Right, h));
    return;
  }
  if (breakLineType_ == ibltHorz) {
    top = sample(pw / 2, 0);
    bottom = sample(pw / 2, ph - 1);
  }
  // Here the top and bottom bands take the full width and the sides just the picture's height.
  // Without a break line, all four have the background colour.
  if (r.Left > 0) fill(bkColor_, TRect(0, r.Top, r.Left, r.Bottom));
  if (r.Right < w) fill(bkColor_, TRect(r.Right, r.Top, w, r.Bottom));
  if (r.Top > 0) fill(top, TRect(0, 0, w, r.Top));
  if (r.Bottom < h) fill(bottom, TRect(0, r.Bottom, w, h));
}

// ---- button ----

bool TImager::CheckGroupPushing() {
  if (groupIndex_ < 1) return false;
  TComponent* owner = Owner();
  if (!dynamic_cast<TWinControl*>(owner)) return true;
  bool noneDown = true;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TImager*>(owner->Components(i));
    // A group consists of imagers with the same owner, parent and group index; the same index
    // under another parent is a separate group.
    if (!other || other == this || other->Parent() != Parent() || other->groupIndex_ != groupIndex_) continue;
    // The bit is cleared directly, because SetDown would run the group check again from the other
    // button.
    if (other->Down()) other->SetStateBit(kDown, false);
    if (other->Down()) noneDown = false;
  }
  return noneDown;
}

void TImager::SetDown(bool v) {
  // Buttons outside a group, or with AllowAllUp, can be set either way. In the remaining case,
  // passing false does not raise this button.
  if (AllowAllUp() || groupIndex_ < 1) {
    SetStateBit(kDown, v);
    return;
  }
  if (CheckGroupPushing() && v) SetStateBit(kDown, true);
}

void TImager::SetAllowAllUp(bool v) {
  SetStateBit(kAllowAllUp, v);
  CheckGroupPushing();
}

void TImager::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (isButton_ && button == mbLeft) SetStateBit(kPressed, true);
  TCustomPanel::MouseDown(button, shift, x, y);
}

void TImager::MouseMove(TShiftState shift, int x, int y) {
  if (isButton_) {
    if (ClientRect().Contains(TPoint(x, y))) {
      SetStateBit(kHover, true);
      // Dragging back in with the left button held shows the button pressed again, after MouseLeft
      // had released it outside.
      if (shift.Contains(ssLeft)) SetStateBit(kPressed, true);
    } else {
      MouseLeft();
    }
  }
  TCustomPanel::MouseMove(shift, x, y);
}

void TImager::MouseLeft() {
  if (Hovered()) {
    // The bit is cleared without SetStateBit because the parent's area under the control has to be
    // invalidated as well; Changed follows for the control itself.
    state_ &= uint8_t(~kHover);
    if (Parent() && Parent()->HandleAllocated()) {
      const TRect b = BoundsRect();
      const RECT rc{b.Left, b.Top, b.Right, b.Bottom};
      InvalidateRect(Parent()->Handle(), &rc, FALSE);
    }
    Changed();
  }
  if (isButton_) SetStateBit(kPressed, false);
}

void TImager::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (isButton_) {
    SetStateBit(kPressed, false);
    // A release outside cancels the click: the button comes up, with no change of Down and no
    // event.
    if (ClientRect().Contains(TPoint(x, y))) {
      if (DownAcceptPress()) {
        // A free button toggles with each click, while one in an exclusive group can only go down
        // and comes up when another is chosen.
        if (AllowAllUp() || groupIndex_ < 1)
          SetStateBit(kDown, !Down());
        else if (CheckGroupPushing() && !Down())
          SetStateBit(kDown, true);
      }
      // Raised after the state change, so the handler reads the new Down. It also comes when
      // DownAcceptPress is off and Down stays as it was.
      if (OnButtonPress) OnButtonPress(this);
    }
  }
  if (ComponentState().Contains(csDesigning)) Changed();
  TCustomPanel::MouseUp(button, shift, x, y);
}

// ---- messages ----

void TImager::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      message.Result = 1;
      return;
    case WM_RELOADIMAGES:
      Changed();
      return;
    case CM_MOUSELEAVE:
      MouseLeft();
      return;
    case WM_DROPFILES:
      if (acceptFiles_) {
        AcceptDrop(message);
        return;
      }
      // While drops are not accepted, the message goes on to the base class.
      break;
    default:
      break;
  }
  TCustomPanel::Dispatch(message);
}

// A window made after the request still takes dropped files.
void TImager::CreateWnd() {
  TCustomPanel::CreateWnd();
  // Acceptance belongs to the window, not the control, so it is registered again whenever the
  // window is recreated.
  if (acceptFiles_) DragAcceptFiles(Handle(), TRUE);
}

void TImager::SignalizeCanFileDragAccept(bool accept) {
  acceptFiles_ = accept;
  // Without a window the request is just remembered, and CreateWnd carries it out.
  if (HandleAllocated()) DragAcceptFiles(Handle(), accept);
}

void TImager::AcceptDrop(TMessage& message) {
  const vDroppedFiles dropped = TakeDroppedFiles(HDROP(message.WParam));
  // With both handlers set, the whole list is reported first and then the files one by one, in
  // list order.
  if (OnNotifyAcceptFiles) OnNotifyAcceptFiles(this, dropped.pt, dropped.names);
  if (OnNotifyAcceptFile)
    for (int i = 0; i < dropped.names.Count(); ++i) OnNotifyAcceptFile(this, dropped.names[i]);
}
