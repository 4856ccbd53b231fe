// TImager: a panel that paints a picture (tiled, placed, stretched or not at
// all) with the space around it filled or continued from the picture's edge
// colours, an outline, and optionally push-button behaviour with groups. It
// paints through a back buffer, so repeated paints are one copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Pictures.h"

class TImager;

enum TImagerShowMode { tismTile, tismManualPos, tismStretch, tismNone };
enum TImagerBreakLineType { ibltVert, ibltHorz, ibltNone };

// The platform's "no colour".
constexpr TColor kImagerNoColor = TColor(0x1FFFFFFF);
// Makes an imager render its pictures again.
constexpr UINT WM_RELOADIMAGES = WM_USER + 100;

using TUpdrawEvent = std::function<void(TObject* Sender, TBitmap* targBmp, TBitmap* originalBk)>;
using TImagerAcceptFilesEvent = std::function<void(TImager* Sender, TPoint pt, const TStringList& fnames)>;
using TImagerAcceptFileEvent = std::function<void(TImager* Sender, const AnsiString& fname)>;

class TImager : public TCustomPanel {
  VCL_DECLARE_CLASS(TImager, TCustomPanel)

public:
  explicit TImager(TComponent* owner);
  ~TImager() override;

  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor v);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor v);
  TColor HoverColor() const { return hoverColor_; }
  void SetHoverColor(TColor v);
  float XImagePos() const { return xImagePos_; }
  void SetXImagePos(float v);
  float YImagePos() const { return yImagePos_; }
  void SetYImagePos(float v);
  TImagerShowMode ImagerShowMode() const { return showMode_; }
  void SetImagerShowMode(TImagerShowMode v);
  TImagerBreakLineType BreakLineType() const { return breakLineType_; }
  void SetBreakLineType(TImagerBreakLineType v);
  bool VertStretch() const { return vertStretch_; }
  void SetVertStretch(bool v);
  bool HorzStretch() const { return horzStretch_; }
  void SetHorzStretch(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool WallPaperMode() const { return wallPaperMode_; }
  void SetWallPaperMode(bool v);
  bool UseBackBuffer() const { return useBackBuffer_; }
  void SetUseBackBuffer(bool v);
  bool CreateRenderSaveImage() const { return createRenderSaveImage_; }
  void SetCreateRenderSaveImage(bool v);
  TPicture* Picture() const { return picture_.get(); }
  // Copies the picture; null frees it.
  void SetPicture(TPicture* picture);
  TImage* ExternalImage() const { return externalImage_; }
  void SetExternalImage(TImage* v);
  TImage* ExternalDownImage() const { return externalDownImage_; }
  void SetExternalDownImage(TImage* v);
  bool IsButton() const { return isButton_; }
  void SetIsButton(bool v);
  bool Down() const { return (state_ & kDown) != 0; }
  void SetDown(bool v);
  bool AllowAllUp() const { return (state_ & kAllowAllUp) != 0; }
  void SetAllowAllUp(bool v);
  bool DownAcceptPress() const { return (state_ & kDownAcceptPress) != 0; }
  void SetDownAcceptPress(bool v);
  int32_t GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int32_t v) { groupIndex_ = v; }

  bool Pressed() const { return (state_ & kPressed) != 0; }
  bool Hovered() const { return (state_ & kHover) != 0; }

  // Renders the control; without a canvas into the back buffer.
  void DrawImage(TCanvas* canvas);
  void ShowImage(TCanvas* canvas);
  void CreateRenderSave();
  // Raises the other buttons of the group; true when none of them is left down.
  bool CheckGroupPushing();
  void SignalizeCanFileDragAccept(bool accept);
  void hIntImageChanged(TObject* sender);
  TBitmap* BackBuffer() const { return backBuffer_.get(); }

  TUpdrawEvent OnUpdraw;
  TNotifyEvent OnButtonPress;
  TImagerAcceptFilesEvent OnNotifyAcceptFiles;
  TImagerAcceptFileEvent OnNotifyAcceptFile;

  void Dispatch(TMessage& message) override;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Resize() override;

private:
  static constexpr uint8_t kPressed = 1, kHover = 4, kDown = 8, kDownAcceptPress = 16, kAllowAllUp = 32;

  void Changed();
  void SetStateBit(uint8_t bit, bool on);
  void MouseLeft();
  void AcceptDrop(TMessage& message);
  void DrawManual(TCanvas* target, TPicture* picture, int w, int h);

  std::unique_ptr<TPicture> picture_;
  std::unique_ptr<TBitmap> backBuffer_;
  std::unique_ptr<TBitmap> renderSave_;
  TImage* externalImage_ = nullptr;
  TImage* externalDownImage_ = nullptr;
  TColor bkColor_ = kImagerNoColor;
  TColor borderColor_ = kImagerNoColor;
  TColor hoverColor_ = kImagerNoColor;
  bool vertStretch_ = false;
  bool horzStretch_ = false;
  bool transparent_ = false;
  bool wallPaperMode_ = false;
  bool useBackBuffer_ = true;
  bool createRenderSaveImage_ = false;
  bool isButton_ = false;
  bool acceptFiles_ = false;
  int32_t groupIndex_ = 0;
  TImagerBreakLineType breakLineType_ = ibltNone;
  TImagerShowMode showMode_ = tismStretch;
  float yImagePos_ = 0.5f;
  float xImagePos_ = 0.5f;
  bool dirty_ = true;
  bool sized_ = false;
  uint8_t state_ = 0;
};

namespace Imager {
// Puts TImager on the "Qoln" palette page.
void Register();
}  // namespace Imager
