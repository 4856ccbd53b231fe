// The notification-area icon. There is no notification area here, so the
// icon only keeps its state; the shell (or a test) reports clicks on it
// through Click and DblClick.
#pragma once

#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Pictures.h"

class TPopupMenu;

class TTrayIcon : public TComponent {
  VCL_DECLARE_CLASS(TTrayIcon, TComponent)

public:
  explicit TTrayIcon(TComponent* owner);
  ~TTrayIcon() override;

  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint) { hint_ = hint; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  TIcon* Icon() const { return icon_.get(); }
  void SetIcon(TIcon* icon);
  // The menu a right click opens (at the pointer); a linked menu that is
  // freed is dropped.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // What a click on the shown icon does; nothing while it is hidden.
  void Click();
  void DblClick();
  // A right click: the popup menu at a screen point.
  void ContextClick(int screenX, int screenY);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

  void Notification(TComponent* component, TOperation operation) override;

private:
  AnsiString hint_;
  bool visible_ = false;
  std::unique_ptr<TIcon> icon_;
  TPopupMenu* popupMenu_ = nullptr;
};
