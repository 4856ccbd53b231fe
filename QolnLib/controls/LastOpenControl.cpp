/*
 * Keeps a list of used names in memory and moves it to and from one text value in a package file.
 * Add counts uses, SaveTo sorts by those counts and writes the top names through
 * MakeLastOpensText, and LoadFrom reads them back through ParseLastOpensText. Only the order is
 * stored, not the counts. The two container classes add a key, a file path and the handling of
 * missing files, and both load through LoadList.
 */
#include "QolnLib/controls/LastOpenControl.h"

#include <string>
#include <utility>

#include "QolnLib/controls/SimpleSaveConfig.h"
#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/PathParts.h"
#include "QolnLib/services/SStrings.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/TextCase.h"

namespace {

constexpr char kSeparator = '*';
constexpr char kEscape = '\\';

}  // namespace

bool LastOpenControl::Add(const AnsiString& name, bool remove) {
  if (name.IsEmpty()) return false;
  int index = 0;
  // The index is counted beside the walk because Delete takes a position. The method returns right
  // after a deletion, so the walk never goes on over a changed list.
  for (OneLink* link = list.First(); link; link = list.Next(), ++index) {
    if (!FoldedEquals(link->name.view(), name.view())) continue;
    if (remove)
      list.Delete(index);
    else
      ++link->useCount;
    return true;
  }
  if (!remove) list.AddFirst(new OneLink(name));
  return false;
}

bool LastOpenControl::SaveTo(FPACK& package, const AnsiString& key, int attribute) {
  // Neighbours swap only when the later one is used more, so equal counts keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    OneLink* previous = nullptr;
    for (OneLink* link = list.First(); link; previous = link, link = list.Next()) {
      if (previous && link->useCount > previous->useCount) {
        // The contents are exchanged rather than the links, so the walk can go on undisturbed.
        // Counts 1, 3, 2 become 3, 2, 1 in the first pass, and a second pass without a swap ends
        // the loop.
        std::swap(previous->name, link->name);
        std::swap(previous->useCount, link->useCount);
        swapped = true;
      }
    }
  }
  std::vector<AnsiString> names;
  // The cap keeps a saved text within what LoadFrom accepts. A maxCount of zero or less stores an
  // empty text, which loads as an empty list.
  const int limit = maxCount < kMaxStoredNames ? maxCount : kMaxStoredNames;
  for (OneLink* link = list.First(); link && int(names.size()) < limit; link = list.Next()) names.push_back(link->name);
  if (!package.UpdateVarByTextValue(key, MakeLastOpensText(names).c_str(), ZVAR::STRING, false, false)) return false;
  if (ONEOBJECTDESCRIPTOR* d = package.GetObjectRecByNum(-2)) {
    // Only the low eight bits of attribute are kept, so 256 would be stored as 0.
    d->attribute = uint8_t(attribute);
    package.MarkCatalogChanged();
  }
  return true;
}

bool LastOpenControl::LoadFrom(FPACK& package, const AnsiString& key) {
  std::vector<AnsiString> names;
  const ONEOBJECTDESCRIPTOR* d = package.GetObjectRecByName(key);
  // Parsing fills a local vector before Clear runs, so a refused text leaves the list untouched. A
  // missing or deleted key skips the parsing, and the empty vector then empties the list.
  if (d && !d->IsDeleted() &&
      !ParseLastOpensText(AnsiString(package.GetStringValue(key).c_str()), kMaxStoredNames, names))
    return false;
  Clear();
  // Add puts a new name at the front, so the names go in backwards: stored A, B, C is added as C,
  // B, A and ends up as A, B, C.
  for (auto it = names.rbegin(); it != names.rend(); ++it) Add(*it);
  return true;
}

AnsiString MakeLastOpensText(const std::vector<AnsiString>& names) {
  if (names.empty()) return AnsiString();
  // The leading separator is what tells this form from the older one. The names a*b and c become
  // *a\sb*c* here.
  std::string out(1, kSeparator);
  for (const AnsiString& name : names) {
    for (char ch : name.view()) {
      switch (ch) {
        case kEscape: out += "\\\\"; break;
        case kSeparator: out += "\\s"; break;
        case '"': out += "\\d"; break;
        case '\'': out += "\\a"; break;
        default: out += ch;
      }
    }
    out += kSeparator;
  }
  return AnsiString(out);
}

