// The controls that paint themselves on a canvas.
#include "platform/vcl/Controls.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/WindowSystem.h"

namespace {

// Lends a paint context to a canvas for one Paint call.
class CanvasLease {
public:
  // Any handle the canvas still holds is let go first, so the borrowed context does not simply
  // overwrite it.
  CanvasLease(TControlCanvas& canvas, HDC dc) : canvas_(canvas) {
    canvas_.FreeHandle();
    canvas_.SetHandle(dc);
  }
  // Detaches the context when Paint throws as well; it belongs to the sender of WM_PAINT and must
  // not stay in the canvas after the call.
  ~CanvasLease() { canvas_.SetHandle(0); }
  CanvasLease(const CanvasLease&) = delete;
  CanvasLease& operator=(const CanvasLease&) = delete;

private:
  TControlCanvas& canvas_;
};

}  // namespace

VCL_DEFINE_CLASS_NO_PROPERTIES(TCustomControl)

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() {
  // The canvas drops its handle while the window still exists. The base destructor's own
  // DestroyHandle then finds no window and returns.
  canvas_->FreeHandle();
  DestroyHandle();
}

void TCustomControl::PaintWindow(HDC dc) {
  CanvasLease lease(*canvas_, dc);
  canvas_->Font()->Assign(Font());
  canvas_->Brush()->SetColor(Color());
  Paint();
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TGraphicControl)

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() { canvas_->FreeHandle(); }

void TGraphicControl::Dispatch(TMessage& m) {
  if (m.Msg == WM_PAINT) {
    // PaintControls has already moved the origin and clipped to this control, so Paint draws from
    // 0,0. With no context the message ends here unpainted.
    if (HDC dc = HDC(m.WParam)) {
      CanvasLease lease(*canvas_, dc);
      canvas_->Font()->Assign(Font());
      canvas_->Brush()->SetColor(Color());
      Paint();
    }
    return;
  }
  TControl::Dispatch(m);
}
