#include "app/reports/TemplateLinks.h"

#include <algorithm>
#include <cctype>

#include "platform/rtl/PlainText.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EqualsNoCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() && StartsWithNoCase(text, 0, word);
}

// The attribute value that starts at `at` (after "="): quoted or up to a
// blank or ">". *end is set past it.
std::string_view ValueAt(std::string_view html, size_t at, size_t* end) {
  while (at < html.size() && IsBlank(html[at])) ++at;
  if (at >= html.size()) {
    *end = html.size();
    return {};
  }
  const char quote = html[at];
  if (quote == '"' || quote == '\'') {
    const size_t close = html.find(quote, at + 1);
    const size_t stop = close == std::string_view::npos ? html.size() : close;
    *end = close == std::string_view::npos ? html.size() : close + 1;
    return html.substr(at + 1, stop - at - 1);
  }
  size_t stop = at;
  while (stop < html.size() && !IsBlank(html[stop]) && html[stop] != '>') ++stop;
  *end = stop;
  return html.substr(at, stop - at);
}

// Where the text of a script or style element (its name in lower case) that
// starts at `from` ends: at its end tag, or at the end of the page.
size_t RawTextEnd(std::string_view html, size_t from, std::string_view element) {
  for (size_t p = html.find("</", from); p != std::string_view::npos; p = html.find("</", p + 2))
    if (StartsWithNoCase(html, p + 2, element)) return p;
  return html.size();
}

}  // namespace

std::vector<std::string> PageAddresses(std::string_view html) {
  std::vector<std::string> found;
  // Only the page's tags are read: text between them, a log's texts among it
  // ("logo src=x.gif" searched for, already escaped), is never an address,
  // nor is a quoted value of another attribute.
  for (size_t i = html.find('<'); i != std::string_view::npos; i = html.find('<', i)) {
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    size_t p = i + 1;
    if (p >= html.size() || !IsLetter(html[p])) {
      i = p;  // an end tag, a declaration, or a lone "<"
      continue;
    }
    const size_t nameStart = p;
    while (p < html.size() && !IsBlank(html[p]) && html[p] != '>' && html[p] != '/') ++p;
    const std::string_view element = html.substr(nameStart, p - nameStart);
    while (p < html.size() && html[p] != '>') {
      if (IsBlank(html[p]) || html[p] == '/') {
        ++p;
        continue;
      }
      const size_t nameAt = p;
      while (p < html.size() && !IsBlank(html[p]) && html[p] != '=' && html[p] != '>' && html[p] != '/') ++p;
      const std::string_view name = html.substr(nameAt, p - nameAt);
      size_t q = p;
      while (q < html.size() && IsBlank(html[q])) ++q;
      if (q >= html.size() || html[q] != '=') continue;
      size_t end = q + 1;
      const std::string_view value = ValueAt(html, q + 1, &end);
      if (EqualsNoCase(name, "href") || EqualsNoCase(name, "src")) found.emplace_back(value);
      p = std::max(end, q + 1);
    }
    i = p;
    for (const std::string_view raw : {std::string_view("script"), std::string_view("style")})
      if (EqualsNoCase(element, raw)) i = RawTextEnd(html, p, raw);
  }
  return found;
}

std::string LinkedFile(std::string_view address) {
  std::string a(address);
  // Each "&amp;" once: "&amp;amp;" is the text "&amp;", not "&".
  for (size_t p = a.find("&amp;"); p != std::string::npos; p = a.find("&amp;", p + 1)) a.erase(p + 1, 4);
  if (a.empty() || a[0] == '/' || a[0] == '#' || a[0] == '?') return {};
  // A scheme is the text before a ":" that comes ahead of any "/", "?" or "#".
  const size_t colon = a.find(':');
  const size_t stop = a.find_first_of("/?#");
  if (colon != std::string::npos && (stop == std::string::npos || colon < stop)) return {};
  a.erase(std::min(a.size(), a.find_first_of("?#")));
  std::string file;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == '%' && i + 2 < a.size() && HexDigitValue(a[i + 1]) >= 0 && HexDigitValue(a[i + 2]) >= 0) {
      file += char(HexDigitValue(a[i + 1]) * 16 + HexDigitValue(a[i + 2]));
      i += 2;
    } else {
      file += a[i];
    }
  }
  return file;
}
