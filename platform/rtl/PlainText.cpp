#include "platform/rtl/PlainText.h"

#include "platform/rtl/Utf8.h"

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

namespace {

// Characters that reorder the text shown around them, so that a server's
// name could make its line read other than it is.
bool IsBidiControl(char32_t cp) {
  return cp == 0x061c || cp == 0x200e || cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

namespace {

// The text with every character Printable would not show handed to replace,
// with its bytes, and every other character kept whole.
template <class Replace>
std::string Cleaned(std::string_view text, Replace replace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // An invalid sequence (overlong, a surrogate, a stray or cut byte) is
    // read one byte at a time, so each of its bytes is replaced on its own.
    const Utf8Char c = DecodeUtf8At(text, i);
    const bool control = c.cp < 0x20 || (c.cp >= 0x7f && c.cp <= 0x9f) || IsBidiControl(c.cp);
    if (!c.valid || control)
      replace(out, text.substr(i, c.len));
    else
      out.append(text.substr(i, c.len));
    i += c.len;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text) {
  return Cleaned(text, [](std::string& out, std::string_view) { out += '?'; });
}

std::string PrintableName(std::string_view name) {
  // A "\x" the name holds itself is written with its "\" in the escaped
  // form first, so that no escape below can be read as the name's own.
  return Cleaned(ReplaceAll(name, "\\x", "\\x5Cx"), [](std::string& shown, std::string_view bytes) {
    for (const char b : bytes) {
      shown += "\\x";
      AppendHexByte(shown, static_cast<unsigned char>(b));
    }
  });
}
