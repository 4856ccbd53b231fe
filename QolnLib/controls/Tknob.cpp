// TKnob: construction, properties and the references it keeps.
#include "QolnLib/controls/Tknob.h"

#include "QolnLib/controls/VButton.h"
#include "QolnLib/controls/Vclutil.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Palette.h"
#include "platform/win32/Cursor.h"

VCL_DEFINE_CLASS(TKnob)

void TKnob::RegisterProperties(TPropertyRegistrar<TKnob>& r) {
  using K = TKnob;
  static const std::initializer_list<const char*> orientations{"orAuto", "orVertical", "orHorizontal"};
  // The defaults given here repeat the initial values of TKnob's own fields. VCL streaming leaves
  // out a property that equals its default, so changing only one side would make a saved form load
  // with a different value.
  r.Boolean("AutoHint", &K::AutoHint, &K::SetAutoHint).SetDefault(true);
  r.Boolean("NeedHindWindow", &K::NeedHindWindow, &K::SetNeedHindWindow).SetDefault(true);
  r.Boolean("NeedFocusRect", &K::NeedFocusRect, &K::SetNeedFocusRect).SetDefault(true);
  r.Boolean("DualTrackImage", &K::DualTrackImage, &K::SetDualTrackImage).SetDefault(false);
  r.Object("Pen", &K::Pen, &K::SetPen);
  r.Integer("BkColor", &K::BkColor, &K::SetBkColor).SetDefault(clBlack);
  r.Object("Brush", &K::Brush, &K::SetBrush);
  r.Object("KnobImages", &K::KnobImages, &K::SetKnobImages);
  r.Object("KnobImagesPressed", &K::KnobImagesPressed, &K::SetKnobImagesPressed);
  r.Object("KnobImagesHotTracked", &K::KnobImagesHotTracked, &K::SetKnobImagesHotTracked);
  r.Object("TrackImage", &K::TrackImage, &K::SetTrackImage);
  r.Object("MuteUpdrawImage", &K::MuteUpdrawImage, &K::SetMuteUpdrawImage);
  r.Object("DisableUpdrawImage", &K::DisableUpdrawImage, &K::SetDisableUpdrawImage);
  r.Enumeration("KnobImagesOrientation", &K::KnobImagesOrientation, &K::SetKnobImagesOrientation, orientations)
      .SetDefault(orAuto);
  r.Enumeration("TrackOrientation", &K::TrackOrientation, &K::SetTrackOrientation, orientations).SetDefault(orAuto);
  r.Integer("ForcedKnobCount", &K::ForcedKnobCount, &K::SetForcedKnobCount).SetDefault(0);
  r.Enumeration("DefaultParamForMouseWheel", &K::DefaultParamForMouseWheel, &K::SetDefaultParamForMouseWheel,
                {"kpiNone", "kpiKnobVal", "kpiTrackVal"})
      .SetDefault(kpiNone);
  r.Float("TrackEndOffPos", &K::TrackEndOffPos, &K::SetTrackEndOffPos);
  r.Float("TrackBegOffPos", &K::TrackBegOffPos, &K::SetTrackBegOffPos);
  r.Float("TrackCenterPos", &K::TrackCenterPos, &K::SetTrackCenterPos);
  // The names stand in the order in which KINDTYPE declares its values; keep the two in step when
  // adding a kind.
  r.Enumeration("Kind", &K::Kind, &K::SetKind, {"knbtpeKnob", "knbtpeCheckBox", "knbtpeSlider"})
      .SetDefault(knbtpeKnob);
  // Neither parameter has a setter: the knob creates both in its constructor and keeps the same
  // two objects until it is destroyed.
  r.Object("KnobVal", &K::KnobVal, nullptr);
  r.Object("TrackVal", &K::TrackVal, nullptr);
  r.Boolean("AutoSize", &K::AutoSize, &K::SetAutoSize).SetDefault(false);
  r.Object("PopupMenu", &K::PopupMenu, &K::SetPopupMenu);
}

