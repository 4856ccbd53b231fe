/*
 * Expands "#include" lines depth first into one flat list of lines. ReplaceIncludesN sets up an
 * IncludeWalk, which the recursive Expand calls share: the base folder, the chain of open files,
 * the line break and the lines so far. Each include passes its checks in order (name, existence,
 * real location, cycle, depth) before its file is read; a failed check reports a message and drops
 * just that line. Joining waits until the end, because the line break may first turn up in an
 * included file.
 */
#include "QolnLib/services/ReplaceIncludesN.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "QolnLib/services/PathParts.h"
#include "platform/rtl/PlainText.h"

namespace fs = std::filesystem;

namespace {

struct IncludeWalk {
  // Stays the base file's folder for the whole walk, so names inside a nested file are resolved
  // against it too, not against the nested file's own folder.
  std::string folder;       // as the names are joined to it ("" for the current folder)
  fs::path canonicalFolder;
  FOBJLIST<zvar>* errors = nullptr;
  std::vector<fs::path> open;  // the files being expanded, outermost first
  // The line break of the result: the first one met, the text's own first.
  std::string separator;
  std::vector<std::string> lines;

  void Report(const std::string& message) {
    if (errors) errors->Add(std::make_unique<zvar>(message).release());
  }
  void NoteLineBreak(std::string_view text) {
    if (!separator.empty()) return;
    if (text.find("\r\n") != std::string_view::npos)
      separator = "\r\n";
    else if (text.find('\n') != std::string_view::npos)
      separator = "\n";
  }
  // Copies the line, since the view points into file content that is gone once its Expand call
  // returns.
  void Emit(std::string_view line) { lines.emplace_back(line); }
};

std::string Slashed(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// A name that stays below the folder it is joined to.
bool IsConfinedName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if ((name.size() >= 2 && name[1] == ':') || name.find(":\\") != std::string_view::npos ||
      name.find(":/") != std::string_view::npos)
    return false;
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = name.size();
    // Only a whole component counts: "a/../b" is refused, "a..b" is accepted.
    if (name.substr(at, end - at) == "..") return false;
    at = end + 1;
  }
  return true;
}

// Compares whole components, so "/cfg2/x" is not inside "/cfg" although the text begins alike.
bool IsInside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty name after a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// Resolves links in the part of the path that exists, so one file reached by two names compares
// equal. On an error only "." and ".." are tidied, without looking at the disk.
fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : c;
}

std::string_view IncludeArgument(std::string_view line, size_t at) {
  std::string_view arg = line.substr(at + std::string_view("#include").size());
  // For #include "a.txt" ; note the cut at ";" leaves the quoted name, and trimming gives a.txt.
  arg = arg.substr(0, arg.find_first_of("\r\n;"));
  const char* trimmed = " \"'";
  const size_t b = arg.find_first_not_of(trimmed);
  if (b == std::string_view::npos) return {};
  const size_t e = arg.find_last_not_of(trimmed);
  return arg.substr(b, e - b + 1);
}

void Expand(std::string_view text, int depth, IncludeWalk& walk) {
  walk.NoteLineBreak(text);
  for (std::string_view line : SplitLfLines(text)) {
    // Found anywhere in the line; the rest of that line never reaches the result.
    const size_t at = line.find("#include");
    if (at == std::string_view::npos) {
      walk.Emit(line);
      continue;
    }
    const std::string_view arg = IncludeArgument(line, at);
    if (!IsConfinedName(arg)) {
      walk.Report("Недопустимый путь включения: " + std::string(arg));
      continue;
    }
    const std::string path = walk.folder.empty() ? Slashed(arg) : walk.folder + "/" + Slashed(arg);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      walk.Report("Отсутствует файл: " + path);
      continue;
    }
    const fs::path canonical = Canonical(path);
    // The name check cannot see links, so the resolved location is tested as well.
    if (!IsInside(canonical, walk.canonicalFolder)) {
      walk.Report("Недопустимый путь включения: " + std::string(arg));
      continue;
    }
    // Holds only the files on the current chain, so including one file twice in a row is allowed.
    if (std::find(walk.open.begin(), walk.open.end(), canonical) != walk.open.end()) {
      walk.Report("Циклическое включение файла: " + path);
      continue;
    }
    // The text itself is depth 0, so files may open at depths 1 to 16.
    if (depth >= kMaxIncludeDepth) {
      walk.Report("Слишком глубокая вложенность включений: " + path);
      continue;
    }
    const AnsiString content = LoadStringFrom(AnsiString(path));
    walk.open.push_back(canonical);
    Expand(content.view(), depth + 1, walk);
    walk.open.pop_back();
  }
}

}  // namespace

zvar ReplaceIncludesN(const zvar& text, const zvar& baseFile, FOBJLIST<zvar>* errors) {
  IncludeWalk walk;
  walk.errors = errors;
  walk.folder = Slashed(GetFilePathPart(baseFile.AsAnsiString(), 0).view());
  walk.canonicalFolder = Canonical(walk.folder.empty() ? fs::path(".") : fs::path(walk.folder));
  // Makes an include of the base file itself count as a cycle.
  if (!baseFile.IsEmpty()) walk.open.push_back(Canonical(Slashed(baseFile.View())));
  Expand(text.View(), 0, walk);
  if (walk.separator.empty()) walk.separator = "\r\n";
  std::string out;
  for (size_t i = 0; i < walk.lines.size(); ++i) {
    if (i) out += walk.separator;
    out += walk.lines[i];
  }
  return zvar(out);
}
