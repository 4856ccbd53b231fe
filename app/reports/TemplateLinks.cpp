#include "app/reports/TemplateLinks.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The attribute value that starts at `at` (after "="): quoted or up to a blank or ">".
std::string ValueAt(std::string_view html, size_t at) {
  while (at < html.size() && IsBlank(html[at])) ++at;
  if (at >= html.size()) return {};
  const char quote = html[at];
  if (quote == '"' || quote == '\'') {
    const size_t end = html.find(quote, at + 1);
    return std::string(html.substr(at + 1, (end == std::string_view::npos ? html.size() : end) - at - 1));
  }
  size_t end = at;
  while (end < html.size() && !IsBlank(html[end]) && html[end] != '>') ++end;
  return std::string(html.substr(at, end - at));
}

}  // namespace

std::vector<std::string> PageAddresses(std::string_view html) {
  std::vector<std::string> found;
  for (size_t i = 0; i < html.size(); ++i) {
    // Every byte of every page passes here: only '<' and a name's first
    // letter can start what is looked for.
    const char c = html[i];
    if (c == '<') {
      if (html.compare(i, 4, "<!--") != 0) continue;
      const size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 2;
      continue;
    }
    if ((c | 0x20) != 'h' && (c | 0x20) != 's') continue;
    if (i == 0 || !IsBlank(html[i - 1])) continue;
    size_t name = 0;
    if (StartsWithNoCase(html, i, "href"))
      name = 4;
    else if (StartsWithNoCase(html, i, "src"))
      name = 3;
    else
      continue;
    size_t at = i + name;
    while (at < html.size() && IsBlank(html[at])) ++at;
    if (at >= html.size() || html[at] != '=') continue;
    found.push_back(ValueAt(html, at + 1));
    i = at;
  }
  return found;
}

std::string LinkedFile(std::string_view address) {
  std::string a(address);
  for (size_t p; (p = a.find("&amp;")) != std::string::npos;) a.replace(p, 5, "&");
  if (a.empty() || a[0] == '/' || a[0] == '#' || a[0] == '?') return {};
  // A scheme is the text before a ":" that comes ahead of any "/", "?" or "#".
  const size_t colon = a.find(':');
  const size_t stop = a.find_first_of("/?#");
  if (colon != std::string::npos && (stop == std::string::npos || colon < stop)) return {};
  a.erase(std::min(a.size(), a.find_first_of("?#")));
  std::string file;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == '%' && i + 2 < a.size() && HexValue(a[i + 1]) >= 0 && HexValue(a[i + 2]) >= 0) {
      file += char(HexValue(a[i + 1]) * 16 + HexValue(a[i + 2]));
      i += 2;
    } else {
      file += a[i];
    }
  }
  return file;
}
