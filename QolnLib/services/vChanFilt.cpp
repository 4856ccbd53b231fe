// The language tables: the folder scan, loading a language, the string
// section and the translation of texts. Forms are in vChanFiltForms.cpp.
#include "QolnLib/services/vChanFilt.h"

#include <string>

#include "QolnLib/core/Optimum.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/PathParts.h"
#include "QolnLib/services/RunTimeFiles.h"
#include "QolnLib/services/SafeSave.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"

vChanFilt* globalChanFilt = nullptr;

namespace {

constexpr std::string_view kBaseName = "English";
using runtimefiles::kUntranslated;
constexpr std::string_view kTxt = runtimefiles::kLanguageExt;
// "active", the name "active.txt" is read under in any case.
constexpr std::string_view kActiveBase =
    runtimefiles::kActiveLanguage.substr(0, runtimefiles::kActiveLanguage.size() - kTxt.size());

// A file's text up to its first zero byte, without a UTF-8 byte-order mark
// (editors on other systems like to add one, and it would hide the first line's
// tag); empty for a missing or unreadable file.
zvar ReadWholeText(const AnsiString& path) {
  const AnsiString bytes = LoadStringFrom(path);
  std::string_view text = bytes.view();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return zvar(text);
}

std::string_view TrimBlanks(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool EndsWithFolded(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && FoldedEquals(s.substr(s.size() - suffix.size()), suffix);
}

// The fallback languages ship with lower-case names, but a translator's copy
// may be spelt otherwise: the exact name first, then any case.
AnsiString FindFileCaseBlind(const AnsiString& folder, std::string_view name) {
  const AnsiString exact = JoinPath(folder, AnsiString(name));
  if (FileExists(exact)) return exact;
  TSearchRec rec;
  AnsiString found;
  if (FindFirst(JoinPath(folder, "*"), 0, rec) == 0) {
    do {
      if (FoldedEquals(rec.Name.view(), name)) {
        found = JoinPath(folder, rec.Name);
        break;
      }
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  return found;
}

int32_t TextHashTag(std::string_view text) {
  if (text.empty()) return 0;
  return int16_t(uint16_t(GetHashCode(text.data(), unsigned(text.size()))));
}

zvar* Tagged(std::string_view text) {
  auto* z = new zvar(text);
  z->searchPos = TextHashTag(text);
  return z;
}

void RefillIndex(vArray<zvar*>& index, FOBJLIST<zvar>& list) {
  if (index.capacity < list.count) index.SetCapacity(list.count + 127);
  index.count = list.count;
  int32_t i = 0;
  for (zvar* z = list.First(); z; z = list.Next()) index.data[i++] = z;
}

// Untranslated texts are meant to be pasted into a string section, where line
// breaks exist only as escapes.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
}

}  // namespace

vChanFilt::~vChanFilt() {
  CloseUnrendered();
  if (globalChanFilt == this) globalChanFilt = nullptr;
}

AnsiString vChanFilt::DefaultRendFolder() { return RunTimePath(runtimefiles::kLanguages); }

bool vChanFilt::IsSafeRendName(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

bool vChanFilt::RendFilePath(std::string_view name, const char* suffix, AnsiString& path) const {
  if (RendFolder.IsEmpty() || !IsSafeRendName(name)) return false;
  path = JoinPath(RendFolder, AnsiString(std::string(name) + suffix));
  return true;
}

bool vChanFilt::IsBaseActive() const { return ActiveRendName.View() == BaseRendName.view(); }

void vChanFilt::BuildTags(std::string_view name) {
  // Two characters, not two bytes: a UTF-8 name must not be cut inside a letter.
  size_t end = 0;
  for (int n = 0; n < 2 && end < name.size(); ++n) end += DecodeUtf8At(name, end).len;
  const std::string two = FoldCase(name.substr(0, end));
  RendOpenTag = zvar("<" + two + ">");
  RendCloseTag = zvar("</" + two + ">");
}

// ---- the folder ----

void vChanFilt::ScanAvailRends() {
  AvailRends.DeleteAll();
  bool haveStored = false;
  std::string stored;
  if (!RendFolder.IsEmpty()) {
    FOBJLIST<vFileRec> entries;
    FillArrayByDirContent(RendFolder, "*.*", entries, false, false);
    for (vFileRec* r = entries.First(); r; r = entries.Next()) {
      // Only text files are languages: a stray folder or "readme.md" is none.
      if (r->attributes & faDirectory) continue;
      const std::string_view file = r->name.view();
      if (!file.ends_with(kTxt)) continue;
      const std::string_view base = file.substr(0, file.size() - kTxt.size());
      if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, base.data(), int(base.size()), kActiveBase.data(),
                         int(kActiveBase.size())) ==
          CSTR_EQUAL) {
        stored = std::string(TrimBlanks(ReadWholeText(JoinPath(RendFolder, r->name)).View()));
        haveStored = true;
        continue;
      }
      if (EndsWithFolded(base, kUntranslated)) continue;
      // Hidden files are editors' leftovers; a name that cannot be joined back
      // to the folder is no language.
      if (base.starts_with(".") || !IsSafeRendName(base)) continue;
      AvailRends.Add(new zvar(base));
    }
  }

  // The stored name builds paths that are deleted and rewritten: only a
  // language of this folder, or the base language, is taken.
  if (haveStored && IsSafeRendName(stored)) {
    const zvar* match = nullptr;
    for (zvar* z = AvailRends.First(); z && !match; z = AvailRends.Next())
      if (z->View() == stored) match = z;
    if (!match && stored == kBaseName) {
      ActiveRendName = zvar(kBaseName);
    } else {
      for (zvar* z = AvailRends.First(); z && !match; z = AvailRends.Next())
        if (FoldedEquals(z->View(), stored)) match = z;
      if (match)
        ActiveRendName = zvar(match->View());
      else if (FoldedEquals(stored, kBaseName))
        ActiveRendName = zvar(kBaseName);
    }
  }

  if (ActiveRendName.IsEmpty() || ActiveRendName.c_str()[0] == 0) {
    BaseRendName = AnsiString(kBaseName);
    ActiveRendName = zvar(kBaseName);
    BuildTags(kBaseName);
  }
}

// ---- loading ----

void vChanFilt::LoadRend(const AnsiString& name) {
  CloseUnrendered();
  BaseRendName = AnsiString(kBaseName);
  ActiveRendName = zvar(name.view());
  BuildTags(name.view());

  zvar work;
  AnsiString path;
  // Names from "active.txt" or the program ("English") may differ in case
  // from the file, as they could where file names are case-blind.
  if (RendFilePath(name.view(), ".txt", path)) {
    const AnsiString found = FindFileCaseBlind(RendFolder, name.str() + ".txt");
    if (!found.IsEmpty()) work = ReadWholeText(found);
  }
  // A language without a file of its own finds its tagged texts in the fallbacks.
  for (const char* fallback : {"russian.txt", "english.txt"}) {
    if (!work.IsEmpty() || RendFolder.IsEmpty()) break;
    const AnsiString found = FindFileCaseBlind(RendFolder, fallback);
    if (!found.IsEmpty()) work = ReadWholeText(found);
  }

  work.ReplaceChar('\n', '\r');
  FOBJLIST<zvar> lines;
  work.SplitByChar(lines, '\r');
  const zvar escLF("\\n"), lf("\n"), escCR("\\r"), cr("\r");
  for (zvar* line = lines.First(); line; line = lines.Next())
    RendLines.Add(new zvar(line->Replace(escLF, lf, true).Replace(escCR, cr, true)));

  Unrendered.DeleteAll();
}

void vChanFilt::PrepareStringSection() {
  int32_t openLine = -1, closeLine = -1, k = 0;
  for (zvar* line = RendLines.First(); line; line = RendLines.Next(), ++k) {
    if (openLine < 0 && line->View().find("<stringSection>") != std::string_view::npos) openLine = k;
    if (openLine >= 0 && line->View().find("</stringSection>") != std::string_view::npos) {
      closeLine = k;
      break;
    }
  }
  if (openLine < 0 || closeLine <= 0) return;

  Keys.DeleteAll();
  Translations.DeleteAll();
  const std::string_view open = RendOpenTag.View();
  const std::string_view close = RendCloseTag.View();
  for (int32_t i = openLine + 1; i < closeLine; ++i) {
    const zvar* line = RendLines.GetItem(i);
    FOBJLIST<zvar> pieces;
    line->SplitByText(pieces, "%=", false, false);
    if (pieces.count != 2) continue;
    Keys.Add(Tagged(pieces.GetItem(0)->View()));
    const std::string_view value = pieces.GetItem(1)->View();
    const size_t at = open.empty() ? std::string_view::npos : value.find(open);
    if (at == std::string_view::npos) {
      // A translation without the active language's tag serves every language.
      Translations.Add(Tagged(value));
      continue;
    }
    const size_t from = at + open.size();
    const size_t to = value.find(close);
    if (to == std::string_view::npos || to <= from)
      Translations.Add(new zvar(""));
    else
      Translations.Add(Tagged(value.substr(from, to - from)));
  }
  RefillIndex(KeyIndex, Keys);
  RefillIndex(TranslationIndex, Translations);
}

// ---- texts ----

int vChanFilt::FindEntry(std::string_view text, bool reverse) const {
  const vArray<zvar*>& index = reverse ? TranslationIndex : KeyIndex;
  const int32_t pairs = KeyIndex.count < TranslationIndex.count ? KeyIndex.count : TranslationIndex.count;
  if (pairs == 0) return -1;
  const int32_t tag = TextHashTag(text);
  for (int32_t i = 0; i < pairs; ++i) {
    const zvar* z = index.data[i];
    // An empty translation stands for "no translation": it is never a match.
    if (z && z->Length() > 0 && z->searchPos == tag && z->View() == text) return i;
  }
  return -1;
}

AnsiString vChanFilt::Render(const char* text, bool reverse) {
  const std::string_view t = text ? std::string_view(text) : std::string_view();
  if (IsBaseActive()) return AnsiString(t);
  const int i = FindEntry(t, reverse);
  if (i >= 0) {
    const zvar* other = (reverse ? KeyIndex : TranslationIndex).data[i];
    return other && other->Length() > 0 ? AnsiString(other->View()) : AnsiString(t);
  }
  if (!reverse && KeyIndex.count > 0 && CollectUnrendered) AddUnrendered(AnsiString(t));
  return AnsiString(t);
}

AnsiString vChanFilt::Render(const AnsiString& text, bool reverse) {
  if (IsBaseActive()) return text;
  if (text.IsEmpty()) return AnsiString();
  const int i = FindEntry(text.view(), reverse);
  if (i >= 0) {
    const zvar* other = (reverse ? KeyIndex : TranslationIndex).data[i];
    return other && other->Length() > 0 ? AnsiString(other->View()) : text;
  }
  if (!reverse && CollectUnrendered) AddUnrendered(text);
  return text;
}

zvar vChanFilt::Render(const zvar& text, bool reverse) {
  if (IsBaseActive()) return text;
  if (text.IsEmpty() || text[0] == 0) return zvar();
  const std::string_view t = text.View();
  const int i = FindEntry(t, reverse);
  if (i >= 0) {
    const zvar* other = (reverse ? KeyIndex : TranslationIndex).data[i];
    return other && other->Length() > 0 ? zvar(other->View()) : text;
  }
  if (!reverse && CollectUnrendered) AddUnrendered(AnsiString(t));
  return text;
}

// ---- untranslated texts and the active name ----

void vChanFilt::AddUnrendered(const AnsiString& text) {
  for (zvar* z = Unrendered.First(); z; z = Unrendered.Next())
    if (z->View() == text.view()) return;
  Unrendered.Add(new zvar(text.view()));
}

void vChanFilt::CloseUnrendered() {
  if (Unrendered.count == 0 || ActiveRendName.IsEmpty() || ActiveRendName.c_str()[0] == 0) return;
  std::string joined;
  for (zvar* z = Unrendered.First(); z; z = Unrendered.Next()) {
    if (!joined.empty()) joined += '\n';
    AppendEscaped(joined, z->View());
    joined += "%=";
  }
  AnsiString path;
  if (RendFilePath(ActiveRendName.View(), (std::string(kUntranslated) + std::string(kTxt)).c_str(), path)) {
    DeleteFile(path);
    const zvar text(joined);
    text.SaveToFile(path, 0, text.Length());
  }
  Unrendered.DeleteAll();
}

void vChanFilt::StoreActiveRendName() {
  if (RendFolder.IsEmpty()) return;
  // Every start stores the name again, mostly unchanged: the file is then
  // left alone, and a change replaces it in one step, so the name is never
  // lost or cut short by a crash in between.
  ReplaceFileIfChanged(JoinPath(RendFolder, runtimefiles::kActiveLanguage), ActiveRendName.View());
}
