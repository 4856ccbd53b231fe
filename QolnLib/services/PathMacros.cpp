/*
 * Turns stored paths with macros into real ones. ExpandPathMacros first works out the program
 * folder and the documents folder, builds a QuoteShield over the path and both folders, replaces
 * the folder macros in table order, then the clock macros, and turns the shielded quotes back
 * last. The program folder is worked out anew on each call, so a changed $ORVANTA_ROOT takes
 * effect at the next one. MakeAppPathAbsolute reuses the %APP_ROOT% expansion for relative paths.
 */
#include "QolnLib/services/PathMacros.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/RunTimeFiles.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"

namespace {

// The length test keeps a bare "/" whole, while "/opt/app//" ends as "/opt/app".
AnsiString WithoutTrailingDelimiters(AnsiString p) {
  while (p.Length() > 1 && IsPathDelimiter(p.view().back())) p = ExcludeTrailingPathDelimiter(p);
  return p;
}

std::string RunningProgramFolder() {
  std::string buf(256, '\0');
  for (;;) {
    // readlink adds no zero byte and cuts a long target without an error. A completely filled
    // buffer therefore counts as cut: 256 bytes into 256 means another round with 512.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (size_t(n) < buf.size()) {
      buf.resize(size_t(n));
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return ExtractFileDir(AnsiString(buf)).str();
}

// Inserted folder names may hold quote characters (an apostrophe in a user
// name), which must not open a quoted section that hides the later macros. They
// travel as two control bytes that occur nowhere in the texts and are turned
// back at the end.
class QuoteShield {
public:
  explicit QuoteShield(std::string_view allTexts) {
    int found = 0;
    for (int b = 1; b < 32 && found < 2; ++b)
      if (allTexts.find(char(b)) == std::string_view::npos) stand_[found++] = char(b);
    // Both bytes are needed to tell the two quote kinds apart. With fewer than two free values
    // from 1 to 31, Protect and Restore leave quotes as they are.
    active_ = found == 2;
  }

  zvar Protect(std::string_view text) const {
    std::string s(text);
    if (active_)
      for (char& c : s) {
        if (c == '"') c = stand_[0];
        else if (c == '\'') c = stand_[1];
      }
    return zvar(s);
  }

  AnsiString Restore(const zvar& text) const {
    std::string s(text.View());
    if (active_)
      for (char& c : s) {
        if (c == stand_[0]) c = '"';
        else if (c == stand_[1]) c = '\'';
      }
    return AnsiString(std::move(s));
  }

private:
  char stand_[2] = {0, 0};
  bool active_ = false;
};

std::string DocumentsFolder(const std::string& appRoot) {
  WideString docs;
  if (GetSpecialFolderLocation(CSIDL_PERSONAL, docs)) {
    const std::string s = WideToUtf8(docs).str();
    if (!s.empty()) return s;
  }
  // Never an empty text: "%MY_DOCUMENTS%/x" would become the rooted "/x".
  return appRoot;
}

}  // namespace

AnsiString GetAppRootFolder() {
  const char* env = std::getenv("ORVANTA_ROOT");
  if (env && *env) return WithoutTrailingDelimiters(ExpandFileName(AnsiString(env)));
  return WithoutTrailingDelimiters(AnsiString(RunningProgramFolder()));
}

AnsiString ExpandPathMacros(const AnsiString& path) {
  if (path.IsEmpty()) return path;
  const std::string root = GetAppRootFolder().str();
  const std::string docs = DocumentsFolder(root);
  // The path has to be included: a control byte already in it could otherwise be chosen, and
  // Restore would turn it into a quote.
  const QuoteShield shield(path.str() + root + docs);

  const std::pair<const char*, std::string> folders[] = {
      {"%APP_ROOT%", root},
      {"%LOG_FOLDER%", root + "/log_files"},
      {"%REP_FOLDER%", root + "/rep_files"},
      {"%PROJECTS%", root + "/" + std::string(runtimefiles::kProjects)},
      {"%FILTERS%", root + "/filters"},
      {"%SRCS%", root + "/sources"},
      {"%REP_TEMPLATES%", root + "/" + std::string(runtimefiles::kTemplates)},
      {"%MY_DOCUMENTS%", docs},
  };
  zvar work(path);
  // Each round searches the result of the one before, so moving a row in the table changes which
  // macro names inside a replaced value are still found.
  for (const auto& [macro, value] : folders) work = work.Replace(zvar(macro), shield.Protect(value), true);

  uint16_t year, month, day, hour, minute, second, msec;
  DecodeDateTime(Now(), year, month, day, hour, minute, second, msec);
  char dateTime[64], date[32], time[32];
  std::snprintf(dateTime, sizeof dateTime, "%02d-%02d-%04d_%02d-%02d_", day, month, year, hour, minute);
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", day, month, year);
  std::snprintf(time, sizeof time, "%02d-%02d-%02d", hour, minute, second);
  work = work.Replace(zvar("%CUR_DATETIME%"), zvar(dateTime), true);
  work = work.Replace(zvar("%CUR_DATE%"), zvar(date), true);
  work = work.Replace(zvar("%CUR_TIME%"), zvar(time), true);
  return shield.Restore(work);
}

zvar MakeAppPathAbsolute(const zvar& path) {
  if (IsAbsolutePath(path.View())) return path;
  // Only the prefix is expanded here. Macros inside the path itself stay in the result, so
  // "%CUR_DATE%/x" comes back below the root with its macro intact.
  return zvar(ExpandPathMacros("%APP_ROOT%")) + "/" + path.Trim("\\/");
}
