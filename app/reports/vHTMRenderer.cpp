#include "app/reports/vHTMRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>

#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vAModule.h"
#include "app/common/vShellLink.h"
#include "app/reports/RepUtils.h"
#include "app/reports/ReportElements.h"
#include "platform/rtl/FileSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHdLineStart = "<!-- #HDLINE# -->";
constexpr std::string_view kHdLineEnd = "<!-- #HDLINE END# -->";
constexpr std::string_view kTmLineStart = "<!-- #TMLINE# -->";
constexpr std::string_view kTmLineEnd = "<!-- #TMLINE END# -->";
constexpr std::string_view kStyles = "<!-- #STYLES# -->";

bool WriteWholeFile(const std::string& path, std::string_view text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  return std::fclose(f) == 0 && ok;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

AnsiString Translate(const char* text) {
  return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text);
}

// Cuts the first start..end block out of text into sub; without both markers
// nothing changes.
void CutSubTemplate(std::string& text, std::string_view start, std::string_view end, zvar& sub) {
  const size_t s = text.find(start);
  if (s == std::string::npos) return;
  const size_t e = text.find(end, s + start.size());
  if (e == std::string::npos) return;
  sub = zvar(AnsiString(text.substr(s + start.size(), e - s - start.size())));
  text.erase(s, e + end.size() - s);
}

std::string ReplaceAll(const std::string& text, std::string_view what, const AnsiString& with, bool skipQuoted) {
  return std::string(zvar(AnsiString(text)).Replace(zvar(AnsiString(what)), zvar(with), skipQuoted).View());
}

}  // namespace

namespace {

// A page that includes one file many times at every level would grow
// exponentially within the nesting limit; past this size includes are dropped.
constexpr size_t kMaxExpandedPage = size_t(64) << 20;

// Every include also costs a fixed amount, so a chain of tiny files that
// include each other many times ends as soon as a large page would.
constexpr size_t kIncludeCost = 1024;

struct IncludeState {
  size_t budget = kMaxExpandedPage;
  // The include files read so far, by path: the page's own, or the whole
  // report's when it keeps them.
  IncludeTexts pageFiles;
  IncludeTexts* files = &pageFiles;
  bool tooLarge = false;
  std::set<std::string>* missingTold = nullptr;  // include files already named as missing
};

std::string ExpandIncludesWithin(std::string_view text, const AnsiString& folder, int depth, IncludeState& state) {
  constexpr std::string_view kTag = "<INCLUDE";
  std::string result;
  size_t pos = 0;
  for (;;) {
    const size_t c = text.find(kTag, pos);
    if (c == std::string_view::npos) break;
    result.append(text.substr(pos, c - pos));
    const size_t g = c + 9 <= text.size() ? text.find('>', c + 9) : std::string_view::npos;
    if (g == std::string_view::npos) {
      pos = c + 1;  // only the "<" goes, so the tag cannot match again
      continue;
    }
    const std::string name(text.substr(c + 9, g - c - 9));
    pos = g + 1;
    if (depth >= kMaxIncludeDepth) {
      ShellMessage(Translate("Includes nested too deep: ") + AnsiString(name));
      continue;
    }
    if (!IsContainedName(name)) {
      ShellMessage(Translate("Include outside the template folder refused: ") + AnsiString(name));
      continue;
    }
    const std::string path = folder.str() + "/" + name;
    auto [it, fresh] = state.files->try_emplace(path);
    if (fresh) {
      std::string read;
      if (ReadFileBytes(AnsiString(path), read)) {
        it->second = std::move(read);
      } else if (!state.missingTold || state.missingTold->insert(path).second) {
        // The page is rendered without it; the message names the file once.
        ShellMessage(Translate("Included file not found: ") + AnsiString(path));
      }
    }
    static const std::string kMissing;
    const std::string& content = it->second ? *it->second : kMissing;
    if (content.size() + kIncludeCost > state.budget) {
      if (!state.tooLarge) ShellMessage(Translate("Included text too large: ") + AnsiString(name));
      state.tooLarge = true;
      state.budget = 0;
      continue;
    }
    state.budget -= content.size() + kIncludeCost;
    result += ExpandIncludesWithin(content, folder, depth + 1, state);
  }
  result.append(text.substr(pos));
  return result;
}

}  // namespace

std::string ExpandIncludes(std::string_view text, const AnsiString& folder, int depth,
                           std::set<std::string>* missingTold, IncludeTexts* readBefore) {
  IncludeState state;
  state.missingTold = missingTold;
  if (readBefore) state.files = readBefore;
  return ExpandIncludesWithin(text, folder, depth, state);
}

std::string ApplySubstitutions(std::string_view text, const std::vector<vRepSUBSTElem>& substs) {
  std::string out;
  size_t pos = 0;
  for (const auto& s : substs) {
    const size_t start = std::min(size_t(s.start), text.size());
    if (start >= pos) out.append(text.substr(pos, start - pos));
    out += s.text.str();
    pos = std::max(pos, std::min(size_t(s.end) + 1, text.size()));
  }
  if (pos < text.size()) out.append(text.substr(pos));
  return out;
}

