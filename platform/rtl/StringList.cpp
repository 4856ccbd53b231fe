/*
 * Holds texts and their object pointers in one vector, items_, and tells a listener about edits.
 * Additions pass through the virtual AddObject, so loading lines, comma text or another list into
 * a sorted TStringList puts the items in order and applies its duplicate rule. Edits end in
 * Changed, which stays quiet while updateCount_ is above zero; the bulk loaders raise that count
 * first and so report once. Find depends on items_ being ordered by Compare under the current case
 * setting.
 */
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/TextCase.h"

namespace {

constexpr const char* kIndexError = "List index out of bounds";

// The cast keeps bytes from 128 up, negative in a signed char, from counting as blanks. A zero
// byte does count here, though IsBlank leaves it out.
bool NeedsQuotes(const std::string& s) {
  if (s.empty()) return true;
  for (const char c : s)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') return true;
  return false;
}

bool IsBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }

}  // namespace

AnsiString& TStrings::operator[](int index) {
  if (index < 0 || index >= Count()) throw kIndexError;
  return items_[size_t(index)].text;
}

const AnsiString& TStrings::operator[](int index) const {
  if (index < 0 || index >= Count()) throw kIndexError;
  return items_[size_t(index)].text;
}

void TStrings::Put(int index, const AnsiString& s) {
  (*this)[index] = s;
  Changed();
}

TObject* TStrings::Objects(int index) const {
  if (index < 0 || index >= Count()) throw kIndexError;
  return items_[size_t(index)].object;
}

void TStrings::PutObject(int index, TObject* object) {
  if (index < 0 || index >= Count()) throw kIndexError;
  items_[size_t(index)].object = object;
  Changed();
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
  InsertObject(Count(), s, object);
  return Count() - 1;
}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  if (index < 0 || index > Count()) throw kIndexError;
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStrings::Delete(int index) {
  if (index < 0 || index >= Count()) throw kIndexError;
  items_.erase(items_.begin() + index);
  Changed();
}

void TStrings::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TStrings::Exchange(int a, int b) {
  if (a < 0 || a >= Count() || b < 0 || b >= Count()) throw kIndexError;
  std::swap(items_[size_t(a)], items_[size_t(b)]);
  Changed();
}

void TStrings::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count()) throw kIndexError;
  Item item = items_[size_t(from)];
  // With the item taken out first, to is its index in the finished list: moving 1 to 3 in A, B, C,
  // D gives A, C, D, B.
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
  Changed();
}

void TStrings::Assign(const TStrings& other) {
  // If both were the same object, the clear below would empty the source too.
  if (this == &other) return;
  BeginUpdate();
  items_.clear();
  for (const Item& item : other.items_) AddObject(item.text, item.object);
  EndUpdate();
}

void TStrings::AddStrings(const TStrings& other) {
  const std::vector<Item> copy = other.items_;  // other may be this list
  BeginUpdate();
  for (const Item& item : copy) AddObject(item.text, item.object);
  EndUpdate();
}

int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < Count(); ++i)
    if (FoldedEquals(items_[size_t(i)].text.view(), s.view())) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].object == object) return i;
  return -1;
}

// The last item gets a line end too; SetText drops the empty piece after it, so reading the text
// back adds no extra item.
AnsiString TStrings::Text() const {
  std::string out;
  for (const Item& item : items_) {
    out += item.text.str();
    out += "\r\n";
  }
  return AnsiString(std::move(out));
}

void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  items_.clear();
  std::vector<std::string_view> lines = SplitLfLines(text.view());
  // A break that ends the text ends its last line rather than starting an empty one.
  if (lines.back().empty()) lines.pop_back();
  for (const std::string_view line : lines) Add(AnsiString(line));
  EndUpdate();
}

// Items a, b c and d"e come out as a,"b c","d""e". A lone empty item gives "", which keeps it
// apart from an empty list.
AnsiString TStrings::CommaText() const {
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i) out += ',';
    const std::string& s = items_[i].text.str();
    if (!NeedsQuotes(s)) {
      out += s;
      continue;
    }
    out += '"';
    for (const char c : s) {
      out += c;
      if (c == '"') out += '"';
    }
    out += '"';
  }
  return AnsiString(std::move(out));
}

