/*
 * Keeps a tray icon's state and passes reported clicks to event handlers or the popup menu, but
 * only while visible. The icon image is owned; the menu is merely linked, and free notifications
 * keep that link valid.
 */
#include "platform/vcl/TrayIcon.h"

#include "platform/vcl/Menus.h"

VCL_DEFINE_CLASS(TTrayIcon)
void TTrayIcon::RegisterProperties(TPropertyRegistrar<TTrayIcon>& r) {
  r.String("Hint", &TTrayIcon::Hint, &TTrayIcon::SetHint);
  r.Object("Icon", &TTrayIcon::Icon, &TTrayIcon::SetIcon);
  r.Object("PopupMenu", &TTrayIcon::PopupMenu, &TTrayIcon::SetPopupMenu);
  r.Boolean("Visible", &TTrayIcon::Visible, &TTrayIcon::SetVisible).SetDefault(false);
  r.Event("OnClick");
  r.Event("OnDblClick");
}

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner), icon_(std::make_unique<TIcon>()) {}

TTrayIcon::~TTrayIcon() = default;

// Copies the image, so the caller keeps its own icon. Null installs an empty icon, so icon_ is
// never null.
void TTrayIcon::SetIcon(TIcon* icon) {
  if (icon) icon_->Assign(icon);
  else icon_ = std::make_unique<TIcon>();
}

void TTrayIcon::SetPopupMenu(TPopupMenu* menu) {
  if (popupMenu_ == menu) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

// Without this, popupMenu_ would dangle once the menu is freed.
void TTrayIcon::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TTrayIcon::Click() {
  if (visible_ && OnClick) OnClick(this);
}

void TTrayIcon::DblClick() {
  if (visible_ && OnDblClick) OnDblClick(this);
}

void TTrayIcon::ContextClick(int screenX, int screenY) {
  if (visible_ && popupMenu_) {
    // Set before Popup, so it is in place when the menu opens.
    popupMenu_->PopupComponent = this;
    popupMenu_->Popup(screenX, screenY);
  }
}
