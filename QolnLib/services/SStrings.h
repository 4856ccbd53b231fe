// SStrings: a list of texts whose capacity is fixed when it is made, filled by
// splitting a text at one separator character (BreakList). The capacities the
// callers choose are limits of their formats: a list that is full throws the
// plain text "SStrings capacity error" (caught as const char*).
//
// Code that splits text read from files or typed by users should size its list
// with CountBreakPieces first, so ordinary input never reaches that throw.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"

class SStrings : public FOBJECT {
public:
  int32_t count = 0;
  int32_t capacity = 0;
  // `capacity` texts; slots at `count` and beyond are empty.
  std::unique_ptr<AnsiString[]> items;

  // An empty list of `capacity` slots (a negative capacity counts as 0).
  explicit SStrings(int capacity);
  // The non-empty pieces of text at separator, quote characters dropped.
  SStrings(const AnsiString& text, char separator, int capacity);
  SStrings(const SStrings&) = delete;
  SStrings& operator=(const SStrings&) = delete;

  void Clear() override;
  ~SStrings() override = default;
  // The texts joined by separator; a separator goes before a text only once
  // something has been collected, so leading empty texts leave no trace.
  AnsiString GetBodyAsText(const AnsiString& separator) override;

  // Slot i; an index outside the slots reads the last slot. The count is not
  // checked: slots past it are empty texts.
  AnsiString& operator[](int i) { return items[size_t(SlotOf(i))]; }
  const AnsiString& operator[](int i) const { return items[size_t(SlotOf(i))]; }

  // Appends text; throws "SStrings capacity error" when the list is full.
  void Add(const AnsiString& text);
  // Same count and the same texts in the same order; names and numbers are not compared.
  bool IsEqualTo(const SStrings& other) const;
  // Clear, then the other list's texts in order (throws when they do not fit).
  void Assign(const SStrings& other);

private:
  int SlotOf(int i) const { return i >= 0 && i < capacity ? i : (capacity > 0 ? capacity - 1 : 0); }
};

// Appends the pieces of text between separators to list. A separator at the end
// makes no trailing empty piece and an empty text makes none; empty pieces are
// added only with keepEmpty; with dropQuotes the double quote and the
// apostrophe are left out of the pieces. A zero byte is an ordinary character.
// Throws "SStrings capacity error" when the list is full; the pieces added
// before stay.
void BreakList(const AnsiString& text, SStrings* list, char separator, bool keepEmpty, bool dropQuotes);
void BreakList(const AnsiString& text, SStrings& list, char separator, bool keepEmpty, bool dropQuotes);

// How many pieces BreakList would add with these options: the capacity that
// takes the whole text.
int CountBreakPieces(const AnsiString& text, char separator, bool keepEmpty, bool dropQuotes);
