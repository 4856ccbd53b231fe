/*
 * Starts other programs and keeps track of them until their exit status is collected.
 * CallExecutable splits a command line, maps foreign program names and hands the arguments to
 * StartProcess, falling back to xdg-open for things that can be opened but not run; ShellOpen goes
 * to xdg-open directly. StartProcess records each child in a list guarded by one mutex. A finished
 * child stays a zombie until the next start, ReapStartedProcesses or WaitForStartedProcess
 * collects it.
 */
#include "QolnLib/services/Processes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/FileSystem.h"
#include "platform/ui/UiService.h"

extern char** environ;

namespace {

// Guards both the list of uncollected children and lastStarted.
std::mutex startedMutex;
std::vector<pid_t> started;
// Not reset when the process is collected, so it may name one that has already ended.
pid_t lastStarted = -1;

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

// "C:\Windows\NOTEPAD.EXE" and "notepad" both give "notepad".
std::string ProgramBase(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string base = LowerAscii(name);
  // The length test leaves a file named just ".exe" alone instead of giving an empty base.
  if (base.size() > 4 && base.ends_with(".exe")) base.resize(base.size() - 4);
  return base;
}

std::vector<std::string> EditorCommand() {
  for (const char* var : {"VISUAL", "EDITOR"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      // The variable may hold options as well as a program: "ed -s" gives two arguments. A value
      // of blanks alone gives no words, and the next variable is tried.
      std::vector<std::string> words = SplitCommandLine(v);
      if (!words.empty()) return words;
    }
  }
  return {"xdg-open"};
}

std::string OwnExecutable() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  // A full buffer may hold a cut path, so it counts as failure rather than naming some other file.
  if (n <= 0 || size_t(n) >= path.size()) return {};
  path.resize(size_t(n));
  return path;
}

bool IsAddress(std::string_view s) {
  const size_t colon = s.find("://");
  if (colon != std::string_view::npos && colon > 0) {
    for (size_t i = 0; i < colon; ++i) {
      const char c = s[i];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
            c == '.'))
        return false;
    }
    return true;
  }
  return LowerAscii(s.substr(0, 7)) == "mailto:";
}

bool Openable(const std::string& target) { return IsAddress(target) || FileGetAttr(AnsiString(target)) != -1; }

// The caller must hold startedMutex, which is not recursive. waitpid gives 0 only for a child
// still running; a finished child and an error both drop the entry, so a pid that can no longer be
// waited for does not stay in the list.
void ReapLocked() {
  for (size_t i = 0; i < started.size();) {
    int status;
    const pid_t r = waitpid(started[i], &status, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    started.erase(started.begin() + std::ptrdiff_t(i));
  }
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

bool NoDisplay(const AnsiString& what) {
  UiService& ui = GetUiService();
  if (ui.HasDisplay()) return false;
  ui.Notice("Nothing started (no display): " + what);
  return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    // Kept per argument and toggled by each grouping quote, so a"b c"d is one argument, ab cd. An
    // unclosed quote runs to the end of the line, and "" alone still yields an empty argument.
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote. With two, one
          // backslash is added and the quote is left for the next pass, where it opens or closes a
          // group.
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (c == '"') {
        // Inside quotes, a doubled quote is a literal one.
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::vector<std::string> MapShellProgram(std::vector<std::string> argv) {
  if (argv.empty()) return argv;
  const std::string base = ProgramBase(argv[0]);
  std::vector<std::string> program;
  if (base == "explorer") {
    program = {"xdg-open"};
    // Without an argument xdg-open would have nothing to open, so the current folder is passed.
    if (argv.size() == 1) argv.push_back(".");
  } else if (base == "notepad") {
    program = EditorCommand();
  } else if (base == "orvt") {
    const std::string self = OwnExecutable();
    if (self.empty()) return argv;
    program = {self};
  } else {
    return argv;
  }
  // The replacement may be several words, and the caller's arguments follow all of them: "notepad
  // a.txt" with the editor "ed -s" becomes ed, -s, a.txt.
  program.insert(program.end(), argv.begin() + 1, argv.end());
  return program;
}

StartResult StartProcess(const std::vector<std::string>& argv) {
  StartResult result;
  if (argv.empty() || argv[0].empty()) {
    result.error = ENOENT;
    return result;
  }
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay unchanged until posix_spawnp
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Closes descriptors from 3 up in the child. Standard output and error remain shared with this
  // process.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // An ignored signal stays ignored in a newly started program, and the signal mask is inherited
  // too, so both are reset for the child.
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  std::lock_guard lock(startedMutex);
  ReapLocked();
  pid_t pid = -1;
  // posix_spawnp returns the error number itself, so rc is kept rather than errno.
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    result.error = rc;
    return result;
  }
  started.push_back(pid);
  lastStarted = pid;
  result.started = true;
  result.pid = pid;
  return result;
}

pid_t LastStartedProcess() {
  std::lock_guard lock(startedMutex);
  return lastStarted;
}

int WaitForStartedProcess(pid_t pid) {
  {
    std::lock_guard lock(startedMutex);
    auto it = std::find(started.begin(), started.end(), pid);
    if (it == started.end()) return -1;
    // Taking the pid off the list makes this call the only one to collect it, and lets the
    // blocking wait run without the mutex, so other starts are not held up. A second wait for the
    // same pid gives -1.
    started.erase(it);
  }
  int status = 0;
  pid_t r;
  do r = waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  return r == pid ? status : -1;
}

void ReapStartedProcesses() {
  std::lock_guard lock(startedMutex);
  ReapLocked();
}

bool ShellOpen(const AnsiString& target, const AnsiString& verb) {
  const std::string v = LowerAscii(verb.view());
  // Tested before the display, so an unsupported verb fails without a notice.
  if (v != "open" && v != "explore") return false;
  if (NoDisplay(target)) return false;
  return StartProcess({"xdg-open", target.str()}).started;
}

bool CallExecutable(const AnsiString& commandLine, const AnsiString&, const AnsiString&) {
  if (NoDisplay(commandLine)) return false;
  const std::vector<std::string> argv = MapShellProgram(SplitCommandLine(commandLine.view()));
  if (argv.empty()) return false;
  if (StartProcess(argv).started) return true;
  // What the shell would still open: the whole line as a name, or its one argument.
  std::vector<std::string> targets{Trimmed(commandLine.view())};
  // The whole line serves names with blanks and no quotes, such as My report.pdf, which splits
  // into two arguments. The single argument serves the quoted form, whose quotes are not part of
  // the file name.
  if (argv.size() == 1) targets.push_back(argv[0]);
  for (const std::string& target : targets)
    if (!target.empty() && Openable(target)) return StartProcess({"xdg-open", target}).started;
  return false;
}
