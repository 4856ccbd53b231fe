// The relative links of the project's Markdown pages, checked: every
// `[text](target)` whose target is no web or mail address must name a file or
// folder that is there, and a `#fragment` must name a heading of the page it
// points into, as the page's anchors are formed (lower case, punctuation
// dropped, blanks turned into "-").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The anchor a heading's text gets.
std::string HeadingAnchor(std::string_view heading);

// The anchors of a page's headings (lines beginning with "#", outside fenced
// code), in order.
std::vector<std::string> PageAnchors(std::string_view page);

// The faults of one page's links, each "file: link: why"; `page` is the
// file's text and `file` its path, which relative targets count from.
std::vector<std::string> CheckPageLinks(const std::filesystem::path& file, std::string_view page);

// The faults of README.md and every docs/*.md under the root.
std::vector<std::string> CheckProjectLinks(const std::filesystem::path& root);