namespace {

// The output file's folder, made when missing; false (with *madeNot set to
// the folder) when it cannot be made.
bool OutputFolderThere(const std::string& out, std::string* madeNot) {
  const std::string outFolder = FolderOf(out);
  if (QOLNS::DirExists(zvar(AnsiString(outFolder))) || ForceDirs(zvar(AnsiString(outFolder)))) return true;
  *madeNot = outFolder;
  return false;
}

// The whole template file into bytes. A file gone since the listing reads as
// empty (*gone); one that is there but does not read whole fails, so that no
// empty or cut-short copy stands in for it.
bool ReadTemplateFile(const std::string& templateFile, std::string& bytes, bool* gone) {
  int error = 0;
  const bool read = ReadFileBytes(AnsiString(templateFile), bytes, &error);
  *gone = !read && error == ENOENT;
  return read;
}

bool CopyTemplateFile(const std::string& templateFile, const std::string& outputFile) {
  std::string text;
  bool gone = false;
  if (!ReadTemplateFile(templateFile, text, &gone)) return gone;
  return WriteWholeFile(outputFile, text);
}

}  // namespace

bool vHTMRenderer::CopiedAsIs(const std::string& templateFile) const { return !IsPageName(templateFile); }

bool vHTMRenderer::CopyAsIs(const std::string& templateFile, const std::string& outputFile,
                            std::string* folderNotMade) const {
  return OutputFolderThere(outputFile, folderNotMade) && CopyTemplateFile(templateFile, outputFile);
}

int vHTMRenderer::RenderFile(const AnsiString& templateFile, const AnsiString& outputFile) {
  settings.ClearColumnTexts();
  elementFailed = false;
  const std::string out = outputFile.str();
  std::string madeNot;
  if (!OutputFolderThere(out, &madeNot)) {
    ShellMessage(Translate("Cannot create folder: ") + AnsiString(madeNot));
    return 0;
  }

  if (!IsPageName(templateFile.str())) return CopyTemplateFile(templateFile.str(), out) ? 1 : 0;
  const std::string outFolder = FolderOf(out);
  std::string text;
  bool gone = false;
  // A page gone since the listing renders as an empty one.
  if (!ReadTemplateFile(templateFile.str(), text, &gone) && !gone) return 0;

  zvar styles;
  // What the rows of this page's tables take from the log.
  struct PageLogTexts {
    std::unordered_set<std::string>*& page;
    ~PageLogTexts() { page = nullptr; }
  } pageTexts{pageLogTexts};
  pageLogTexts = &logTexts[templateFile.str()];
  pageLogTexts->clear();
  const AnsiString outDir(outFolder + "/");
  const AnsiString pageFolder(FolderOf(templateFile.str()));
  text = ExpandIncludes(text, pageFolder, 0, &missingTold, includesRead);
  CutSubTemplate(text, kHdLineStart, kHdLineEnd, headLineTemplate);
  CutSubTemplate(text, kTmLineStart, kTmLineEnd, timeLineTemplate);

  std::vector<vRepSUBSTElem> substs;
  for (size_t pos = 0;;) {
    const size_t s = text.find("<REP", pos);
    if (s == std::string::npos) break;
    const size_t e = text.find('>', s + 1);
    if (e == std::string::npos) break;  // an unclosed element stays as text
    const std::string attrs = s + 5 <= e ? text.substr(s + 5, e - s - 5) : std::string();
    substs.push_back({int32_t(s), int32_t(e), RenderRepElement(this, zvar(AnsiString(attrs)), outDir, styles)});
    pos = e;
  }
  // A table shown empty would pass for one with no rows.
  if (elementFailed) return 0;
  std::string u = ApplySubstitutions(text, substs);

  if (styles.Length() > 0) u = ReplaceAll(u, kStyles, AnsiString(styles.View()), true);
  // Site texts are plain text, so they are escaped like any other text put into a page.
  AnsiString charSet, title, mainTitle;
  if (module) {
    charSet = HtmlEscape(module->siteSettings.charSet);
    title = HtmlEscape(module->siteSettings.title);
    mainTitle = HtmlEscape(module->siteSettings.mainTitle);
  }
  u = ReplaceAll(u, "%charset%", charSet, false);
  u = ReplaceAll(u, "%title%", title, false);
  u = ReplaceAll(u, "%maintitle%", mainTitle, false);

  substs.clear();
  for (size_t pos = 0;;) {
    const size_t b = u.find("<Z>", pos);
    if (b == std::string::npos) break;
    const size_t z = u.find("</Z>", b + 1);
    if (z == std::string::npos) break;  // an unclosed "<Z>" stays as text
    const zvar inner(AnsiString(b + 3 <= z ? u.substr(b + 3, z - b - 3) : std::string()));
    const zvar translated = globalChanFilt ? globalChanFilt->Render(inner) : inner;
    substs.push_back({int32_t(b), int32_t(z + 3), AnsiString(translated.View())});
    pos = z;
  }
  if (!WriteWholeFile(out, ApplySubstitutions(u, substs))) {
    ShellMessage(Translate("Cannot write file: ") + AnsiString(out));
    return 0;
  }
  return 1;
}
