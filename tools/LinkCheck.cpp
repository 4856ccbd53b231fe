/*
 * Finds links in Markdown pages that lead nowhere. CheckProjectLinks picks the pages and hands the
 * text of each to CheckPageLinks, which cuts out the link targets and tests first the path, then
 * the fragment. Fragments are compared with the result of PageAnchors. Both sides take their lines
 * from ProseLines, so fenced text counts neither as a link nor as a heading.
 */
#include "tools/LinkCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace {

bool ReadText(const std::filesystem::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

// The page's lines outside fenced code blocks; links and headings inside
// code are examples, not links.
std::vector<std::string_view> ProseLines(std::string_view page) {
  std::vector<std::string_view> lines;
  bool fenced = false;
  size_t start = 0;
  while (start <= page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    std::string_view line = page.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("```")) {
      fenced = !fenced;
    } else if (!fenced) {
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

// The line with its inline code spans blanked, so `[a](b)` in code is no link.
std::string WithoutCodeSpans(std::string_view line) {
  std::string out(line);
  bool inCode = false;
  for (char& c : out) {
    if (c == '`') {
      inCode = !inCode;
    } else if (inCode) {
      c = ' ';
    }
  }
  return out;
}

bool IsOutsideAddress(std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos) return false;
  const size_t slash = target.find('/');
  // A scheme ends before any "/": "https:", "mailto:"; "a/b:c" is a path.
  return slash == std::string_view::npos || colon < slash;
}

}  // namespace

std::string HeadingAnchor(std::string_view heading) {
  std::string anchor;
  for (const char c : heading) {
    // The cast matters because std::isalnum and std::tolower are undefined for negative values,
    // which a plain char can hold. Bytes from 0x80 up are kept unchanged, so UTF-8 letters survive
    // whole but are not lowered.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || std::isalnum(u) || c == '_' || c == '-') {
      anchor += u < 0x80 ? static_cast<char>(std::tolower(u)) : c;
    } else if (c == ' ') {
      // Each blank gives its own "-", even around a dropped character: "A & B" becomes "a--b".
      anchor += '-';
    }
  }
  return anchor;
}

std::vector<std::string> PageAnchors(std::string_view page) {
  std::vector<std::string> anchors;
  for (std::string_view line : ProseLines(page)) {
    if (!line.starts_with('#')) continue;
    const size_t text = line.find_first_not_of('#');
    // The blank after the last "#" makes it a heading. For "## Sub part" text is 2, and the anchor
    // is formed from "Sub part".
    if (text == std::string_view::npos || line[text] != ' ') continue;
    anchors.push_back(HeadingAnchor(line.substr(text + 1)));
  }
  return anchors;
}

std::vector<std::string> CheckPageLinks(const std::filesystem::path& file, std::string_view page) {
  std::vector<std::string> faults;
  const auto fault = [&](const std::string& link, const std::string& why) {
    faults.push_back(file.string() + ": " + link + ": " + why);
  };
  for (std::string_view rawLine : ProseLines(page)) {
    const std::string line = WithoutCodeSpans(rawLine);
    for (size_t at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
      const size_t close = line.find(')', at + 2);
      if (close == std::string::npos) break;
      std::string target = line.substr(at + 2, close - at - 2);
      // A title after the address ("file.md \"title\"") is not part of it.
      if (const size_t blank = target.find(' '); blank != std::string::npos) target.resize(blank);
      if (target.empty() || IsOutsideAddress(target)) continue;
      // "docs/a.md#its-part" splits into the path "docs/a.md" and the fragment "its-part";
      // "#its-part" has an empty path and points into the page itself.
      const size_t hash = target.find('#');
      const std::string pathPart = target.substr(0, hash);
      const std::string fragment = hash == std::string::npos ? std::string() : target.substr(hash + 1);
      const std::filesystem::path named =
          pathPart.empty() ? file : file.parent_path() / std::filesystem::path(pathPart);
      // Tested before existence, because joining a folder with an absolute path yields the
      // absolute path alone, and that might exist on this machine.
      if (!pathPart.empty() && pathPart.front() == '/') {
        fault(target, "an absolute path");
        continue;
      }
      std::error_code error;
      // With the error argument, exists returns false instead of throwing, so a path that cannot
      // be examined is reported as missing.
      if (!pathPart.empty() && !std::filesystem::exists(named, error)) {
        fault(target, "no such file");
        continue;
      }
      if (fragment.empty()) continue;
      std::string text;
      if (!pathPart.empty() && !ReadText(named, text)) {
        fault(target, "the page cannot be read");
        continue;
      }
      // For a link into the same page the text in hand is searched, so that page is not read from
      // disk.
      const std::vector<std::string> anchors = PageAnchors(pathPart.empty() ? page : std::string_view(text));
      if (std::find(anchors.begin(), anchors.end(), fragment) == anchors.end()) fault(target, "no such heading");
    }
  }
  return faults;
}

std::vector<std::string> CheckProjectLinks(const std::filesystem::path& root) {
  // README.md is listed without a look at the disk, so a missing one shows up as a page that
  // cannot be read.
  std::vector<std::filesystem::path> pages{root / "README.md"};
  std::error_code error;
  std::vector<std::filesystem::path> docs;
  // With the error argument, a missing docs folder gives an empty range rather than an exception.
  // Subfolders are not entered.
  for (const auto& entry : std::filesystem::directory_iterator(root / "docs", error))
    if (entry.path().extension() == ".md") docs.push_back(entry.path());
  // Sorted because directory iteration has no fixed order, which would otherwise carry over to the
  // faults.
  std::sort(docs.begin(), docs.end());
  pages.insert(pages.end(), docs.begin(), docs.end());

  std::vector<std::string> faults;
  for (const auto& page : pages) {
    std::string text;
    if (!ReadText(page, text)) {
      faults.push_back(page.string() + ": cannot be read");
      continue;
    }
    const auto found = CheckPageLinks(page, text);
    faults.insert(faults.end(), found.begin(), found.end());
  }
  return faults;
}
