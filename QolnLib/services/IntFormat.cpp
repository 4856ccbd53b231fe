/*
 * Turns a printf format and a list of integers into text in two steps. Parse cuts the format into
 * literal pieces and rebuilt single conversions, and fails on whatever it does not know, so
 * snprintf sees just strings assembled here. CountIntConversions stops after that step and counts;
 * FormatIntegers prints piece by piece, taking one value per conversion.
 */
#include "QolnLib/services/IntFormat.h"

#include <cstdio>
#include <vector>

namespace {

// Bounds both the numbers that Parse lets through and the buffer in FormatIntegers, so the two
// stay in step.
constexpr int kMaxWidth = 1024;

// One piece of a format: literal text, or a conversion rebuilt as a format
// string that takes one long long (or one int for 'c').
struct Piece {
  bool conversion = false;
  char kind = 0;
  std::string text;
};

// No digits at all is a success, which lets "%d" and "%.d" through. The limit is tested after each
// digit, so value cannot overflow however long the number is.
bool ReadNumber(std::string_view f, size_t& i) {
  int value = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    value = value * 10 + (f[i] - '0');
    if (value > kMaxWidth) return false;
    ++i;
  }
  return true;
}

bool Parse(std::string_view f, std::vector<Piece>& pieces) {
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
    // Text before a conversion becomes its own piece first, which keeps the output in format
    // order.
    if (!literal.empty()) pieces.push_back({false, 0, std::move(literal)});
    literal.clear();
    Piece p{true, 0, "%"};
    ++i;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) p.text += f[i++];
    size_t start = i;
    if (!ReadNumber(f, i)) return false;
    p.text.append(f.substr(start, i - start));
    if (i < f.size() && f[i] == '.') {
      start = i++;
      if (!ReadNumber(f, i)) return false;
      p.text.append(f.substr(start, i - start));
    }
    // The size is ours to choose: every value goes in as long long.
    if (i < f.size() && (f[i] == 'h' || f[i] == 'l')) {
      const char m = f[i++];
      // Only a doubled letter is skipped: in "%hld" the "l" is then taken as the kind and refused.
      if (i < f.size() && f[i] == m) ++i;
    }
    if (i >= f.size()) return false;
    const char kind = f[i++];
    if (std::string_view("diuoxXc").find(kind) == std::string_view::npos) return false;
    p.kind = kind;
    // "%5.2hd" becomes "%5.2lld" here, matching the long long that FormatIntegers passes.
    if (kind != 'c') p.text += "ll";
    p.text += kind;
    pieces.push_back(std::move(p));
  }
  if (!literal.empty()) pieces.push_back({false, 0, std::move(literal)});
  return true;
}

}  // namespace

int CountIntConversions(std::string_view format, bool allowChar) {
  std::vector<Piece> pieces;
  if (!Parse(format, pieces)) return -1;
  int n = 0;
  for (const Piece& p : pieces) {
    if (p.kind == 'c' && !allowChar) return -1;
    n += p.conversion;
  }
  return n;
}

std::optional<std::string> FormatIntegers(std::string_view format, std::initializer_list<int64_t> values) {
  std::vector<Piece> pieces;
  if (!Parse(format, pieces)) return std::nullopt;
  std::string out;
  auto value = values.begin();
  for (const Piece& p : pieces) {
    if (!p.conversion) {
      out += p.text;
      continue;
    }
    if (value == values.end()) return std::nullopt;
    // Width and precision reach 1024 at most, so even 1024 digits with "0x" before them, 1026
    // characters, fit in these 2112 bytes.
    char buf[2 * kMaxWidth + 64];
    int n;
    if (p.kind == 'c')
      n = std::snprintf(buf, sizeof buf, p.text.c_str(), int(*value));
    else if (p.kind == 'd' || p.kind == 'i')
      n = std::snprintf(buf, sizeof buf, p.text.c_str(), static_cast<long long>(*value));
    else
      n = std::snprintf(buf, sizeof buf, p.text.c_str(), static_cast<unsigned long long>(*value));
    ++value;
    if (n < 0) return std::nullopt;
    // %c may write a zero byte, which belongs to the text.
    out.append(buf, size_t(n) < sizeof buf ? size_t(n) : sizeof buf - 1);
  }
  return out;
}
