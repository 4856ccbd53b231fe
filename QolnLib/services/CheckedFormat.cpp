/*
 * Fills printf-style formats without handing the caller's format to printf. Parse splits a format
 * into literal pieces and conversions and refuses it as a whole at the first thing it does not
 * accept. CountFormatConversions counts the conversions found, while FormatChecked walks the
 * pieces in order and gives each conversion the next value. Convert writes a number through a
 * conversion text rebuilt to match the type it passes, and leaves texts to PadText.
 */
#include "QolnLib/services/CheckedFormat.h"

#include <cmath>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace {

constexpr int kMaxWidth = 1024;

// One piece of a format: literal text, or a conversion rebuilt without its
// length modifier (the value's type is ours to choose).
struct Piece {
  // Class 0 marks a literal piece; a width or precision of -1 means that none was given.
  FormatClass cls = FormatClass(0);
  char kind = 0;
  std::string flags;
  int width = -1;
  int precision = -1;
  std::string text;  // the literal text of a non-conversion piece
};

// Digits may be absent: the result is then true with value 0 and i unmoved, which is how Parse
// tells a missing width from a given one.
bool ReadNumber(std::string_view f, size_t& i, int& value) {
  value = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    value = value * 10 + (f[i] - '0');
    // Checked after each digit, so value never grows past 10249 and cannot overflow however long
    // the digit run is.
    if (value > kMaxWidth) return false;
    ++i;
  }
  return true;
}

FormatClass ClassOf(char kind) {
  if (std::string_view("fFeEgGaA").find(kind) != std::string_view::npos) return fcFloating;
  if (std::string_view("diuoxX").find(kind) != std::string_view::npos) return fcInteger;
  if (kind == 'c') return fcChar;
  if (kind == 's') return fcText;
  return FormatClass(0);
}

// Only integers may carry a length modifier (it is read and dropped).
bool ModifierFits(FormatClass cls, std::string_view modifier) {
  if (modifier.empty()) return true;
  return cls == fcInteger && (modifier == "h" || modifier == "hh" || modifier == "l" || modifier == "ll");
}

bool Parse(std::string_view f, unsigned classes, std::vector<Piece>& pieces) {
  std::string literal;
  size_t i = 0;
  while (i < f.size()) {
    if (f[i] != '%') {
      literal += f[i++];
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      literal += '%';
      i += 2;
      continue;
    }
    // The literal so far is stored before the conversion, which keeps the pieces in format order.
    if (!literal.empty()) pieces.push_back({FormatClass(0), 0, {}, -1, -1, std::move(literal)});
    // A moved-from string has no specified content, so it is emptied before reuse.
    literal.clear();
    Piece p;
    ++i;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) p.flags += f[i++];
    // Leading zeros were taken as flags: "%05d" has the flag "0" and the width 5.
    const size_t widthStart = i;
    int number = 0;
    if (!ReadNumber(f, i, number)) return false;
    if (i > widthStart) p.width = number;
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (!ReadNumber(f, i, number)) return false;
      // A "." without digits means precision 0, as in printf.
      p.precision = number;
    }
    const size_t modifierStart = i;
    while (i < f.size() && (f[i] == 'h' || f[i] == 'l')) ++i;
    const std::string_view modifier = f.substr(modifierStart, i - modifierStart);
    if (i >= f.size()) return false;
    p.kind = f[i++];
    p.cls = ClassOf(p.kind);
    // Class 0 matches no mask, so "*", "$", "n" and "p" fail here, having been read as the
    // conversion letter.
    if (!(p.cls & classes) || !ModifierFits(p.cls, modifier)) return false;
    // A character or a text takes only left alignment, and a character no precision.
    if ((p.cls == fcChar || p.cls == fcText) && p.flags.find_first_not_of('-') != std::string::npos) return false;
    if (p.cls == fcChar && p.precision >= 0) return false;
    pieces.push_back(std::move(p));
  }
  if (!literal.empty()) pieces.push_back({FormatClass(0), 0, {}, -1, -1, std::move(literal)});
  return true;
}

std::string ConversionText(const Piece& p, const char* modifier) {
  // An integer "%-8.3ld" comes out as "%-8.3lld" when the modifier passed is "ll".
  std::string s = "%" + p.flags;
  if (p.width >= 0) s += std::to_string(p.width);
  if (p.precision >= 0) s += "." + std::to_string(p.precision);
  s += modifier;
  s += p.kind;
  return s;
}

int64_t CutToInteger(double v) {
  if (std::isnan(v)) return 0;
  // As a double this limit is 2 to the 63rd, the first value that does not fit, hence the >= test.
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// A text conversion by hand: the text may hold zero bytes, which printf's %s
// would stop at.
std::string PadText(const Piece& p, std::string_view text) {
  // Width and precision count bytes here, not characters.
  if (p.precision >= 0 && text.size() > size_t(p.precision)) text = text.substr(0, size_t(p.precision));
  std::string out(text);
  if (p.width > 0 && out.size() < size_t(p.width)) {
    const size_t pad = size_t(p.width) - out.size();
    if (p.flags.find('-') != std::string::npos)
      out.append(pad, ' ');
    else
      out.insert(0, pad, ' ');
  }
  return out;
}

std::optional<std::string> Convert(const Piece& p, const FormatArg& v) {
  AnsiString out;
  switch (p.cls) {
    case fcFloating:
      if (v.kind == FormatArg::kText) return std::nullopt;
      out.sprintf(ConversionText(p, "").c_str(), v.kind == FormatArg::kInteger ? double(v.integer) : v.floating);
      break;
    case fcInteger: {
      if (v.kind == FormatArg::kText) return std::nullopt;
      const int64_t n = v.kind == FormatArg::kInteger ? v.integer : CutToInteger(v.floating);
      // The other integer letters are unsigned in printf, so -1 under "%x" prints as sixteen f
      // digits.
      if (p.kind == 'd' || p.kind == 'i')
        out.sprintf(ConversionText(p, "ll").c_str(), static_cast<long long>(n));
      else
        out.sprintf(ConversionText(p, "ll").c_str(), static_cast<unsigned long long>(n));
      break;
    }
    case fcChar: {
      if (v.kind == FormatArg::kText) return std::nullopt;
      const int64_t n = v.kind == FormatArg::kInteger ? v.integer : CutToInteger(v.floating);
      // %c may write a zero byte, which belongs to the text.
      out.sprintf(ConversionText(p, "").c_str(), static_cast<int>(static_cast<unsigned char>(n)));
      break;
    }
    case fcText:
      if (v.kind != FormatArg::kText) return std::nullopt;
      return PadText(p, v.text);
  }
  return out.str();
}

}  // namespace

int CountFormatConversions(std::string_view format, unsigned classes) {
  std::vector<Piece> pieces;
  if (!Parse(format, classes, pieces)) return -1;
  int n = 0;
  // Literal pieces have class 0 and add nothing.
  for (const Piece& p : pieces) n += p.cls != 0;
  return n;
}

std::optional<std::string> FormatChecked(std::string_view format, unsigned classes,
                                         std::initializer_list<FormatArg> values) {
  std::vector<Piece> pieces;
  if (!Parse(format, classes, pieces)) return std::nullopt;
  std::string out;
  auto value = values.begin();
  for (const Piece& p : pieces) {
    if (p.cls == 0) {
      out += p.text;
      continue;
    }
    if (value == values.end()) return std::nullopt;
    // Each conversion uses up one value: "%d%%" with 50 gives "50%".
    std::optional<std::string> piece = Convert(p, *value++);
    if (!piece) return std::nullopt;
    out += *piece;
  }
  return out;
}
