/*
 * Keeps configuration entries in a linked list and converts between their stored text and typed
 * values. AddBreaked cuts statements into entries, and GetAllAsText writes them out again without
 * decoding. The typed reads and loads split their request with SplitSpec, fetch the text through
 * GetValue and convert it, so they move lastEntry as well. Replacing a key means removing its node
 * and appending a new one, so list order is the order of the latest writes.
 */
#include "QolnLib/services/OBJEQU_HOLDER.h"

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QolnLib/services/StructTXTPrepare.h"
#include "QolnLib/services/Vformat.h"
#include "platform/rtl/PlainText.h"

using StructTXTScan::IsQuote;

namespace {

// A typed request: the non-empty pieces of "key,default"; pieces past
// the second are ignored rather than failing the read.
struct Spec {
  AnsiString key;
  AnsiString def;
  // Counts the pieces past the second too, so callers test for 2 or more to learn whether a
  // default was given.
  int pieces = 0;
};

Spec SplitSpec(const AnsiString& spec) {
  Spec out;
  std::string_view rest = spec.view();
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    // Empty pieces do not count: "a,,5" gives key "a" and default "5", and ",5" gives the key "5"
    // with no default.
    if (!piece.empty()) {
      if (out.pieces == 0)
        out.key = AnsiString(piece);
      else if (out.pieces == 1)
        out.def = AnsiString(piece);
      ++out.pieces;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return out;
}

// Truncated toward zero and held inside the int range, so a huge or broken
// number in a file cannot overflow.
int TruncToInt(long double v) {
  // Must come first: NaN fails both comparisons below and would reach the cast, which is undefined
  // for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0L) return 2147483647;
  if (v <= -2147483648.0L) return -2147483647 - 1;
  return int(v);
}

int TextToInt(const AnsiString& text) { return text.IsEmpty() ? 0 : TruncToInt(atoN(text)); }

double TextToDouble(const AnsiString& text) { return text.IsEmpty() ? 0.0 : double(atoN(text)); }

// Only these two spellings count. Callers accept "1" as well for a default, but a stored "1" reads
// as false.
bool IsTrueText(const AnsiString& text) { return text == "true" || text == "True"; }

// The text between the first and the last quote character, or the whole text
// when it holds none.
std::string_view CutAtQuotes(std::string_view v) {
  const size_t first = v.find_first_of("\"'");
  if (first == std::string_view::npos) return v;
  const size_t last = v.find_last_of("\"'");
  // With a single quote character first and last are the same, and the result is empty.
  return last > first ? v.substr(first + 1, last - first - 1) : std::string_view();
}

}  // namespace

AnsiString ReadStoredValue(const AnsiString& value) {
  std::string_view v = value.view();
  // Cutting comes before decoding; otherwise a quote stored as an escape would be taken for the
  // end of the value.
  if (!v.empty() && IsQuote(v.front())) v = CutAtQuotes(v);
  if (v.find("\\x") == std::string_view::npos) return AnsiString(v);
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    // Both digits must lie inside the text. For "\x41" hi is 4 and lo is 1, giving 65, the letter
    // A; i then skips the rest of the escape.
    if (v[i] == '\\' && i + 3 < v.size() && v[i + 1] == 'x') {
      const int hi = HexDigitValue(v[i + 2]);
      const int lo = HexDigitValue(v[i + 3]);
      const int code = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
      // A zero byte would end the text for every C-string reader after us.
      if (code > 0) {
        out += char(code);
        i += 3;
        continue;
      }
    }
    out += v[i];
  }
  return AnsiString(std::move(out));
}

AnsiString EscapeStoredText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because bytes from 0x80 up can be negative as char and would then pass for control
    // bytes below.
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) continue;
    // Escaping the backslash makes a literal "\x41" in the text come back as those four characters
    // instead of as "A".
    if (b < 0x20 || b == 0x7F || IsQuote(c) || c == '\\') {
      out += "\\x";
      AppendHexByte(out, b);
    } else {
      out += c;
    }
  }
  return AnsiString(std::move(out));
}