bool ParseLastOpensText(const AnsiString& text, int limit, std::vector<AnsiString>& names) {
  names.clear();
  const std::string_view t = text.view();
  if (t.empty()) return true;
  if (t[0] != kSeparator) {
    // The older form: names followed by "*", quotes dropped, empty pieces skipped.
    const int count = CountBreakPieces(text, kSeparator, false, true);
    // The count is checked before the array of pieces is created, so an overlong text costs no
    // allocation.
    if (count > limit) return false;
    SStrings pieces(count);
    BreakList(text, pieces, kSeparator, false, true);
    for (int i = 0; i < pieces.count; ++i) names.push_back(pieces[i]);
    return true;
  }
  std::string name;
  for (size_t i = 1; i < t.size(); ++i) {
    const char ch = t[i];
    if (ch == kSeparator) {
      if (!name.empty()) {
        // The test comes before the append, so exactly limit names pass. Clearing names keeps a
        // refused text from handing back part of a list.
        if (int(names.size()) >= limit) {
          names.clear();
          return false;
        }
        names.push_back(AnsiString(name));
      }
      name.clear();
    } else if (ch == kEscape && i + 1 < t.size()) {
      // An escape is decoded together with the character after it, which is then skipped. Thus \\s
      // yields a backslash and a plain s, not a separator. A backslash that ends the text is kept
      // as it is.
      const char next = t[i + 1];
      const char meant = next == '\\' ? '\\' : next == 's' ? kSeparator : next == 'd' ? '"' : next == 'a' ? '\'' : 0;
      if (meant) {
        name += meant;
        ++i;
      } else {
        name += ch;  // not one of ours: kept as written
      }
    } else {
      name += ch;
    }
  }
  // A last name without its "*" (a cut text) still counts.
  if (!name.empty()) {
    if (int(names.size()) >= limit) {
      names.clear();
      return false;
    }
    names.push_back(AnsiString(name));
  }
  return true;
}

namespace {

// Opens the package at path for one save or load: a load never makes a file.
bool OpenFor(FPACK& package, const AnsiString& path, bool loading) {
  if (loading && !FileExists(path)) return false;
  return package.Open(path, nullptr, 10000, false);
}

// A missing file is an empty list; a file that cannot be opened leaves the list as it was.
bool LoadList(LastOpenControl& list, const AnsiString& path, const AnsiString& key) {
  if (!FileExists(path)) {
    list.Clear();
    return true;
  }
  FPACK package;
  return OpenFor(package, path, true) && list.LoadFrom(package, key);
}

}  // namespace

bool NAMEDOBJECTSCONTAINER::SaveCfgTo(SimpleSaveConfig& config) {
  if (name.IsEmpty()) {
    StopMessage("Не задано имя для NAMEDOBJECTSCONTAINER", "Stop");
    return false;
  }
  if (config.path.IsEmpty()) return false;
  FPACK package;
  return OpenFor(package, config.path, false) && lastOpens.SaveTo(package, name + ".lastOpens", 0);
}

bool NAMEDOBJECTSCONTAINER::LoadCfgFrom(SimpleSaveConfig& config) {
  if (name.IsEmpty()) {
    StopMessage("Не задано имя для NAMEDOBJECTSCONTAINER", "Stop");
    return false;
  }
  if (config.path.IsEmpty()) return false;
  return LoadList(lastOpens, config.path, name + ".lastOpens");
}

bool VCLMRU::SaveLastOpens(const AnsiString& fileName) {
  if (key.IsEmpty()) return false;
  if (!FileExists(fileName)) {
    // Folders matter only when the file is missing, since an existing file already has its folder.
    // The result of ForceDirs is not looked at; opening the package decides success.
    const zvar folder(GetFilePathPart(fileName, 0).c_str());
    if (folder.Length() > 0) ForceDirs(folder);
  }
  FPACK package;
  return OpenFor(package, fileName, false) && lastOpens.SaveTo(package, key, attribute);
}

bool VCLMRU::LoadLastOpens(const AnsiString& fileName) {
  if (key.IsEmpty()) return false;
  return LoadList(lastOpens, fileName, key);
}