namespace Tknob {
void Register() { RegisterComponents("Qoln", {TKnob::StaticClass(), TVButton::StaticClass()}); }
}  // namespace Tknob

namespace {

// The program's tuning cursors come with the library, as resources come with
// a unit: registered on first use, under their resource names.
int16_t LoadTuneCursor(const char* name) {
  // Registration comes first because the load on the next line finds the cursor by this name.
  RegisterNamedCursor(name, POINT{8, 8});
  return int16_t(VLoadCursor(name));
}

}  // namespace

TKnob::TKnob(TComponent* owner)
    : TCustomPanel(owner),
      backBuffer_(std::make_unique<TBitmap>()),
      pen_(std::make_unique<TPen>()),
      brush_(std::make_unique<TBrush>()),
      knobVal_(std::make_unique<TKnobParamValueHolder>(this)),
      trackVal_(std::make_unique<TKnobParamValueHolder>(this)) {
  // Id2Param answers with the same pairing of ids and holders, so the two places must agree.
  knobVal_->SetParamID(kpiKnobVal);
  trackVal_->SetParamID(kpiTrackVal);
  // Set before the handlers are attached, so the colour change does not call StyleChanged on a
  // knob still being built.
  brush_->SetColor(TColor(0x00F0C20D));
  pen_->OnChange = [this](TObject* sender) { StyleChanged(sender); };
  brush_->OnChange = [this](TObject* sender) { StyleChanged(sender); };
  UpDownCursorIndex = LoadTuneCursor("UPDOWNTUNE");
  LeftRightCursorIndex = LoadTuneCursor("LEFTRIGHTTUNE");
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetBounds(Left(), Top(), 32, 32);
}

TKnob::~TKnob() {
  // The hint window leaves its owner while the parameters are still whole.
  hintWindow_.reset();
  // A tuning cut short must not leave the pointer hidden.
  if (savedPointer_.x != kTKnobNoPointer) ShowCursor(TRUE);
  // Pen and brush are destroyed after this body has run, and their handlers hold this; detaching
  // them rules out a late call into a knob already half gone.
  pen_->OnChange = nullptr;
  brush_->OnChange = nullptr;
}

// ---- references ----

bool TKnob::References(const TComponent* c) const {
  // Without this test a null argument would match the first empty image slot.
  if (!c) return false;
  // An image slot added to the class must be listed here too, or replacing another use of the same
  // image could drop the free notification that the new slot still needs.
  const TComponent* images[] = {knobImages_,      knobImagesPressed_, knobImagesHotTracked_, backgroundImage_,
                                trackImage_,      muteUpdrawImage_,   disableUpdrawImage_};
  for (const TComponent* image : images)
    if (image == c) return true;
  auto isMenu = [c](TPopupMenu* menu) { return menu && static_cast<TComponent*>(menu) == c; };
  return isMenu(PopupMenu()) || isMenu(knobVal_->PopupMenu()) || isMenu(trackVal_->PopupMenu());
}

void TKnob::ParamMenuChanged(TComponent* old, TComponent* now) {
  // References is asked about the old component after the change, so callers must store the new
  // value first. If one image serves as both track and background and the track is replaced, the
  // old image is still referenced and its notification has to stay.
  RelinkFreeNotification(this, old, now, References(old));
}

void TKnob::LinkImage(TImage*& slot, TImage* value) {
  TImage* old = slot;
  // The slot must change before ParamMenuChanged runs; otherwise the old image would still be
  // found in it and count as in use.
  slot = value;
  ParamMenuChanged(old, value);
}

void TKnob::SetPopupMenu(TPopupMenu* menu) {
  // Read before the base class replaces it, as it cannot be asked for afterwards.
  TPopupMenu* old = PopupMenu();
  TCustomPanel::SetPopupMenu(menu);
  // The base lets go of the old menu, which a parameter may still show.
  if (old && References(old)) static_cast<TComponent*>(old)->FreeNotification(this);
}