AnsiString OBJEQU_HOLDER::GetValue(const AnsiString& key) {
  // Cleared before the search, so afterwards null means a missing key, while an entry with an
  // empty value leaves it set. The returned text is empty in both cases.
  lastEntry = nullptr;
  for (Node* n = first; n; n = n->next) {
    if (n->item && n->item->name == key) {
      lastEntry = n->item;
      return ReadStoredValue(n->item->value);
    }
  }
  return AnsiString();
}

AnsiString OBJEQU_HOLDER::GetValue(const char* key) { return GetValue(AnsiString(key)); }

AnsiString OBJEQU_HOLDER::GetNameByValue(const AnsiString& value) {
  lastEntry = nullptr;
  for (Node* n = first; n; n = n->next) {
    // The value is cut but not decoded, so a text stored with escapes is found only by its escaped
    // form. Unlike GetValue, this also cuts a value that does not start with a quote.
    if (n->item && CutAtQuotes(n->item->value.view()) == value.view()) {
      lastEntry = n->item;
      return n->item->name;
    }
  }
  return AnsiString();
}

int OBJEQU_HOLDER::GetAsIntE(const AnsiString& spec) {
  const Spec s = SplitSpec(spec);
  AnsiString text = GetValue(s.key);
  // An entry with an empty value takes the default just like a missing one. For
  // "maxPopularItems,5" a stored "7.9" gives 7 and no entry gives 5.
  if (text.IsEmpty() && s.pieces >= 2) text = s.def;
  return TextToInt(text);
}

bool OBJEQU_HOLDER::GetAsBoolE(const AnsiString& spec) {
  const Spec s = SplitSpec(spec);
  if (s.pieces == 0) return false;
  const AnsiString stored = GetValue(s.key);
  if (s.pieces == 1 || !stored.IsEmpty()) return IsTrueText(stored);
  return IsTrueText(s.def) || s.def == "1";
}

int OBJEQU_HOLDER::GetAsColorE(const AnsiString& spec) {
  const Spec s = SplitSpec(spec);
  AnsiString text = GetValue(s.key);
  if (text.IsEmpty() && s.pieces >= 2) text = s.def;
  // 255 is full red, as red is the low byte.
  if (text.IsEmpty()) return 255;
  if (text.Pos("0x") > 0) return TruncToInt(atoN(text));
  return GetNamedColor(text);
}

int OBJEQU_HOLDER::LoadAsInt(const AnsiString& spec, int current) {
  const Spec s = SplitSpec(spec);
  const AnsiString stored = GetValue(s.key);
  if (!stored.IsEmpty()) return TruncToInt(atoN(stored));
  if (s.pieces >= 2) return TextToInt(s.def);
  // Reached only without a default, so a request such as "width,5" is never recorded. An existing
  // entry with an empty value is replaced.
  if (recordMode && !s.key.IsEmpty()) AddEntry(s.key, AnsiString(current));
  return current;
}

double OBJEQU_HOLDER::LoadAsFloat(const AnsiString& spec, double current) {
  const Spec s = SplitSpec(spec);
  const AnsiString stored = GetValue(s.key);
  if (!stored.IsEmpty()) return TextToDouble(stored);
  if (s.pieces >= 2) return TextToDouble(s.def);
  if (recordMode && !s.key.IsEmpty()) AddEntry(s.key, DoubleToStrAsIs(current, 15));
  return current;
}

bool OBJEQU_HOLDER::LoadAsBool(const AnsiString& spec, bool current) {
  const Spec s = SplitSpec(spec);
  const AnsiString stored = GetValue(s.key);
  if (!stored.IsEmpty()) return IsTrueText(stored);
  if (s.pieces >= 2) return IsTrueText(s.def) || s.def == "1";
  if (recordMode && !s.key.IsEmpty()) AddEntry(s.key, current ? "true" : "false");
  return current;
}

