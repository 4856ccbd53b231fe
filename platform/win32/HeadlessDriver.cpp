// The headless back end: a virtual screen, nothing shown, no native input.
// Waiting blocks only until another thread posts a message or a timer is due.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/win32/WindowDriver.h"

namespace {

class HeadlessDriver : public WindowDriver {
public:
  HeadlessDriver(int width, int height) : size_{width < 1 ? 1 : width, height < 1 ? 1 : height} {}

  SIZE ScreenSize() const override { return size_; }

  void WaitForEvents(int64_t timeoutMs) override {
    std::unique_lock lock(mutex_);
    // A look without waiting, as a long run makes between its steps, does
    // not wait at all: a timed wait already due still enters the kernel, and
    // leaves the lock marked contended, so that its release enters it again.
    if (timeoutMs < 0)
      woken_cv_.wait(lock, [this] { return woken_; });
    else if (timeoutMs > 0)
      woken_cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
    woken_ = false;
  }

  void Wake() override {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    woken_cv_.notify_all();
  }

private:
  SIZE size_;
  std::mutex mutex_;
  std::condition_variable woken_cv_;
  bool woken_ = false;
};

std::unique_ptr<WindowDriver>& Installed() {
  static std::unique_ptr<WindowDriver> driver = MakeHeadlessDriver();
  return driver;
}

}  // namespace

std::unique_ptr<WindowDriver> MakeHeadlessDriver(int screenWidth, int screenHeight) {
  return std::make_unique<HeadlessDriver>(screenWidth, screenHeight);
}

WindowDriver& GetWindowDriver() { return *Installed(); }

void SetWindowDriver(std::unique_ptr<WindowDriver> driver) {
  Installed() = driver ? std::move(driver) : MakeHeadlessDriver();
}
