// Fuzz entry over the structured configuration text: the reader's parse of any
// bytes, the tree it builds and every typed read of the statements in it.
// Shared by the libFuzzer target and the replay test of the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "QolnLib/services/ConvertFromDfm.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "QolnLib/services/StructTXTPrepare.h"
#include "QolnLib/services/StructTXTReader.h"
#include "fuzz/FuzzCheck.h"

namespace fuzz_structtxt {

// Every plain and typed read a caller may make of one holder, with "key,default"
// texts made from what the text holds, so that odd keys and values reach the readers.
inline void ReadHolder(OBJEQU_HOLDER& holder) {
  std::vector<std::pair<AnsiString, AnsiString>> entries;
  for (auto* n = holder.first; n; n = n->next)
    if (n->item) entries.emplace_back(n->item->name, n->item->value);

  for (const auto& [key, value] : entries) {
    (void)holder.GetValue(key);
    (void)holder.GetNameByValue(value);
    (void)ReadStoredValue(value);
    const AnsiString spec = key + "," + value;
    (void)holder.GetAsIntE(spec);
    (void)holder.GetAsBoolE(spec);
    (void)holder.GetAsColorE(spec);
    (void)holder.GetAsIntE(value);
    (void)holder.GetAsColorE(value);
    (void)holder.LoadAsInt(value, 7);
    (void)holder.LoadAsFloat(value, 0.5);
    (void)holder.LoadAsBool(value, true);
    (void)holder.LoadAsInt(key, -7);
    (void)holder.LoadAsFloat(key + ",", 1e300);
    (void)holder.LoadAsBool(key + ",x", false);
    (void)IsString(value);
    (void)GetStringText(value);
  }
  const AnsiString all = holder.GetAllAsText("=", ";");
  // What the writer gives must read back into a holder without harm.
  OBJEQU_HOLDER again;
  again.AddBreaked(all);
  (void)again.GetAllAsText("=", ";");
}

inline void CheckTree(StructTXTReader& reader, int depth) {
  FUZZ_CHECK(depth <= kStructTXTMaxDepth + 1);
  ReadHolder(reader.holder);
  for (auto* n = reader.children.first; n; n = n->next) {
    StructTXTReader* child = n->item;
    FUZZ_CHECK(child != nullptr);
    FUZZ_CHECK(child->parent == &reader);
    FUZZ_CHECK(child->names.count > 0);
    FUZZ_CHECK(child->name == child->names.first->item->AsAnsiString());
    // The child is found by its first name (an earlier sibling may share it).
    FUZZ_CHECK(reader.FindObjectStruct(child->name) != nullptr);
    CheckTree(*child, depth + 1);
  }
}

// The statement scanners must move forward through any text.
inline void ScanStatements(const AnsiString& text) {
  const char* s = text.c_str();
  const int len = int(std::string_view(s).size());
  int pos = 0;
  int steps = 0;
  while (pos < len) {
    const int before = pos;
    const int kind = (steps & 1) ? IsItObjDef(s, &pos) : IsItVarDef(s, &pos);
    FUZZ_CHECK(pos >= before && pos <= len);
    if (kind == 0) break;
    FUZZ_CHECK(s[pos] == ';' || s[pos] == '{');
    int close = 0;
    // A few closes only: each is a scan to the end, and the reader is what is timed.
    if (s[pos] == '{' && steps < 64 && GetRightClose(s, pos + 1, '{', '}', close))
      FUZZ_CHECK(close > pos && close < len);
    ++pos;
    ++steps;
  }
}

// Mode bits: 0 prepare, 1 remove blanks, 2 parse twice (the second appending),
// 3 record mode for the loads, 4 extended entries, 5 read the text as a form
// description converted first, 6 pretty conversion.
inline int TestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  AnsiString text(in.text);
  if (in.Bit(5)) text = ConvertFromDfm(text, in.Bit(6));

  const bool prepare = in.Bit(0);
  const bool removeSpaces = in.Bit(1);
  StructTXTReader reader;
  reader.holder.recordMode = in.Bit(3);
  reader.holder.extendedEntries = in.Bit(4);
  const int result = reader.ParseText(text, prepare, false, removeSpaces);
  const StructTXTError& error = reader.LastError();
  FUZZ_CHECK(result == error.code);
  FUZZ_CHECK(result >= kStructTXTOk && result <= kStructTXTMarkupInNames);
  if (result != kStructTXTOk) {
    FUZZ_CHECK(!reader.ErrorText().IsEmpty());
    FUZZ_CHECK(error.offset <= text.Length());
    if (error.offset >= 0) FUZZ_CHECK(error.line >= 1 && error.column >= 1);
  } else {
    FUZZ_CHECK(reader.ErrorText().IsEmpty());
  }
  CheckTree(reader, 0);

  if (in.Bit(2)) {
    (void)reader.ParseText(text, prepare, true, removeSpaces);
    CheckTree(reader, 0);
  }

  AnsiString prepared;
  PrepareTextForParsing(text, nullptr, &prepared, removeSpaces);
  FUZZ_CHECK(prepared.Length() <= int(std::string_view(text.c_str()).size()));
  ScanStatements(prepared);
  return 0;
}

}  // namespace fuzz_structtxt
