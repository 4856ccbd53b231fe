// Another program on the test's X display: a window of its own connection,
// which takes the desktop's keyboard and gives it to a window named by its
// X id, as a person switching programs without a window manager would.
#pragma once

struct _XDisplay;

class AnotherXProgram {
public:
  // Connects to DISPLAY and shows its window; Ready says whether it could.
  AnotherXProgram();
  ~AnotherXProgram();
  AnotherXProgram(const AnotherXProgram&) = delete;
  AnotherXProgram& operator=(const AnotherXProgram&) = delete;

  bool Ready() const { return display_ && window_; }
  // Whether X shows its window now.
  bool Shown() const;
  // The keyboard to its own window, or to the X window given; done at X
  // once these return.
  void TakeKeyboard();
  void GiveKeyboardTo(unsigned long xwindow);

private:
  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
};