void TKnob::Notification(TComponent* component, TOperation operation) {
  TCustomPanel::Notification(component, operation);
  if (operation != opRemove || !component) return;
  // The parameters hold menus of their own, so they are told of the removal as well.
  knobVal_->Notification(component, operation);
  trackVal_->Notification(component, operation);
  bool geometry = false;
  // One image may fill several slots, so the loop does not stop at the first match. The slots are
  // cleared directly instead of through LinkImage, since the component is going away and has no
  // link left to manage.
  for (TImage** slot : {&knobImages_, &knobImagesPressed_, &knobImagesHotTracked_, &trackImage_}) {
    if (*slot == component) {
      *slot = nullptr;
      geometry = true;
    }
  }
  // This pointer is a second reference to a strip and would dangle if only the strip's own slot
  // were cleared.
  if (currentImages_ == component) {
    currentImages_ = nullptr;
    geometry = true;
  }
  if (geometry) {
    frameGeometryKnown_ = false;
    imagesApplied_ = false;
    Invalidate();
  }
  // These pictures do not affect the frame geometry, so the back buffer is enough to redo; only
  // the background also has the images applied again.
  for (TImage** slot : {&muteUpdrawImage_, &disableUpdrawImage_, &backgroundImage_}) {
    if (*slot == component) {
      *slot = nullptr;
      BackBufferStale();
      if (slot == &backgroundImage_) ImagesStale();
    }
  }
}

// ---- properties ----

void TKnob::ImagesStale() {
  // Goes further than BackBufferStale, which leaves this flag standing. Neither clears
  // frameGeometryKnown_, so a setter that alters the frame layout must do that itself.
  imagesApplied_ = false;
  backBufferValid_ = false;
  Invalidate();
}

void TKnob::BackBufferStale() {
  backBufferValid_ = false;
  Invalidate();
}

void TKnob::StyleChanged(TObject*) { ImagesStale(); }

void TKnob::SetKind(KINDTYPE v) {
  if (kind_ == v) return;
  kind_ = v;
  // The background bitmaps exist only while the knob is a slider, the second one only with a dual
  // track image. Code that uses them must allow for null with the other kinds.
  if (kind_ == knbtpeSlider) {
    if (!sliderBk_) sliderBk_ = std::make_unique<TBitmap>();
    if (dualTrackImage_ && !sliderBk2_) sliderBk2_ = std::make_unique<TBitmap>();
  } else {
    sliderBk_.reset();
    sliderBk2_.reset();
  }
  AdjustSize();
  imagesApplied_ = false;
  BackBufferStale();
}

// Makes setters for properties that change the look but not the frame geometry. An equal value
// returns early and causes no repaint.
#define KNOB_IMAGES_SETTER(name, type, field) \
  void TKnob::name(type v) {                  \
    if (field == v) return;                   \
    field = v;                                \
    ImagesStale();                            \
  }

KNOB_IMAGES_SETTER(SetNeedFocusRect, bool, needFocusRect_)
KNOB_IMAGES_SETTER(SetDualTrackImage, bool, dualTrackImage_)
KNOB_IMAGES_SETTER(SetBkColor, TColor, bkColor_)
KNOB_IMAGES_SETTER(SetTrackOrientation, ORIENTATION, trackOrientation_)
#undef KNOB_IMAGES_SETTER

void TKnob::SetKnobImagesOrientation(ORIENTATION v) {
  if (knobImagesOrientation_ == v) return;
  knobImagesOrientation_ = v;
  // The layout worked out for the old orientation no longer holds, and ImagesStale would not clear
  // this flag.
  frameGeometryKnown_ = false;
  ImagesStale();
}

void TKnob::SetForcedKnobCount(int16_t v) {
  if (forcedKnobCount_ == v) return;
  forcedKnobCount_ = v;
  frameGeometryKnown_ = false;
  ImagesStale();
}

void TKnob::SetKnobImages(TImage* v) {
  if (knobImages_ == v) return;
  // The strip shown now may be the one replaced.
  if (currentImages_ == knobImages_) currentImages_ = nullptr;
  LinkImage(knobImages_, v);
  if (v) ImagesStale();
  frameGeometryKnown_ = false;
}

