#include "platform/rtl/PlainText.h"

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t last = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, last)) {
    out.append(text, last, at - last);
    out.append(to);
    last = at + from.size();
  }
  out.append(text, last, std::string_view::npos);
  return out;
}

namespace {

struct Break {
  size_t begin, end;  // begin is npos when no break follows
};

// The lines between the breaks that nextBreak finds after a position.
template <class NextBreak>
std::vector<std::string_view> LinesBetween(std::string_view text, NextBreak nextBreak) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (Break b = nextBreak(start); b.begin != std::string_view::npos; b = nextBreak(start)) {
    lines.push_back(text.substr(start, b.begin - start));
    start = b.end;
  }
  lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  return LinesBetween(text, [text](size_t from) {
    const size_t at = text.find_first_of("\r\n", from);
    if (at == std::string_view::npos) return Break{at, at};
    return Break{at, text.compare(at, 2, "\r\n") == 0 ? at + 2 : at + 1};
  });
}

std::vector<std::string_view> SplitLfLines(std::string_view text) {
  return LinesBetween(text, [text](size_t from) {
    const size_t lf = text.find('\n', from);
    if (lf == std::string_view::npos) return Break{lf, lf};
    return Break{lf > from && text[lf - 1] == '\r' ? lf - 1 : lf, lf + 1};
  });
}

std::vector<std::string_view> SplitCrLfLines(std::string_view text) {
  return LinesBetween(text, [text](size_t from) {
    const size_t at = text.find("\r\n", from);
    return Break{at, at == std::string_view::npos ? at : at + 2};
  });
}

std::string PercentEncoded(std::string_view text, PercentSlash slash) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved || (c == '/' && slash == PercentSlash::Kept)) {
      out += ch;
    } else {
      out += '%';
      AppendHexByte(out, c);
    }
  }
  return out;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = byte(i);
    // A UTF-8 sequence stays whole, unless it encodes a C1 control.
    const size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 1;
    bool whole = length > 1 && i + length <= text.size();
    for (size_t k = 1; whole && k < length; ++k) whole = (byte(i + k) & 0xc0) == 0x80;
    if (whole) {
      if (c == 0xc2 && byte(i + 1) <= 0x9f)
        out += '?';
      else
        out.append(text.substr(i, length));
      i += length;
      continue;
    }
    out += c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) ? '?' : char(c);
    ++i;
  }
  return out;
}