void OBJEQU_HOLDER::AddBreaked(const AnsiString& statements) {
  const std::string_view text = statements.view();
  // Long runs of statements find the entry to replace through an index of the
  // keys instead of walking the list for each one. A holder that already has
  // a key twice (filled by hand) keeps the plain walk, which finds the first.
  std::unordered_map<std::string, Node*> index;
  // emplace reports false for a key it already holds, which ends the loop and selects the plain
  // walk for the whole run.
  bool indexed = true;
  for (Node* n = first; n && indexed; n = n->next)
    if (n->item) indexed = index.emplace(n->item->name.str(), n).second;
  auto add = [&](const AnsiString& key, const AnsiString& value) {
    if (!indexed) {
      AddEntry(key, value);
      return;
    }
    auto found = index.find(key.str());
    if (found != index.end()) {
      StoreCursor(found->second);
      // The removed node is still in the index here; the assignment after Append must replace it
      // before the key turns up again.
      DeleteCurrent();
    }
    Append(key, value);
    index[key.str()] = last;
  };
  bool inQuotes = false;
  size_t start = 0;
  std::vector<size_t> equals;
  // One pass: statements end at ";" outside quotes, and the "=" outside quotes
  // of each statement are noted on the way.
  for (size_t i = 0; i <= text.size(); ++i) {
    // The end of the text acts as a last ";", which also closes a statement whose quote was never
    // closed.
    const bool atEnd = i == text.size();
    const char c = atEnd ? ';' : text[i];
    if (!atEnd && IsQuote(c)) {
      // Both kinds of quote switch the same flag, so a quoted text must have both escaped, as
      // EscapeStoredText does.
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes && !atEnd) continue;
    if (c == '=') {
      equals.push_back(i);
      continue;
    }
    if (c != ';') continue;
    const std::string_view piece = text.substr(start, i - start);
    if (!piece.empty()) {
      // Pieces between the "=": a "=" that ends the statement adds none.
      size_t pieces = equals.size() + 1;
      // "a=1=" has two "=" but counts as two pieces and stores "1"; "a=" counts as one and "a=b=c"
      // as three, and both give an empty key.
      if (!equals.empty() && equals.back() + 1 == i) --pieces;
      if (pieces == 2) {
        // The noted positions count from the start of the whole text. In "x=1;a=2" the second "="
        // is at 5 and its statement starts at 4, so eq is 1.
        const size_t eq = equals.front() - start;
        const size_t valueEnd = equals.size() > 1 ? equals[1] - start : piece.size();
        add(AnsiString(piece.substr(0, eq)), AnsiString(piece.substr(eq + 1, valueEnd - eq - 1)));
      } else {
        // The empty key is replaced like any other, so a second such piece removes the entry of
        // the first.
        add(AnsiString(), AnsiString());
      }
    }
    equals.clear();
    start = i + 1;
  }
}

AnsiString OBJEQU_HOLDER::GetAllAsText(const AnsiString& eq, const AnsiString& sep) const {
  AnsiString out;
  for (const Node* n = first; n; n = n->next) {
    const OBJEQ* e = n->item;
    if (!e || e->name.IsEmpty() || e->value.IsEmpty()) continue;
    out += e->name;
    out += eq;
    // Written as stored, quotes and escapes included, so a ";" or "=" inside quotes survives a
    // later AddBreaked.
    out += e->value;
    out += sep;
  }
  return out;
}

void OBJEQU_HOLDER::AddEntry(const AnsiString& key, const AnsiString& value) {
  for (Node* n = first; n; n = n->next) {
    if (n->item && n->item->name == key) {
      StoreCursor(n);
      DeleteCurrent();
      // The walk must stop here, since n has left the list and its next can no longer be followed.
      break;
    }
  }
  Append(key, value);
}

void OBJEQU_HOLDER::Append(const AnsiString& key, const AnsiString& value) {
  std::unique_ptr<OBJEQ> entry = extendedEntries ? std::make_unique<OBJEQ_EXT>() : std::make_unique<OBJEQ>();
  entry->name = key;
  entry->value = value;
  // Taken before release, which leaves entry empty as the list takes over the object. Setting
  // lastEntry afterwards also moves it off an entry that was just replaced.
  OBJEQ* added = entry.get();
  Add(entry.release());
  lastEntry = added;
}
