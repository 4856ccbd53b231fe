/*
 * Keeps the one UI service the process uses and implements two that need no window.
 * HeadlessUiService writes boxes and notices to streams and answers at once; ScriptedUiService
 * takes its answers from queues and records each request in Calls. Callers reach the current
 * service through GetUiService, and SetUiService swaps it. Both classes fall back on
 * SafeMessageBoxAnswer when nobody has given an answer.
 */
#include "platform/ui/UiService.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "platform/rtl/Utf8.h"

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialisation.
HeadlessUiService& DefaultService() {
  static HeadlessUiService service;
  return service;
}

// Null stands for the default service. The atomic guards the pointer alone: the service is not
// owned, and has to outlive its time as the current one.
std::atomic<UiService*> current{nullptr};

// A variable set to an empty string counts as not set.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// Whatever bytes a caller hands over, the terminal gets valid UTF-8.
std::string Printable(const AnsiString& s) { return MakeValidUtf8(s.view()); }

}  // namespace

// Picks the answer that declines: cancel where there is one, else no or abort. The mask strips
// icons and default buttons, so MB_YESNO | MB_ICONQUESTION, 0x24, becomes 0x04 and gives IDNO.
// MB_OK and unlisted button sets give IDOK.
int SafeMessageBoxAnswer(uint32_t flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDOK;
  }
}

// Judges by the buttons alone. IDCANCEL fits MB_YESNOCANCEL but not MB_YESNO, and the unlisted
// sets 0x06 to 0x0F accept no answer.
bool IsMessageBoxAnswer(uint32_t flags, int answer) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK:
      return answer == IDOK;
    case MB_OKCANCEL:
      return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL:
      return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO:
      return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL:
      return answer == IDRETRY || answer == IDCANCEL;
    default:
      return false;
  }
}

UiService& GetUiService() {
  UiService* s = current.load();
  return s ? *s : DefaultService();
}

// Null brings the default back. The result is never null, so a caller can keep it and pass it in
// again to restore what was there.
UiService* SetUiService(UiService* service) {
  UiService* previous = current.exchange(service);
  return previous ? previous : &DefaultService();
}

HeadlessUiService::HeadlessUiService() : boxes_(std::cerr), notices_(std::cout) {}

// The streams are held by reference and must outlive the service.
HeadlessUiService::HeadlessUiService(std::ostream& boxes, std::ostream& notices)
    : boxes_(boxes), notices_(notices) {}

int HeadlessUiService::MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) {
  if (caption.IsEmpty())
    boxes_ << Printable(text) << '\n';
  else
    boxes_ << Printable(caption) << ": " << Printable(text) << '\n';
  // Flushed so that the text is out before the caller acts on the answer.
  boxes_.flush();
  return SafeMessageBoxAnswer(flags);
}

// False means nothing was chosen; the request stays as the caller filled it in, and the two
// dialogs below work the same way.
bool HeadlessUiService::FileDialog(FileDialogRequest&) { return false; }

bool HeadlessUiService::FolderDialog(const AnsiString&, AnsiString&) { return false; }

bool HeadlessUiService::ColorDialog(uint32_t&) { return false; }

void HeadlessUiService::Notice(const AnsiString& text) {
  notices_ << Printable(text) << '\n';
  notices_.flush();
}

// Reads the environment on each call and opens no connection, so true says a display is named, not
// that it can be reached.
bool HeadlessUiService::HasDisplay() const { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

// Answers are used up in the order they were queued; once the queue is empty the declining answer
// takes over.
int ScriptedUiService::MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) {
  int answer = SafeMessageBoxAnswer(flags);
  if (!BoxAnswers.empty()) {
    answer = BoxAnswers.front();
    BoxAnswers.pop_front();
  }
  Calls.push_back({CallKind::MessageBox, text, caption, flags, answer});
  return answer;
}

bool ScriptedUiService::FileDialog(FileDialogRequest& request) {
  std::optional<AnsiString> chosen;
  // FolderDialog draws on this same queue, so answers for the two kinds must be queued in the
  // order the dialogs will come. An empty queue counts as a cancelled dialog.
  if (!DialogAnswers.empty()) {
    chosen = std::move(DialogAnswers.front());
    DialogAnswers.pop_front();
  }
  // Recorded before FileName is overwritten, so the call shows the name the dialog was offered,
  // with 1 or 0 for chosen or cancelled.
  Calls.push_back({CallKind::FileDialog, request.Title, request.FileName, 0, chosen ? 1 : 0});
  if (chosen) request.FileName = *chosen;
  return chosen.has_value();
}

bool ScriptedUiService::FolderDialog(const AnsiString& caption, AnsiString& folder) {
  std::optional<AnsiString> chosen;
  if (!DialogAnswers.empty()) {
    chosen = std::move(DialogAnswers.front());
    DialogAnswers.pop_front();
  }
  // The folder is recorded as it was on entry, before the choice replaces it.
  Calls.push_back({CallKind::FolderDialog, caption, folder, 0, chosen ? 1 : 0});
  if (chosen) folder = *chosen;
  return chosen.has_value();
}

bool ScriptedUiService::ColorDialog(uint32_t& color) {
  std::optional<uint32_t> chosen;
  if (!ColorAnswers.empty()) {
    chosen = ColorAnswers.front();
    ColorAnswers.pop_front();
  }
  // The colour on entry goes in the field that holds the flags of a message box.
  Calls.push_back({CallKind::ColorDialog, {}, {}, color, chosen ? 1 : 0});
  if (chosen) color = *chosen;
  return chosen.has_value();
}

void ScriptedUiService::Notice(const AnsiString& text) { Calls.push_back({CallKind::Notice, text, {}, 0, 0}); }

// Returns copies in the order of the calls, so later calls do not change a list already taken.
std::vector<ScriptedUiService::Call> ScriptedUiService::Boxes() const {
  std::vector<Call> boxes;
  for (const Call& c : Calls)
    if (c.Kind == CallKind::MessageBox) boxes.push_back(c);
  return boxes;
}

std::vector<AnsiString> ScriptedUiService::Notices() const {
  std::vector<AnsiString> notices;
  for (const Call& c : Calls)
    if (c.Kind == CallKind::Notice) notices.push_back(c.Text);
  return notices;
}
