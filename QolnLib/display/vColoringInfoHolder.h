// The colouring rules of the edit engine. A rule recognises a piece of a
// line that starts at a given position (a listed word, a symbol character, a
// comment to the end of the line, a quoted text) and carries the font that
// piece is drawn in. The engine keeps its rules in priority order; the rule
// at list position i (counting from 1) is font number i of its font changes.
#pragma once

#include <cstdint>

#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/vFont.h"

class vCustomColoringInfoHolder {
public:
  vFont font;

  vCustomColoringInfoHolder() = default;
  vCustomColoringInfoHolder(const vCustomColoringInfoHolder&) = delete;
  vCustomColoringInfoHolder& operator=(const vCustomColoringInfoHolder&) = delete;
  virtual ~vCustomColoringInfoHolder() = default;
  // True when the rule matches a piece starting at position: [start, end),
  // start being position. On false, start and end mean nothing.
  virtual bool IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end);
};

// A listed word standing alone: at the line's start or after a delimiter, and
// at its end or before one. The first word whose characters are there
// decides, delimited or not.
class vWordsColoringInfoHolder : public vCustomColoringInfoHolder {
public:
  ObjArray<zvar> words;
  zvar delimiters;

  bool IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) override;
};

// One character of the symbol set.
class vSymbolColoringInfoHolder : public vCustomColoringInfoHolder {
public:
  zvar symbols;

  bool IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) override;
};

// "//" and the rest of the line.
class vELCommentColoringInfoHolder : public vCustomColoringInfoHolder {
public:
  bool IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) override;
};

// A text opened by either quote character and closed by the next double quote
// or apostrophe (either), the closing quote included; unclosed, it runs to the
// end of the line. A quote in the last column opens nothing.
class vSBrColoringInfoHolder : public vCustomColoringInfoHolder {
public:
  char firstQuote = 0;
  char secondQuote = 0;

  bool IsNeedHighLightAt(int32_t position, zvar& line, int32_t& start, int32_t& end) override;
};
