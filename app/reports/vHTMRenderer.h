// The HTML template renderer: includes, the heading-line and time-line
// sub-templates, "<REP" elements, styles, the site placeholders and the
// "<Z>" translations of one page.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/reports/vRepRenderer.h"
#include "app/reports/vTableRendConfig.h"

class vHTMRenderer : public vRepRenderer {
public:
  vTableRendConfig settings;
  zvar headLineTemplate;
  zvar timeLineTemplate;
  AnsiString tableTemplate;
  int32_t imageWidth = 300;
  int32_t imageHeight = 200;
  AnsiString imageFlags;
  // Set by an element of the page being rendered that could not be made (a
  // table whose template cannot be read): the page then counts as not
  // rendered, and no half-made page is written.
  bool elementFailed = false;

  vHTMRenderer() = default;
  int RenderFile(const AnsiString& templateFile, const AnsiString& outputFile) override;

protected:
  // Everything but pages (.htm, .html): pictures, style sheets.
  bool CopiedAsIs(const std::string& templateFile) const override;
  bool CopyAsIs(const std::string& templateFile, const std::string& outputFile,
                        std::string* folderNotMade) const override;
};

// Includes may nest this deep; a deeper one (a file that includes itself, say)
// is dropped with a message line.
inline constexpr int kMaxIncludeDepth = 16;

// One page's text after its includes are expanded; folder is the page's own
// folder, where include files are looked up. At most 64 MiB of included text
// is taken in; further includes are dropped with a message line. A missing
// include file is named in a message line, once when missingTold keeps the
// paths named before. With readBefore, a file that earlier pages read (or
// found missing) is taken from there, not read again.
std::string ExpandIncludes(std::string_view text, const AnsiString& folder, int depth = 0,
                           std::set<std::string>* missingTold = nullptr, IncludeTexts* readBefore = nullptr);

// One substitution in a text: characters start..end (inclusive) give way to text.
struct vRepSUBSTElem {
  int32_t start = 0;
  int32_t end = 0;
  AnsiString text;
};

// The text with its substitutions applied; they are ascending and do not overlap.
std::string ApplySubstitutions(std::string_view text, const std::vector<vRepSUBSTElem>& substs);