void TStrings::SetCommaText(const AnsiString& text) {
  BeginUpdate();
  items_.clear();
  const std::string_view s = text.view();
  size_t p = 0;
  const auto skipBlanks = [&] {
    while (p < s.size() && IsBlank(s[p])) ++p;
  };
  skipBlanks();
  // A pass starts on a non-blank. A comma there reads as an empty item, so a,,b gives three items
  // with the middle one empty; a blank alone also parts items, so a b gives two.
  while (p < s.size()) {
    std::string item;
    if (s[p] == '"') {
      ++p;
      while (p < s.size()) {
        if (s[p] == '"') {
          // A doubled quote stands for one quote in the item; a single one closes it. Without a
          // closing quote the item runs to the end of the text.
          if (p + 1 < s.size() && s[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += s[p++];
      }
    } else {
      while (p < s.size() && s[p] != ',' && !IsBlank(s[p])) item += s[p++];
    }
    Add(AnsiString(std::move(item)));
    skipBlanks();
    if (p < s.size() && s[p] == ',') {
      ++p;
      skipBlanks();
      if (p == s.size()) Add(AnsiString());  // "a," holds an empty last item
    }
  }
  EndUpdate();
}

AnsiString TStrings::Names(int index) const {
  const std::string& s = (*this)[index].str();
  const size_t eq = s.find('=');
  return eq == std::string::npos ? AnsiString() : AnsiString(s.substr(0, eq));
}

AnsiString TStrings::ValueFromIndex(int index) const {
  const std::string& s = (*this)[index].str();
  const size_t eq = s.find('=');
  return eq == std::string::npos ? AnsiString() : AnsiString(s.substr(eq + 1));
}

int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[size_t(i)].text.str();
    const size_t eq = s.find('=');
    if (eq != std::string::npos && FoldedEquals(std::string_view(s).substr(0, eq), name.view())) return i;
  }
  return -1;
}

AnsiString TStrings::Values(const AnsiString& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStrings::SetValue(const AnsiString& name, const AnsiString& value) {
  const int i = IndexOfName(name);
  if (value.IsEmpty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + "=" + value);
  } else {
    // The name is stored as given here, so SIZE with 2 turns Size=1 into SIZE=2; the item keeps
    // its place and object.
    Put(i, name + "=" + value);
  }
}

bool TStrings::LoadFromFile(const AnsiString& fileName) {
  std::string bytes;
  // The file is read before the list is touched, so a failed read leaves the old items.
  if (!ReadFileBytes(fileName, bytes)) return false;
  SetText(AnsiString(std::move(bytes)));
  return true;
}

bool TStrings::SaveToFile(const AnsiString& fileName) const {
  if (fileName.IsEmpty() || IsWindowsOnlyPath(fileName.view())) return false;
  FILE* raw = fopen(OsPath(fileName).c_str(), "wb");
  if (!raw) return false;
  const std::string text = Text().str();
  const bool written = fwrite(text.data(), 1, text.size(), raw) == text.size();
  // fclose writes out what is still buffered and may fail where fwrite did not; it comes first in
  // the test so that the file is closed after a short write too.
  return fclose(raw) == 0 && written;
}

// Nested updates report once, at the outermost end, even when nothing changed. A call without a
// matching BeginUpdate does nothing.
void TStrings::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TStrings::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(*this);
}

// --- TStringList ---

int TStringList::Compare(const AnsiString& a, const AnsiString& b) const {
  return caseSensitive_ ? CompareCollated(a.view(), b.view()) : CompareFolded(a.view(), b.view());
}

// Narrows to lo, the place where s belongs. With dupAccept it goes on to the left after a hit: for
// b in a, b, b, b it hits 1, passes 0 and ends at 1, the first b. Otherwise lo = mid ends the
// search at the hit.
bool TStringList::Find(const AnsiString& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = Compare(items_[size_t(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::AddObject(const AnsiString& s, TObject* object) {
  if (!sorted_) return TStrings::AddObject(s, object);
  int index = 0;
  if (Find(s, index)) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw "String list does not allow duplicates";
  }
  // The base version is named because the override refuses a sorted list. Under dupAccept index is
  // that of the first equal item, so a newer duplicate goes before the older ones.
  TStrings::InsertObject(index, s, object);
  return index;
}

void TStringList::InsertObject(int index, const AnsiString& s, TObject* object) {
  if (sorted_) throw "Operation not allowed on sorted list";
  TStrings::InsertObject(index, s, object);
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(items_[size_t(i)].text, s) == 0) return i;
  return -1;
}

void TStringList::Sort() {
  // Equal texts keep their order, and duplicates stay whatever Duplicates says.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    // Set before Sort so that an OnChange handler it runs already sees a sorted list.
    sorted_ = true;
    Sort();
  }
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  // Find could miss items in a list still in the old order. Compare reads caseSensitive_, so it is
  // set before this.
  if (sorted_) Sort();
}
