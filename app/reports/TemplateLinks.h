// The files a rendered report page links to within the report folder: its
// style sheet, the other pages of its menu, its pictures. A template that
// lacks one of them still renders; the report names what is missing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The values of the href and src attributes of the page's tags in page
// order; the text between tags (where log texts stand), other attributes'
// values, comments and the text of scripts and style sheets are left out.
std::vector<std::string> PageAddresses(std::string_view html);

// The file an address points at, relative to the page's folder: without its
// query and fragment, with "&amp;" and percent escapes read. Empty for an
// address that leads out of the report folder's tree or to the page itself
// (a scheme, "/", "#...", "?...").
std::string LinkedFile(std::string_view address);
