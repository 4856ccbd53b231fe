// MaxCoolMovingControl: forms that the user drags by a panel (or by some of
// their child controls) instead of by the caption. Each controlled form
// borrows the mouse handlers of its panel and items and its OnDeactivate
// handler, and gives every one of them back when it is freed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

// Left button held, without Shift, Ctrl or the right button; Alt does not matter.
bool CanStartMove(TShiftState shift);

// A control's mouse handlers as they were before a controlled form took them.
struct SavedMouseHandlers {
  TMouseEvent onMouseDown;
  TMouseMoveEvent onMouseMove;
  TMouseEvent onMouseUp;
  TNotifyEvent onDblClick;

  void Save(const TControl& control);
  void Restore(TControl& control, bool withDblClick) const;
};

// One child control of a controlled form that also starts a move.
class OneControlledItem {
public:
  explicit OneControlledItem(TControl* control);
  ~OneControlledItem();
  OneControlledItem(const OneControlledItem&) = delete;
  OneControlledItem& operator=(const OneControlledItem&) = delete;

  TControl* Control() const { return control_; }
  SavedMouseHandlers saved;

private:
  TControl* control_;
};

template <class TPanelType>
class MaxCoolMovingControl;

template <class TPanelType>
class OneControlledForm {
public:
  using StartCondition = bool (*)(TShiftState);

  // form: the form that moves; panel: the part it is dragged by (may be null).
  OneControlledForm(const AnsiString& formName, MaxCoolMovingControl<TPanelType>* owner, TCustomForm* form,
                    TPanelType* panel, StartCondition condition)
      : name(formName), owner_(owner), form_(form), panel_(panel), canStart_(condition) {
    savedDeactivate_ = form_->OnDeactivate;
    form_->OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
    if (panel_) {
      panelSaved_.Save(*panel_);
      Hook(*panel_, panelSaved_);
    }
  }

  ~OneControlledForm() {
    form_->OnDeactivate = savedDeactivate_;
    if (panel_) panelSaved_.Restore(*panel_, true);
    // Every item gets its handlers back, whatever its class: a handler left
    // behind would reach into this freed object on the next click.
    for (auto& item : items_) item->saved.Restore(*item->Control(), false);
  }

  OneControlledForm(const OneControlledForm&) = delete;
  OneControlledForm& operator=(const OneControlledForm&) = delete;

  // A child control that starts a move as the panel does.
  void AddItem(TControl* control) {
    auto item = std::make_unique<OneControlledItem>(control);
    item->saved.Save(*control);
    Hook(*control, item->saved);
    items_.push_back(std::move(item));
  }

  // Clears the moving state, then runs the handler the form had before.
  void FormDeactivate(TObject* sender) {
    moving = false;
    if (savedDeactivate_) savedDeactivate_(sender);
  }

  TCustomForm* Form() const { return form_; }
  TPanelType* Panel() const { return panel_; }
  MaxCoolMovingControl<TPanelType>* Owner() const { return owner_; }
  int ItemCount() const { return int(items_.size()); }
  StartCondition CanStart() const { return canStart_; }

  AnsiString name;
  bool moving = false;

private:
  // The control's own handlers still run after the move's bookkeeping.
  void Hook(TControl& control, const SavedMouseHandlers& saved) {
    control.OnMouseDown = [this, &control, &saved](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
      if (b == mbLeft && canStart_ && canStart_(sh)) {
        moving = true;
        start_ = control.ClientToScreen(TPoint(x, y));
        formStart_ = TPoint(form_->Left(), form_->Top());
      }
      if (saved.onMouseDown) saved.onMouseDown(s, b, sh, x, y);
    };
    control.OnMouseMove = [this, &control, &saved](TObject* s, TShiftState sh, int x, int y) {
      if (moving) {
        TPoint now = control.ClientToScreen(TPoint(x, y));
        form_->SetBounds(formStart_.x + now.x - start_.x, formStart_.y + now.y - start_.y, form_->Width(),
                         form_->Height());
      }
      if (saved.onMouseMove) saved.onMouseMove(s, sh, x, y);
    };
    control.OnMouseUp = [this, &saved](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
      if (b == mbLeft) moving = false;
      if (saved.onMouseUp) saved.onMouseUp(s, b, sh, x, y);
    };
  }

  MaxCoolMovingControl<TPanelType>* owner_;
  TCustomForm* form_;
  TPanelType* panel_;
  StartCondition canStart_;
  TNotifyEvent savedDeactivate_;
  SavedMouseHandlers panelSaved_;
  std::vector<std::unique_ptr<OneControlledItem>> items_;
  TPoint start_;
  TPoint formStart_;
};

// The list of controlled forms; freeing it gives every handler back.
template <class TPanelType>
class MaxCoolMovingControl {
public:
  MaxCoolMovingControl() = default;
  MaxCoolMovingControl(const MaxCoolMovingControl&) = delete;
  MaxCoolMovingControl& operator=(const MaxCoolMovingControl&) = delete;
  // The forms let go in the reverse order of their registration, so handlers
  // taken over twice come back as they first were.
  ~MaxCoolMovingControl() {
    while (!forms_.empty()) forms_.pop_back();
  }

  OneControlledForm<TPanelType>* AddForm(const AnsiString& name, TCustomForm* form, TPanelType* panel,
                                         typename OneControlledForm<TPanelType>::StartCondition condition) {
    forms_.push_back(std::make_unique<OneControlledForm<TPanelType>>(name, this, form, panel, condition));
    return forms_.back().get();
  }

  OneControlledForm<TPanelType>* Find(const AnsiString& name) const {
    for (const auto& f : forms_)
      if (f->name == name) return f.get();
    return nullptr;
  }

  int Count() const { return int(forms_.size()); }

private:
  std::vector<std::unique_ptr<OneControlledForm<TPanelType>>> forms_;
};
