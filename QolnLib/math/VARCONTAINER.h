// The one value type of the math engine: a named object holding a number or a
// text. Arithmetic never mixes the two kinds: an operand of the other kind
// leaves the left operand as the result, and nothing is converted.
//
// Copying differs by form, and the engine relies on it: copy construction
// copies the name with the value, assignment copies only kind, text and number,
// so a named variable or parameter slot keeps its name when it gets a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "QolnLib/math/SMathObject.h"
#include "platform/rtl/AnsiString.h"

// Numbers are the x87 80-bit extended format (64-bit mantissa, 15-bit
// exponent): results and stored values depend on that precision.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "the math engine needs long double in the x87 extended format");

class SFastMathParser;

enum meTypeOfVar : uint8_t { mtUnknown = 0, mtNumber = 1, mtText = 2 };

class VARCONTAINER : public SMathObject {
public:
  meTypeOfVar kind = mtUnknown;
  AnsiString text;
  long double number = 0;

  VARCONTAINER() = default;
  // A text value.
  explicit VARCONTAINER(AnsiString value) : kind(mtText), text(std::move(value)) {}
  VARCONTAINER(const VARCONTAINER& other) = default;
  VARCONTAINER(VARCONTAINER&& other) noexcept = default;
  VARCONTAINER& operator=(const VARCONTAINER& other);
  VARCONTAINER& operator=(VARCONTAINER&& other) noexcept;
  ~VARCONTAINER() override = default;

  // A number value (kind 1, empty text), keeping the name.
  void SetNumber(long double value);
  // A text value (kind 2, number 0), keeping the name.
  void SetText(AnsiString value);

  // The longest text "+" makes, in bytes.
  static constexpr size_t kMaxTextLength = size_t(16) << 20;

  // Results are anonymous. "/" by a number 0 gives the text "Division by
  // zerro". A result that overflows or is not a number raises the run time's
  // floating-point error (EOverflow, EInvalidOp); a text longer than
  // kMaxTextLength raises EOutOfMemory.
  VARCONTAINER operator+(const VARCONTAINER& right) const;
  VARCONTAINER operator-(const VARCONTAINER& right) const;
  VARCONTAINER operator*(const VARCONTAINER& right) const;
  VARCONTAINER operator/(const VARCONTAINER& right) const;

  // The number the functions read: a number as it is, a text through
  // StrToLDouble (0 without a leading number), anything else 0.
  long double AsNumber() const;

  // The text form. Without a format: "Unknown type", a number with at most nine
  // decimals and no leading zero (.5), a text in apostrophes. A caller's format
  // is used when it takes exactly one value of the kind (a floating or integer
  // conversion for a number, a text conversion for a text); any other format
  // is ignored.
  void GetTextValue(AnsiString& out, const AnsiString& format) const;
  // GetTextValue without the enclosing quotes of a text.
  AnsiString GetAsText(const AnsiString& format) const;

  // Sets the value from a text that may need evaluating with parser (none: an
  // evaluator without variables or libraries); the name stays. Errors become
  // the value's text and a line in parser's error list; nothing is raised.
  void SetValue(const AnsiString& source, SFastMathParser* parser);
};