void TKnob::SetKnobImagesPressed(TImage* v) {
  if (knobImagesPressed_ == v) return;
  // Compared before LinkImage overwrites the slot, while the old strip can still be recognised.
  if (currentImages_ == knobImagesPressed_) currentImages_ = nullptr;
  LinkImage(knobImagesPressed_, v);
  if (v) ImagesStale();
  frameGeometryKnown_ = false;
}

void TKnob::SetKnobImagesHotTracked(TImage* v) {
  if (knobImagesHotTracked_ == v) return;
  if (currentImages_ == knobImagesHotTracked_) currentImages_ = nullptr;
  LinkImage(knobImagesHotTracked_, v);
  if (v) ImagesStale();
  frameGeometryKnown_ = false;
}

void TKnob::SetTrackImage(TImage* v) {
  if (trackImage_ == v) return;
  LinkImage(trackImage_, v);
  if (v) ImagesStale();
  // Cleared before AdjustSize is called, so that the geometry of the old track is already marked
  // as unknown by then.
  frameGeometryKnown_ = false;
  if (v && AutoSize()) AdjustSize();
}

void TKnob::SetMuteUpdrawImage(TImage* v) {
  if (muteUpdrawImage_ == v) return;
  LinkImage(muteUpdrawImage_, v);
  BackBufferStale();
}

void TKnob::SetDisableUpdrawImage(TImage* v) {
  if (disableUpdrawImage_ == v) return;
  LinkImage(disableUpdrawImage_, v);
  BackBufferStale();
}

void TKnob::SetBackgroundImage(TImage* v) {
  if (backgroundImage_ == v) return;
  LinkImage(backgroundImage_, v);
  ImagesStale();
}

void TKnob::SetTrackCenterPos(double v) {
  if (trackCenterPos_ == v) return;
  trackCenterPos_ = v;
  // The thumb's area was worked out from the old track positions. FindParamByCoord passes over a
  // parameter that is not placed, so the mouse cannot hit the thumb at its outdated spot.
  knobVal_->Unplace();
  ImagesStale();
}

void TKnob::SetTrackBegOffPos(double v) {
  if (trackBegOffPos_ == v) return;
  trackBegOffPos_ = v;
  knobVal_->Unplace();
  ImagesStale();
}

void TKnob::SetTrackEndOffPos(double v) {
  if (trackEndOffPos_ == v) return;
  trackEndOffPos_ = v;
  knobVal_->Unplace();
  ImagesStale();
}

void TKnob::SetPen(TPen* v) {
  // Copies the settings into the knob's own pen. The caller keeps ownership of v, and the pen's
  // change handler stays attached to the same object.
  if (v) pen_->Assign(v);
  BackBufferStale();
}

void TKnob::SetBrush(TBrush* v) {
  if (v) brush_->Assign(v);
  BackBufferStale();
}

void TKnob::Loaded() { TCustomPanel::Loaded(); }

void TKnob::SetParent(TWinControl* parent) {
  TCustomPanel::SetParent(parent);
  // A knob created in code is not read from a stream, so gaining a parent is what brings it to
  // Loaded. This happens at each call with a parent, so Loaded must bear being repeated.
  if (parent) Loaded();
}

TKnobParamValueHolder* TKnob::Id2Param(TKnobParamID id) const {
  if (id == kpiKnobVal) return knobVal_.get();
  if (id == kpiTrackVal) return trackVal_.get();
  // Reached for kpiNone, the default for the mouse wheel, so callers must check for null.
  return nullptr;
}

TKnobParamValueHolder* TKnob::FindParamByCoord(int x, int y) const {
  // The knob value is tried first: a slider's thumb lies over its track, and a point inside both
  // areas must go to the thumb.
  for (TKnobParamValueHolder* p : {knobVal_.get(), trackVal_.get()})
    if (p->IsPlaced() && p->Area().Contains(TPoint(x, y))) return p;
  return nullptr;
}
