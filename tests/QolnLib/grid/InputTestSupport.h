// What the input tests share: an informed object that records each event
// with its four arguments and answers as a test tells it, a sleeper that
// only notes what it was asked to wait, and an in-place editor stand-in that
// notes what reaches it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QolnLib/display/vCustomInplaceEditEngine.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"

struct InputEvent {
  int code;
  int32_t a1, a2, a3, a4;
  bool operator==(const InputEvent&) const = default;
};

class InputRecorder : public vVariableValueSourcer {
public:
  std::vector<InputEvent> events;  // every code but the window-handle question
  std::map<int, bool> answers;     // codes answered otherwise than true
  std::map<int, int32_t> setArg1;  // codes after which IntArg1 is set to this
  HWND window = 0;

  bool SendCommandArg(int code, void* sender) override;
  std::vector<int> Codes() const;
  // The events of one code.
  std::vector<InputEvent> Of(int code) const;
  void Clear() { events.clear(); }
};

// Replaces the sheets' sleeper while it lives.
class SleepRecorder {
public:
  SleepRecorder();
  ~SleepRecorder();
  static std::vector<uint32_t>& Slept();

private:
  void (*saved_)(uint32_t);
};

class StubEditor : public vCustomInplaceEditEngine {
public:
  std::vector<std::string> calls;
  zvar text;

  bool ProcessCommandKey(uint16_t) override { return false; }
  void MouseDown(int32_t x, int32_t y, vShiftState&) override;
  void MouseUp(int32_t x, int32_t y, vShiftState&) override;
  void MouseMove(int32_t x, int32_t y, vShiftState&) override;
  void MouseDblClick(int32_t x, int32_t y, vShiftState&) override;
  void KeyDown(uint16_t& key, vShiftState&, vDirectionSet*) override;
  void DoChar(char32_t ch, vShiftState&) override;
  zvar GetText() override { return text; }
  // Lays the editor over a pixel rectangle of the sheet.
  void Place(const vRect<int>& r);
};
