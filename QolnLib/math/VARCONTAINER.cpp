/*
 * Carries the values of the math engine: assigning them, calculating with them and turning them
 * into text or numbers. Each operator starts from an unnamed copy of its left operand and changes
 * it only when the kinds of both operands suit, so an unsuited pair yields the left value.
 * Floating results go through CheckFloatResult before they are returned. For output, GetTextValue
 * picks the form by kind and GetAsText builds on it.
 */
#include "QolnLib/math/VARCONTAINER.h"

#include "QolnLib/math/MathFloat.h"
#include "QolnLib/services/CheckedFormat.h"
#include "QolnLib/services/StructTXTPrepare.h"
#include "QolnLib/services/Vformat.h"

VARCONTAINER& VARCONTAINER::operator=(const VARCONTAINER& other) {
  if (this == &other) return *this;
  kind = other.kind;
  text = other.text;
  number = other.number;
  return *this;
}

VARCONTAINER& VARCONTAINER::operator=(VARCONTAINER&& other) noexcept {
  if (this == &other) return *this;
  kind = other.kind;
  text = std::move(other.text);
  number = other.number;
  return *this;
}

void VARCONTAINER::SetNumber(long double value) {
  kind = mtNumber;
  text = AnsiString();
  number = value;
}

void VARCONTAINER::SetText(AnsiString value) {
  kind = mtText;
  text = std::move(value);
  number = 0;
}

namespace {

// The left operand's value without its name: where every operator starts.
VARCONTAINER Anonymous(const VARCONTAINER& left) {
  // Built empty and then assigned, because copy construction would bring the name along.
  VARCONTAINER r;
  r = left;
  return r;
}

bool BothNumbers(const VARCONTAINER& a, const VARCONTAINER& b) { return a.kind == mtNumber && b.kind == mtNumber; }

}  // namespace

VARCONTAINER VARCONTAINER::operator+(const VARCONTAINER& right) const {
  VARCONTAINER r = Anonymous(*this);
  if (BothNumbers(*this, right)) {
    r.number = number + right.number;
    CheckFloatResult(r.number, number, right.number);
  } else if (kind == mtText && right.kind == mtText) {
    // A script doubles a text with each x=x+x;: a few lines would ask for
    // more memory than there is.
    if (size_t(text.Length()) + size_t(right.text.Length()) > kMaxTextLength) throw EOutOfMemory();
    r.text += right.text;
  }
  // Number plus text changes nothing: 2 + "a" gives the number 2.
  return r;
}

VARCONTAINER VARCONTAINER::operator-(const VARCONTAINER& right) const {
  VARCONTAINER r = Anonymous(*this);
  if (BothNumbers(*this, right)) {
    r.number = number - right.number;
    CheckFloatResult(r.number, number, right.number);
  }
  return r;
}

VARCONTAINER VARCONTAINER::operator*(const VARCONTAINER& right) const {
  VARCONTAINER r = Anonymous(*this);
  if (BothNumbers(*this, right)) {
    r.number = number * right.number;
    CheckFloatResult(r.number, number, right.number);
  }
  return r;
}

VARCONTAINER VARCONTAINER::operator/(const VARCONTAINER& right) const {
  VARCONTAINER r = Anonymous(*this);
  // Tested before the divisor, so a text divided by 0 stays that text and does not become the
  // error text.
  if (!BothNumbers(*this, right)) return r;
  // Negative zero compares equal to 0 as well, and 0 / 0 ends here too, before a division could
  // make a NaN.
  if (right.number == 0) {
    // The number keeps the left value: only the kind and text say what happened.
    r.kind = mtText;
    r.text = "Division by zerro";
    return r;
  }
  r.number = number / right.number;
  CheckFloatResult(r.number, number, right.number);
  return r;
}

long double VARCONTAINER::AsNumber() const {
  if (kind == mtNumber) return number;
  if (kind == mtText) return StrToLDouble(text);
  return 0;
}

void VARCONTAINER::GetTextValue(AnsiString& out, const AnsiString& format) const {
  // Stays empty when the format is refused or cannot be filled, which selects the default form in
  // the cases below.
  std::optional<std::string> formatted;
  switch (kind) {
    case mtUnknown:
      out = "Unknown type";
      return;
    case mtNumber:
      if (IsOneConversionFormat(format.view(), fcFloating | fcInteger))
        formatted = FormatChecked(format.view(), fcFloating | fcInteger, {static_cast<double>(number)});
      // Both forms narrow the number to double, so digits beyond double precision do not show.
      out = formatted ? AnsiString(std::move(*formatted)) : DoubleToStrAsIs(static_cast<double>(number));
      return;
    case mtText:
      if (IsOneConversionFormat(format.view(), fcText)) formatted = FormatChecked(format.view(), fcText, {text.view()});
      // The apostrophes belong to the default form; a formatted text comes without them.
      out = formatted ? AnsiString(std::move(*formatted)) : "'" + text + "'";
      return;
  }
}

AnsiString VARCONTAINER::GetAsText(const AnsiString& format) const {
  AnsiString out;
  GetTextValue(out, format);
  return GetStringText(out);
}
