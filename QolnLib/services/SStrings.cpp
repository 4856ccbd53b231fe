/*
 * Splits a text at one character into a list of fixed size, and joins, compares and copies such
 * lists. ForEachPiece alone decides what a piece is: BreakList passes its pieces to Add, while
 * CountBreakPieces only counts them, so with the same options both agree. Add checks the capacity
 * before it stores.
 */
#include "QolnLib/services/SStrings.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kCapacityError = "SStrings capacity error";

// Walks text by its length (zero bytes included) and hands each finished piece
// to add.
template <class AddPiece>
void ForEachPiece(std::string_view text, char separator, bool keepEmpty, bool dropQuotes, AddPiece&& add) {
  // Also keeps text.back() below valid, which needs at least one character.
  if (text.empty()) return;
  std::string piece;
  auto finish = [&] {
    // Tested after quotes were dropped: a,"",b gives only a and b unless keepEmpty is set.
    if (!piece.empty() || keepEmpty) add(piece);
    piece.clear();
  };
  for (char c : text) {
    // The separator is tested first, so quotes do not protect it: "a,b" split at the comma gives
    // two pieces.
    if (c == separator) finish();
    else if (!(dropQuotes && (c == '"' || c == '\''))) piece += c;
  }
  if (text.back() != separator) finish();
}

}  // namespace

SStrings::SStrings(int capacity) : capacity(capacity > 0 ? capacity : 0) {
  // One hidden slot at least, so the accessor of a list without capacity has a
  // text to answer.
  items = std::make_unique<AnsiString[]>(size_t(this->capacity > 0 ? this->capacity : 1));
}

SStrings::SStrings(const AnsiString& text, char separator, int capacity) : SStrings(capacity) {
  BreakList(text, this, separator, false, true);
}

void SStrings::Clear() {
  // operator[] can reach slots past count, so old texts must not stay there.
  for (int32_t i = 0; i < count; ++i) items[size_t(i)] = AnsiString();
  count = 0;
}

AnsiString SStrings::GetBodyAsText(const AnsiString& separator) {
  AnsiString out;
  for (int32_t i = 0; i < count; ++i) {
    // Tests the collected text, not the index: "", "a", "", "b" joined with "," give "a,,b".
    if (!out.IsEmpty()) out += separator;
    out += items[size_t(i)];
  }
  return out;
}

void SStrings::Add(const AnsiString& text) {
  if (count >= capacity) throw kCapacityError;
  items[size_t(count)] = text;
  ++count;
}

bool SStrings::IsEqualTo(const SStrings& other) const {
  if (count != other.count) return false;
  for (int32_t i = 0; i < count; ++i)
    if (!(items[size_t(i)] == other.items[size_t(i)])) return false;
  return true;
}

void SStrings::Assign(const SStrings& other) {
  // Without this, Clear would empty the source before it is copied.
  if (&other == this) return;
  Clear();
  for (int32_t i = 0; i < other.count; ++i) Add(other.items[size_t(i)]);
}

void BreakList(const AnsiString& text, SStrings* list, char separator, bool keepEmpty, bool dropQuotes) {
  if (!list) return;
  ForEachPiece(text.view(), separator, keepEmpty, dropQuotes,
               [list](const std::string& piece) { list->Add(AnsiString(piece)); });
}

void BreakList(const AnsiString& text, SStrings& list, char separator, bool keepEmpty, bool dropQuotes) {
  BreakList(text, &list, separator, keepEmpty, dropQuotes);
}

int CountBreakPieces(const AnsiString& text, char separator, bool keepEmpty, bool dropQuotes) {
  int n = 0;
  ForEachPiece(text.view(), separator, keepEmpty, dropQuotes, [&n](const std::string&) { ++n; });
  return n;
}
