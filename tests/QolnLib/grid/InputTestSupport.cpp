/*
 * Turns what a sheet tells its host, its sleeper and its editor into plain lists that a test
 * compares afterwards. Host events queue up in arrival order, and the queries only copy from that
 * list. Editor calls become short strings such as "key 39".
 */
#include "tests/QolnLib/grid/InputTestSupport.h"

bool InputRecorder::SendCommandArg(int code, void*) {
  // Answered before the recording, so this question never shows up in events and answers cannot
  // refuse it.
  if (code == ceGetWindowHandle) {
    IntArg1 = int32_t(window);
    return true;
  }
  // Stored before setArg1 overwrites IntArg1: a wheel event sent with 50 keeps a1 = 50 even when
  // the sheet reads back 1.
  events.push_back({code, IntArg1, IntArg2, IntArg3, IntArg4});
  if (auto a = setArg1.find(code); a != setArg1.end()) IntArg1 = a->second;
  auto it = answers.find(code);
  return it == answers.end() || it->second;
}

std::vector<int> InputRecorder::Codes() const {
  std::vector<int> codes;
  for (const InputEvent& e : events) codes.push_back(e.code);
  return codes;
}

std::vector<InputEvent> InputRecorder::Of(int code) const {
  std::vector<InputEvent> found;
  for (const InputEvent& e : events)
    if (e.code == code) found.push_back(e);
  return found;
}

SleepRecorder::SleepRecorder() : saved_(vCellEngine::Sleeper) {
  Slept().clear();
  // Sleeper is a plain function pointer, so the lambda can capture nothing and the waits go to a
  // static list. That list outlives each recorder, hence the clearing above.
  vCellEngine::Sleeper = [](uint32_t ms) { Slept().push_back(ms); };
}

SleepRecorder::~SleepRecorder() { vCellEngine::Sleeper = saved_; }

std::vector<uint32_t>& SleepRecorder::Slept() {
  static std::vector<uint32_t> slept;
  return slept;
}

namespace {

std::string At(const char* what, int x, int y) { return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y); }

}  // namespace

void StubEditor::MouseDown(int32_t x, int32_t y, vShiftState&) {
  MouseButtonDown = true;
  calls.push_back(At("down", x, y));
}
void StubEditor::MouseUp(int32_t x, int32_t y, vShiftState&) {
  MouseButtonDown = false;
  calls.push_back(At("up", x, y));
}
void StubEditor::MouseMove(int32_t x, int32_t y, vShiftState&) { calls.push_back(At("move", x, y)); }
void StubEditor::MouseDblClick(int32_t x, int32_t y, vShiftState&) { calls.push_back(At("dbl", x, y)); }
void StubEditor::KeyDown(uint16_t& key, vShiftState&, vDirectionSet*) {
  // Like the text editor: the vertical and page keys leave it.
  PassKeyToHost = key == 33 || key == 34 || key == 38 || key == 40;
  calls.push_back("key " + std::to_string(key));
}
void StubEditor::DoChar(char32_t ch, vShiftState&) { calls.push_back("char " + std::to_string(int(ch))); }

void StubEditor::Place(const vRect<int>& r) {
  XOffset = r.left;
  YOffset = r.top;
  VisualWidth = r.right - r.left;
  VisualHeight = r.bottom - r.top;
}
