#include <unordered_map>

#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/Timers.h"

namespace {

// Timers run as thread timers of the window system; its callback finds the
// component again through the timer id.
std::unordered_map<UINT_PTR, TTimer*>& RunningTimers() {
  static std::unordered_map<UINT_PTR, TTimer*> timers;
  return timers;
}

}  // namespace

VCL_DEFINE_CLASS(TTimer)

void TTimer::RegisterProperties(TPropertyRegistrar<TTimer>& r) {
  r.Boolean("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).SetDefault(true);
  r.Integer("Interval", &TTimer::Interval, &TTimer::SetInterval).SetDefault(1000);
  r.Event("OnTimer");
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Update(); }

TTimer::~TTimer() {
  Destroying();
  Stop();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(uint32_t interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Update();
}

LRESULT TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto& timers = RunningTimers();
  auto it = timers.find(id);
  if (it != timers.end()) it->second->Timer();
  return 0;
}

void TTimer::Timer() {
  if (enabled_ && OnTimer) OnTimer(this);
}

void TTimer::Stop() {
  if (!id_) return;
  KillTimer(0, id_);
  RunningTimers().erase(id_);
  id_ = 0;
}

// Any change restarts the period, as in the VCL.
void TTimer::Update() {
  Stop();
  if (!enabled_ || interval_ == 0 || ComponentState().Contains(csDestroying)) return;
  id_ = SetTimer(0, 0, interval_, &TTimer::TimerProc);
  if (id_) RunningTimers()[id_] = this;
}
