// The one way the program talks to its user outside its own windows: message
// boxes, file and folder dialogs, and a notice line. Library code never shows a
// box itself; it asks the current service. The default is headless (nothing
// blocks, the safe answer is given); a presentation back end or a test installs
// another one. The service knows no controls.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/MessageBoxFlags.h"

// The answer that changes nothing: Cancel or No where offered, Abort for
// Abort/Retry/Ignore, OK for a plain box.
int SafeMessageBoxAnswer(uint32_t flags);
// Whether `answer` is one of the buttons that `flags` shows.
bool IsMessageBoxAnswer(uint32_t flags, int answer);

enum class FileDialogKind { Open, Save };

// What an open or save dialog is asked to show; FileName carries the initial
// name in and the chosen one out, FilterIndex (1-based) likewise.
struct FileDialogRequest {
  FileDialogKind Kind = FileDialogKind::Open;
  AnsiString Title;
  AnsiString Filter;  // "Text files (*.txt)|*.txt|All files|*"
  int FilterIndex = 1;
  AnsiString InitialDir;
  AnsiString DefaultExt;
  AnsiString FileName;
  bool MultiSelect = false;  // several names may come back, one per line
};

class UiService {
public:
  virtual ~UiService() = default;

  // Shows text and caption with the Win32 flags and answers IDOK .. IDNO.
  virtual int MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) = 0;
  // True with request.FileName set when the user chose a file; false when cancelled.
  virtual bool FileDialog(FileDialogRequest& request) = 0;
  // True with folder set when the user chose one; folder carries the start in.
  virtual bool FolderDialog(const AnsiString& caption, AnsiString& folder) = 0;
  // True with color set (0x00BBGGRR) when the user chose one; color carries
  // the start in. The service knows no controls, only the colour value.
  virtual bool ColorDialog(uint32_t& color) = 0;
  // One line for the status or message area: things that happened, asked nothing.
  virtual void Notice(const AnsiString& text) = 0;
  // Whether windows of other programs can be shown (a viewer, an editor).
  virtual bool HasDisplay() const = 0;
};

// The current service; the headless default until one is installed.
UiService& GetUiService();
// Installs a service (nullptr: the headless default again) and returns the one
// that was current. The caller keeps ownership.
UiService* SetUiService(UiService* service);

// Installs a service for one scope, as tests do.
class UiServiceGuard {
public:
  explicit UiServiceGuard(UiService& service) : previous_(SetUiService(&service)) {}
  ~UiServiceGuard() { SetUiService(previous_); }
  UiServiceGuard(const UiServiceGuard&) = delete;
  UiServiceGuard& operator=(const UiServiceGuard&) = delete;

private:
  UiService* previous_;
};

// For runs without a window: boxes go to one stream as "Caption: text" in UTF-8
// and get the safe answer, notices go to the other as plain lines, dialogs are
// cancelled. Nothing ever waits for input.
class HeadlessUiService : public UiService {
public:
  // Boxes to stderr, notices to stdout, as a command-line run prints them.
  HeadlessUiService();
  HeadlessUiService(std::ostream& boxes, std::ostream& notices);

  int MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) override;
  bool FileDialog(FileDialogRequest& request) override;
  bool FolderDialog(const AnsiString& caption, AnsiString& folder) override;
  bool ColorDialog(uint32_t& color) override;
  void Notice(const AnsiString& text) override;
  // From the environment: DISPLAY or WAYLAND_DISPLAY set and not empty.
  bool HasDisplay() const override;

private:
  std::ostream& boxes_;
  std::ostream& notices_;
};

// For tests: records every call in order and answers from queues. An empty
// queue gives the safe answer (and cancels a dialog).
class ScriptedUiService : public UiService {
public:
  enum class CallKind { MessageBox, FileDialog, FolderDialog, ColorDialog, Notice };
  struct Call {
    CallKind Kind = CallKind::MessageBox;
    AnsiString Text;     // box text, dialog title, notice
    AnsiString Caption;  // box caption; a dialog's initial name or folder
    uint32_t Flags = 0;  // box flags; a colour dialog's start colour
    int Answer = 0;      // box answer; 1 for a dialog that chose, 0 for one cancelled
  };

  int MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) override;
  bool FileDialog(FileDialogRequest& request) override;
  bool FolderDialog(const AnsiString& caption, AnsiString& folder) override;
  bool ColorDialog(uint32_t& color) override;
  void Notice(const AnsiString& text) override;
  bool HasDisplay() const override { return Display; }

  // Queues an answer for a later message box. An answer that the box does not
  // offer is given anyway, so tests can show how callers treat it.
  void Answer(int id) { BoxAnswers.push_back(id); }
  // Queues the name a later dialog chooses; std::nullopt cancels that dialog.
  void Choose(std::optional<AnsiString> name) { DialogAnswers.push_back(std::move(name)); }
  // Queues the colour a later colour dialog chooses; std::nullopt cancels it.
  void ChooseColor(std::optional<uint32_t> color) { ColorAnswers.push_back(color); }

  // The message boxes only.
  std::vector<Call> Boxes() const;
  std::vector<AnsiString> Notices() const;

  std::vector<Call> Calls;
  std::deque<int> BoxAnswers;
  std::deque<std::optional<AnsiString>> DialogAnswers;
  std::deque<std::optional<uint32_t>> ColorAnswers;
  bool Display = false;
};
