/*
 * Turns .xlsx archives into XlsxBook values and back. Reading goes from the file's bytes to a
 * libzip archive, then through the relationship parts to the workbook's sheet list, the shared
 * strings and at last the cells of each sheet; the strings must come before the sheets because
 * cells refer to them by index. Writing runs the other way: BuildParts makes the XML parts in
 * memory, EncodeXlsx packs them, and SaveXlsxFile replaces the target through a temporary file. A
 * failure is a false result with a text in error, which callers pass up.
 */
#include "platform/office/XlsxFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/office/CellAddress.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/Utf8.h"

namespace {

// These go into the parts written here; the reader compares local names and does not check an
// element's namespace.
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kDocRelsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

void InitXml() {
  // Runs the library's global set-up a single time even when several threads enter together.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// A unique_ptr deleter calling the C library's own release function.
template <auto Release>
struct CRelease {
  template <class T>
  void operator()(T* p) const {
    // unique_ptr does not call its deleter for null. A status such as the one zip_fclose returns
    // is dropped here.
    Release(p);
  }
};
using ZipDiscard = CRelease<zip_discard>;
using ZipFileClose = CRelease<zip_fclose>;
using ReaderFree = CRelease<xmlFreeTextReader>;
using WriterFree = CRelease<xmlFreeTextWriter>;
using BufferFree = CRelease<xmlBufferFree>;
using SourceFree = CRelease<zip_source_free>;

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// ---- the format's escape of characters XML cannot hold: _xHHHH_ ----

bool IsEscapeAt(std::string_view s, size_t i) {
  // The escape is seven characters long, as in "_x0041_": underscore, x, four hex digits,
  // underscore. The length test comes first so that the indexing after it stays in range.
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  for (size_t k = i + 2; k < i + 6; ++k)
    if (HexDigitValue(s[k]) < 0) return false;
  return true;
}

// Decodes from left to right without looking again at its own output: "_x005F_x0041_" gives "_"
// for the first seven characters and then copies "x0041_", so the result is the text "_x0041_".
std::string Unescape(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (IsEscapeAt(s, i)) {
      unsigned cp = 0;
      // IsEscapeAt has checked the four digits, so the result needs no test.
      std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16);
      AppendUtf8(out, char32_t(cp));
      i += 7;
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool XmlCanHold(char32_t cp) {
  // Of the control characters below 0x20, XML 1.0 admits tab, line feed and carriage return.
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return cp != 0xFFFE && cp != 0xFFFF;
}

std::string Escape(std::string_view text) {
  const std::string valid = MakeValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size();) {
    const Utf8Char c = DecodeUtf8At(valid, i);
    // An underscore that already begins something like an escape is escaped itself, so that
    // Unescape gives the text back: "_x0041_" is written as "_x005F_x0041_".
    if (!XmlCanHold(c.cp) || IsEscapeAt(valid, i)) {
      // Seven characters and the closing null fill the buffer. Four digits are enough because a
      // code point that gets here is below 0x20, is 0xFFFE or 0xFFFF, or is the underscore.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "_x%04X_", unsigned(c.cp));
      out += buffer;
    } else {
      out.append(valid, i, c.len);
    }
    i += c.len;
  }
  return out;
}

// A name XML cannot escape: what it cannot hold becomes "_".
std::string PlainName(std::string_view text) {
  const std::string valid = MakeValidUtf8(text);
  std::string out;
  for (size_t i = 0; i < valid.size();) {
    const Utf8Char c = DecodeUtf8At(valid, i);
    if (XmlCanHold(c.cp)) out.append(valid, i, c.len);
    else out += '_';
    i += c.len;
  }
  return out;
}

// ---- reading ----


std::string_view View(const xmlChar* s) { return s ? std::string_view(reinterpret_cast<const char*>(s)) : ""; }

// One XML part of the archive, streamed through libxml2's reader. No entity
// is substituted, no DTD loaded, nothing fetched.
class XmlPart {
public:
  // Call Open, then Next until it gives false, then Finish, which tells the regular end from a
  // failure. The archive is borrowed and must outlive this object. Open gives libxml2 this
  // object's address, so the object must stay where it is afterwards.
  XmlPart(zip_t* archive, std::string name) : archive_(archive), name_(std::move(name)) {}

  bool Exists() const { return zip_name_locate(archive_, name_.c_str(), 0) >= 0; }

  bool Open(std::string& error) {
    const zip_int64_t index = zip_name_locate(archive_, name_.c_str(), 0);
    if (index < 0) return Fail(error, "the part is missing");
    file_.reset(zip_fopen_index(archive_, zip_uint64_t(index), 0));
    if (!file_) return Fail(error, zip_error_strerror(zip_get_error(archive_)));
    // The reader pulls bytes through Read as it needs them, so the part is not unpacked into
    // memory as a whole. It gets no close callback because file_ closes the entry.
    reader_.reset(xmlReaderForIO(&XmlPart::Read, nullptr, this, name_.c_str(), nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader_) return Fail(error, "the XML reader cannot start");
    xmlTextReaderSetErrorHandler(reader_.get(), &XmlPart::OnError, this);
    return true;
  }

  // True on a node; false at the end (check Finish for an error).
  bool Next() {
    if (failed_) return false;
    const int r = xmlTextReaderRead(reader_.get());
    // Remembered, so that further calls give false without asking the reader again.
    if (r < 0) failed_ = true;
    return r == 1;
  }
  bool Finish(std::string& error) {
    // Read stops the parse when the part is oversized or cannot be unpacked, which the parser may
    // report as an XML error. The real cause is therefore looked at first.
    if (tooLarge_) return Fail(error, "the part is too large");
    if (readFailed_) return Fail(error, zip_error_strerror(zip_file_get_error(file_.get())));
    if (failed_) return Fail(error, xmlError_.empty() ? "malformed XML" : xmlError_);
    return true;
  }

  int Type() const { return xmlTextReaderNodeType(reader_.get()); }
  bool IsStart() const { return Type() == XML_READER_TYPE_ELEMENT; }
  bool IsEnd() const { return Type() == XML_READER_TYPE_END_ELEMENT; }
  // An element closed in its own tag, such as <v/>, brings no end node. A caller that waits for
  // the end must test this first.
  bool IsEmpty() const { return xmlTextReaderIsEmptyElement(reader_.get()) == 1; }
  bool IsText() const {
    const int t = Type();
    return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA || t == XML_READER_TYPE_WHITESPACE ||
           t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
  }
  int Depth() const { return xmlTextReaderDepth(reader_.get()); }
  std::string_view Name() const { return View(xmlTextReaderConstLocalName(reader_.get())); }
  // The view is borrowed from the reader and lasts until it moves on, so copy it before calling
  // Next.
  std::string_view Value() const { return View(xmlTextReaderConstValue(reader_.get())); }

  // The attribute of that local name; with qualified, only one in a namespace
  // (as "r:id"), else only one without.
  std::optional<std::string> Attribute(std::string_view local, bool qualified = false) {
    std::optional<std::string> found;
    xmlTextReader* r = reader_.get();
    for (int ok = xmlTextReaderMoveToFirstAttribute(r); ok == 1; ok = xmlTextReaderMoveToNextAttribute(r)) {
      const bool inNs = !View(xmlTextReaderConstNamespaceUri(r)).empty();
      if (View(xmlTextReaderConstLocalName(r)) == local && inNs == qualified) {
        found = std::string(View(xmlTextReaderConstValue(r)));
        break;
      }
    }
    // Walking the attributes moves the cursor off the element; without this step Type, Depth and
    // Name would describe an attribute.
    xmlTextReaderMoveToElement(r);
    return found;
  }

  bool Fail(std::string& error, std::string_view why) const {
    error = name_ + ": " + std::string(why);
    return false;
  }
  const std::string& name() const { return name_; }

private:
  // The input callback of libxml2: it returns the number of bytes given, 0 at the end, or -1 to
  // stop the parse.
  static int Read(void* context, char* buffer, int length) {
    auto* part = static_cast<XmlPart*>(context);
    const zip_int64_t n = zip_fread(part->file_.get(), buffer, zip_uint64_t(length));
    if (n < 0) {
      part->readFailed_ = true;
      return -1;
    }
    // Counts bytes after unpacking, whatever size the archive states. A part of exactly the limit
    // still passes; one byte more fails.
    part->bytes_ += uint64_t(n);
    if (part->bytes_ > kMaxXlsxPartBytes) {
      part->tooLarge_ = true;
      return -1;
    }
    return int(n);
  }
  static void OnError(void* context, const char* message, xmlParserSeverities severity, xmlTextReaderLocatorPtr) {
    auto* part = static_cast<XmlPart*>(context);
    if (severity != XML_PARSER_SEVERITY_ERROR && severity != XML_PARSER_SEVERITY_VALIDITY_ERROR) return;
    // The first message is kept, since later ones are often consequences of it. Its trailing line
    // break is cut so that it fits into a longer error text.
    if (part->xmlError_.empty() && message) {
      part->xmlError_ = message;
      while (!part->xmlError_.empty() && (part->xmlError_.back() == '\n' || part->xmlError_.back() == ' '))
        part->xmlError_.pop_back();
    }
  }

  zip_t* archive_;
  std::string name_;
  std::unique_ptr<zip_file_t, ZipFileClose> file_;
  // Declared after file_ and so released before it, as the reader takes its bytes from that file.
  std::unique_ptr<xmlTextReader, ReaderFree> reader_;
  uint64_t bytes_ = 0;
  bool tooLarge_ = false;
  bool readFailed_ = false;
  bool failed_ = false;
  std::string xmlError_;
};

// A relationship's target as a part name: relative to the folder of the part
// that names it, or absolute from the archive's root; nothing when it climbs
// above the root.
std::optional<std::string> ResolveTarget(std::string_view folder, std::string_view target) {
  // With the folder "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
  // "../docProps/app.xml" gives "docProps/app.xml", and "/xl/styles.xml" drops the folder and
  // gives "xl/styles.xml".
  std::string path = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                               : std::string(folder) + std::string(target);
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= path.size()) {
    // The last segment has no slash after it: find gives npos, which min turns into the path's
    // length.
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      if (segments.empty()) return std::nullopt;
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string joined;
  for (const std::string& s : segments) joined += (joined.empty() ? "" : "/") + s;
  if (joined.empty()) return std::nullopt;
  return joined;
}

std::string FolderOf(std::string_view part) {
  // The slash is kept so that a name can be appended directly: "xl/workbook.xml" gives "xl/", and
  // a part at the root gives "".
  const size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name stands for the package
// itself and gives "_rels/.rels".
std::string RelsPartOf(std::string_view part) {
  const size_t slash = part.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return FolderOf(part) + "_rels/" + std::string(file) + ".rels";
}

struct Relationship {
  std::string type;
  std::string target;  // resolved part name
};

// The relationships of a part: an absent rels part names none.
bool ReadRelationships(zip_t* archive, const std::string& part, std::unordered_map<std::string, Relationship>& rels,
                       bool& present, std::string& error) {
  XmlPart xml(archive, RelsPartOf(part));
  // Told apart from an empty list, because ReadBook falls back on conventional part names when
  // there is no rels part at all.
  present = xml.Exists();
  if (!present) return true;
  if (!xml.Open(error)) return false;
  const std::string folder = FolderOf(part);
  while (xml.Next()) {
    if (!xml.IsStart() || xml.Name() != "Relationship") continue;
    // An external target is an address outside the archive, not a part.
    if (xml.Attribute("TargetMode").value_or("") == "External") continue;
    const auto id = xml.Attribute("Id");
    const auto target = xml.Attribute("Target");
    if (!id || !target) continue;
    // A target that climbs out of the archive is left out, so a sheet that uses it is later
    // reported as naming no part. emplace keeps the first entry of a repeated Id.
    if (const auto resolved = ResolveTarget(folder, *target))
      rels.emplace(*id, Relationship{xml.Attribute("Type").value_or(""), *resolved});
  }
  return xml.Finish(error);
}

// Collects the text of a string item (<si> or <is>): its <t> and the <t> of its
// runs, not the phonetic runs' (<rPh>).
class StringItemText {
public:
  // Call for every node below the item, whose own depth is itemDepth.
  void Take(XmlPart& xml, int itemDepth) {
    // With the item at depth 1, a <t> at depth 2 is its plain text, and one at depth 3 counts when
    // its parent at depth 2 is an <r>. The <t> of an <rPh> is at depth 3 as well, which is why the
    // parent has to be remembered.
    const int depth = xml.Depth();
    if (xml.IsStart()) {
      const std::string_view name = xml.Name();
      const bool direct = depth == itemDepth + 1;
      const bool inRun = depth == itemDepth + 2 && parentIsRun_;
      if (direct) parentIsRun_ = name == "r";
      // An empty <t/> has no end node to reset textDepth_, so it must not set it.
      if (name == "t" && (direct || inRun) && !xml.IsEmpty()) textDepth_ = depth;
    } else if (xml.IsEnd()) {
      if (depth == textDepth_) textDepth_ = -1;
    } else if (xml.IsText() && textDepth_ >= 0 && depth == textDepth_ + 1) {
      // One <t> can arrive as several text and CDATA nodes, which are joined here.
      text_ += xml.Value();
    }
  }
  std::string Done() {
    // Decoded after joining, so an escape split between two nodes is still found. The resets below
    // ready the object for the next item.
    std::string text = Unescape(text_);
    text_.clear();
    textDepth_ = -1;
    parentIsRun_ = false;
    return text;
  }

private:
  std::string text_;
  int textDepth_ = -1;
  bool parentIsRun_ = false;
};

bool ReadSharedStrings(zip_t* archive, const std::string& part, std::vector<std::string>& strings,
                       std::string& error) {
  XmlPart xml(archive, part);
  if (!xml.Open(error)) return false;
  StringItemText item;
  // -1 between items, otherwise the depth of the open <si>.
  int itemDepth = -1;
  while (xml.Next()) {
    if (itemDepth < 0) {
      if (xml.IsStart() && xml.Name() == "si" && xml.Depth() == 1) {
        // A string's place in the list is the number cells use for it. Leaving out an empty <si/>
        // would shift the numbers of those that follow.
        if (xml.IsEmpty()) strings.emplace_back();
        else itemDepth = 1;
      }
      continue;
    }
    if (xml.IsEnd() && xml.Depth() == itemDepth) {
      strings.push_back(item.Done());
      itemDepth = -1;
      continue;
    }
    item.Take(xml, itemDepth);
  }
  return xml.Finish(error);
}

// Takes the whole text or nothing: "12" gives 12, while "", "12a", "+5" and a number beyond 64
// bits give nothing. A minus sign is accepted, so callers check the range themselves.
std::optional<int64_t> ParseIndex(std::string_view s) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string_view TrimXmlBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// One <c> being read.
struct PendingCell {
  int depth = -1;  // -1: not in a cell
  int32_t row = 0;
  int32_t column = 0;
  std::string type;
  // Kept apart from value: a <v> with nothing in it still counts as a value, an absent <v> does
  // not.
  bool hasValue = false;
  std::string value;
  // The depth of the open <v>, or -1 outside one; inlineDepth does the same for <is>.
  int valueDepth = -1;
  bool hasInline = false;
  int inlineDepth = -1;
  StringItemText inlineText;
};

// Turns the gathered <c> into a stored cell, chosen by its t attribute. A cell without a value,
// such as one that only carries a style, is left out of the map and so reads as empty. False means
// content that cannot be read, with the cell named in error.
bool CommitCell(PendingCell& c, const std::vector<std::string>& strings, XlsxSheet& sheet, XmlPart& xml,
                std::string& error) {
  const std::string where = "cell " + ColumnLetters(c.column) + std::to_string(c.row) + ": ";
  XlsxCell cell;
  if (c.type == "s") {
    if (!c.hasValue) return true;
    const auto index = ParseIndex(TrimXmlBlanks(c.value));
    // Indexes start at 0: "3" takes the fourth string and needs a list of at least four.
    if (!index || *index < 0 || uint64_t(*index) >= strings.size())
      return xml.Fail(error, where + "no shared string " + c.value);
    cell = XlsxCell::Text(strings[size_t(*index)]);
  } else if (c.type == "inlineStr") {
    if (!c.hasInline) return true;
    cell = XlsxCell::Text(c.inlineText.Done());
  } else if (c.type == "b") {
    if (!c.hasValue) return true;
    const std::string_view v = TrimXmlBlanks(c.value);
    // Booleans become the words a sheet shows for them; any other value is kept as it stands.
    cell = XlsxCell::Text(v == "1" ? "TRUE" : v == "0" ? "FALSE" : std::string(v));
  } else if (c.type == "str" || c.type == "e" || c.type == "d") {
    if (!c.hasValue) return true;
    // Formula texts, errors such as "#N/A" and ISO dates are kept as the text in the file.
    cell = XlsxCell::Text(Unescape(c.value));
  } else if (c.type.empty() || c.type == "n") {
    if (!c.hasValue) return true;
    const std::string_view v = TrimXmlBlanks(c.value);
    double number = 0;
    // from_chars expects "." as the decimal point whatever the locale, and the test of end refuses
    // leftovers, as in "12abc".
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size())
      return xml.Fail(error, where + "not a number: " + std::string(v));
    cell = XlsxCell::Number(number);
  } else {
    return xml.Fail(error, where + "unknown type " + c.type);
  }
  // A cell given twice keeps its last content.
  sheet.cells[{c.row, c.column}] = std::move(cell);
  return true;
}

bool ReadSheetCells(zip_t* archive, const std::string& part, const std::vector<std::string>& strings,
                    XlsxSheet& sheet, std::string& error) {
  XmlPart xml(archive, part);
  if (!xml.Open(error)) return false;
  // The row and column last seen, used to place rows and cells that come without an r attribute.
  int32_t row = 0;
  int32_t lastColumn = 0;
  PendingCell cell;
  while (xml.Next()) {
    const int depth = xml.Depth();
    // The node is handled by where the loop stands: between cells, inside an <is>, inside a <v>,
    // or directly in a cell. The depths kept in cell tell these apart.
    if (cell.depth < 0) {
      if (!xml.IsStart()) continue;
      const std::string_view name = xml.Name();
      if (name == "row") {
        const auto r = xml.Attribute("r");
        // A <row> without r lies one below the row before it; the first is row 1.
        const auto n = r ? ParseIndex(*r) : std::optional<int64_t>(int64_t(row) + 1);
        if (!n || *n < 1 || *n > kMaxSheetRows) return xml.Fail(error, "row " + r.value_or("") + " outside the sheet");
        row = int32_t(*n);
        lastColumn = 0;
      } else if (name == "c") {
        const auto r = xml.Attribute("r");
        if (r) {
          // The cell's own reference decides both row and column, even if it differs from the
          // <row> around it.
          const auto ref = ParseCellRef(*r);
          if (!ref) return xml.Fail(error, "cell reference " + *r + " outside the sheet");
          cell.row = ref->first;
          cell.column = ref->second;
        } else {
          // Without a reference a cell follows the one before it: after C5 comes D5. That needs an
          // open row and a column still left in it.
          if (row < 1 || lastColumn >= kMaxSheetColumns) return xml.Fail(error, "a cell outside the sheet");
          cell.row = row;
          cell.column = lastColumn + 1;
        }
        // Noted before the empty cell is skipped, since <c/> still takes up a column.
        lastColumn = cell.column;
        if (xml.IsEmpty()) continue;
        cell.depth = depth;
        cell.type = xml.Attribute("t").value_or("");
        cell.hasValue = cell.hasInline = false;
        cell.value.clear();
        // Called for its reset: CommitCell takes the inline text of type inlineStr alone, so
        // another cell may have left some behind.
        cell.inlineText.Done();
      }
      continue;
    }
    if (xml.IsEnd() && depth == cell.depth) {
      if (!CommitCell(cell, strings, sheet, xml, error)) return false;
      cell.depth = -1;
      continue;
    }
    if (cell.inlineDepth >= 0) {
      if (xml.IsEnd() && depth == cell.inlineDepth) cell.inlineDepth = -1;
      else cell.inlineText.Take(xml, cell.inlineDepth);
      continue;
    }
    if (cell.valueDepth >= 0) {
      if (xml.IsEnd() && depth == cell.valueDepth) cell.valueDepth = -1;
      else if (xml.IsText() && depth == cell.valueDepth + 1) cell.value += xml.Value();
      continue;
    }
    // Children other than <v> and <is> are passed over, so of a formula cell the stored result is
    // read and not the formula.
    if (xml.IsStart() && depth == cell.depth + 1) {
      if (xml.Name() == "v") {
        cell.hasValue = true;
        cell.value.clear();
        if (!xml.IsEmpty()) cell.valueDepth = depth;
      } else if (xml.Name() == "is") {
        cell.hasInline = true;
        if (!xml.IsEmpty()) cell.inlineDepth = depth;
      }
    }
  }
  return xml.Finish(error);
}

// One <sheet> of the workbook part. relId is its r:id, the key into the workbook's relationships.
struct SheetEntry {
  std::string name;
  std::string relId;
};

bool ReadBook(zip_t* archive, XlsxBook& book, std::string& error) {
  std::string workbookPart = "xl/workbook.xml";
  {
    std::unordered_map<std::string, Relationship> rels;
    bool present = false;
    if (!ReadRelationships(archive, "", rels, present, error)) return false;
    // Compared by ending because the strict and transitional forms of the format put different
    // prefixes before the same last word.
    for (const auto& [id, rel] : rels)
      if (EndsWith(rel.type, "/officeDocument")) workbookPart = rel.target;
  }

  std::vector<SheetEntry> entries;
  {
    XmlPart xml(archive, workbookPart);
    if (!xml.Open(error)) return false;
    while (xml.Next())
      if (xml.IsStart() && xml.Name() == "sheet")
        entries.push_back({xml.Attribute("name").value_or(""), xml.Attribute("id", true).value_or("")});
    if (!xml.Finish(error)) return false;
  }

  std::unordered_map<std::string, Relationship> rels;
  bool relsPresent = false;
  if (!ReadRelationships(archive, workbookPart, rels, relsPresent, error)) return false;

  std::vector<std::string> strings;
  std::string stringsPart;
  for (const auto& [id, rel] : rels)
    if (EndsWith(rel.type, "/sharedStrings")) stringsPart = rel.target;
  // With a rels part, no shared strings relationship means the book has none, and a part that one
  // names must exist. Without a rels part the usual name is tried, and its absence is no error.
  if (!relsPresent) stringsPart = FolderOf(workbookPart) + "sharedStrings.xml";
  if (!stringsPart.empty() && (relsPresent || XmlPart(archive, stringsPart).Exists()) &&
      !ReadSharedStrings(archive, stringsPart, strings, error))
    return false;

  // Filled aside and moved over at the end, so book stays untouched when a sheet fails to load.
  XlsxBook read;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string part;
    if (relsPresent) {
      const auto rel = rels.find(entries[i].relId);
      if (rel == rels.end()) {
        error = workbookPart + ": sheet '" + entries[i].name + "' names no part";
        return false;
      }
      // Chart and dialog sheets hold no cells.
      if (!EndsWith(rel->second.type, "/worksheet")) continue;
      part = rel->second.target;
    } else {
      // Numbered by place in the sheet list: for a workbook part in "xl/", the first entry is
      // "xl/worksheets/sheet1.xml".
      part = FolderOf(workbookPart) + "worksheets/sheet" + std::to_string(i + 1) + ".xml";
    }
    XlsxSheet sheet;
    sheet.name = entries[i].name;
    if (!ReadSheetCells(archive, part, strings, sheet, error)) return false;
    read.sheets.push_back(std::move(sheet));
  }
  book = std::move(read);
  return true;
}

// ---- writing ----


// One XML part built in memory; any failed call of libxml2's writer fails the part.
class XmlOut {
public:
  // Once ok_ turns false it stays so, which lets calls be chained without tests and leaves the
  // verdict to Finish. If the set-up fails the writer is null, and libxml2 answers calls on it
  // with -1.
  XmlOut() : buffer_(xmlBufferCreate()) {
    if (buffer_) writer_.reset(xmlNewTextWriterMemory(buffer_.get(), 0));
    ok_ = writer_ && xmlTextWriterStartDocument(writer_.get(), nullptr, "UTF-8", "yes") >= 0;
  }
  XmlOut& Start(const char* name) {
    Check(xmlTextWriterStartElement(writer_.get(), X(name)));
    return *this;
  }
  XmlOut& Attr(const char* name, std::string_view value) {
    // The writer wants a null-terminated string, which a string_view need not be, hence the copy.
    // A null inside would cut the text short, but Escape and PlainName have replaced those in cell
    // texts and sheet names.
    Check(xmlTextWriterWriteAttribute(writer_.get(), X(name), X(std::string(value).c_str())));
    return *this;
  }
  XmlOut& Text(std::string_view text) {
    Check(xmlTextWriterWriteString(writer_.get(), X(std::string(text).c_str())));
    return *this;
  }
  XmlOut& End() {
    Check(xmlTextWriterEndElement(writer_.get()));
    return *this;
  }
  // An element with attributes only.
  XmlOut& Empty(const char* name, std::initializer_list<std::pair<const char*, std::string_view>> attributes) {
    Start(name);
    for (const auto& [n, v] : attributes) Attr(n, v);
    return End();
  }
  bool Finish(std::string& out) {
    if (ok_) Check(xmlTextWriterEndDocument(writer_.get()));
    writer_.reset();  // flushes into the buffer
    if (!ok_) return false;
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer_.get())), size_t(xmlBufferLength(buffer_.get())));
    return true;
  }

private:
  static const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
  void Check(int result) {
    if (result < 0) ok_ = false;
  }
  std::unique_ptr<xmlBuffer, BufferFree> buffer_;
  // Declared after buffer_ and so freed first, because freeing the writer flushes into the buffer.
  std::unique_ptr<xmlTextWriter, WriterFree> writer_;
  bool ok_ = false;
};

// Spreadsheet programs may trim blanks at the ends of a <t> that is not marked to preserve them;
// blanks inside need no mark.
bool HasOuterBlank(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  return !s.empty() && (blank(s.front()) || blank(s.back()));
}

// Gives the shortest digits that read back as the same double: 0.1 + 0.2 is stored as
// 0.30000000000000004, not as the "0.3" that GeneralNumberText shows.
std::string NumberText(double v) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// A minimal style part with one font, one border and one cell format, which cells without a style
// number use. It lists two fills because spreadsheet programs reserve the first two, none and
// gray125.
constexpr const char* kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

struct Part {
  std::string name;
  std::string bytes;
};

// The sheets are built first because writing their cells fills the list of shared strings, whose
// own part is made at the end from the finished list. False means that some part could not be
// written.
bool BuildParts(const XlsxBook& book, std::vector<Part>& parts) {
  // The format wants at least one sheet.
  static const XlsxSheet kEmptySheet{"Sheet1", {}};
  std::vector<const XlsxSheet*> sheets;
  for (const XlsxSheet& s : book.sheets) sheets.push_back(&s);
  if (sheets.empty()) sheets.push_back(&kEmptySheet);
  const size_t n = sheets.size();

  std::vector<std::string> strings;
  std::unordered_map<std::string, size_t> stringIndex;
  std::vector<Part> sheetParts;
  for (size_t i = 0; i < n; ++i) {
    XmlOut x;
    x.Start("worksheet").Attr("xmlns", kMainNs).Start("sheetData");
    int32_t openRow = 0;
    for (const auto& [key, cell] : sheets[i]->cells) {
      // Cells come ordered by row, so a row is opened at its first cell and closed when the number
      // changes. 0 means no open row, as rows start at 1.
      if (key.first != openRow) {
        if (openRow) x.End();
        openRow = key.first;
        x.Start("row").Attr("r", std::to_string(openRow));
      }
      x.Start("c").Attr("r", ColumnLetters(key.second) + std::to_string(key.first));
      if (cell.isText) {
        const std::string escaped = Escape(cell.text);
        // A text seen before keeps its first number: "a", "b", "a" are written as 0, 1, 0 and the
        // list holds two strings.
        const auto [at, added] = stringIndex.emplace(escaped, strings.size());
        if (added) strings.push_back(escaped);
        x.Attr("t", "s").Start("v").Text(std::to_string(at->second)).End();
      } else if (!std::isfinite(cell.number)) {
        // NaN and infinity have no form as a cell number, so an error cell is written; read back,
        // it becomes the text "#NUM!".
        x.Attr("t", "e").Start("v").Text("#NUM!").End();
      } else {
        x.Start("v").Text(NumberText(cell.number)).End();
      }
      x.End();
    }
    if (openRow) x.End();
    x.End().End();
    Part part{"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", {}};
    if (!x.Finish(part.bytes)) return false;
    sheetParts.push_back(std::move(part));
  }

  Part types{"[Content_Types].xml", {}};
  {
    XmlOut x;
    x.Start("Types").Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
    x.Empty("Default", {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
    // By this default a part would be plain XML; the overrides below tell what each one really is.
    // Part names begin with "/" there, but not in the archive.
    x.Empty("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
    x.Empty("Override", {{"PartName", "/xl/workbook.xml"},
                         {"ContentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"}});
    for (const Part& p : sheetParts)
      x.Empty("Override",
              {{"PartName", "/" + p.name},
               {"ContentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"}});
    x.Empty("Override", {{"PartName", "/xl/styles.xml"},
                         {"ContentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"}});
    x.Empty("Override",
            {{"PartName", "/xl/sharedStrings.xml"},
             {"ContentType", "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"}});
    x.End();
    if (!x.Finish(types.bytes)) return false;
  }
  Part rootRels{"_rels/.rels", {}};
  {
    XmlOut x;
    x.Start("Relationships").Attr("xmlns", kRelsNs);
    // The joined text is a temporary that lives to the end of the statement, long enough for the
    // view passed to Empty. ReadBook finds the workbook by the ending of this type.
    x.Empty("Relationship", {{"Id", "rId1"}, {"Type", std::string(kDocRelsNs) + "/officeDocument"},
                             {"Target", "xl/workbook.xml"}});
    x.End();
    if (!x.Finish(rootRels.bytes)) return false;
  }
  Part workbook{"xl/workbook.xml", {}};
  {
    XmlOut x;
    x.Start("workbook").Attr("xmlns", kMainNs).Attr("xmlns:r", kDocRelsNs).Start("sheets");
    // The ids must be the ones given to the same sheets in the workbook's relationships below.
    // After n sheets the styles take the next id and the strings the one after: rId4 and rId5 for
    // three sheets.
    for (size_t i = 0; i < n; ++i)
      x.Empty("sheet", {{"name", PlainName(sheets[i]->name)}, {"sheetId", std::to_string(i + 1)},
                        {"r:id", "rId" + std::to_string(i + 1)}});
    x.End().End();
    if (!x.Finish(workbook.bytes)) return false;
  }
  Part workbookRels{"xl/_rels/workbook.xml.rels", {}};
  {
    XmlOut x;
    x.Start("Relationships").Attr("xmlns", kRelsNs);
    for (size_t i = 0; i < n; ++i)
      x.Empty("Relationship", {{"Id", "rId" + std::to_string(i + 1)},
                               {"Type", std::string(kDocRelsNs) + "/worksheet"},
                               {"Target", "worksheets/sheet" + std::to_string(i + 1) + ".xml"}});
    x.Empty("Relationship", {{"Id", "rId" + std::to_string(n + 1)}, {"Type", std::string(kDocRelsNs) + "/styles"},
                             {"Target", "styles.xml"}});
    x.Empty("Relationship", {{"Id", "rId" + std::to_string(n + 2)},
                             {"Type", std::string(kDocRelsNs) + "/sharedStrings"},
                             {"Target", "sharedStrings.xml"}});
    x.End();
    if (!x.Finish(workbookRels.bytes)) return false;
  }
  Part shared{"xl/sharedStrings.xml", {}};
  {
    XmlOut x;
    x.Start("sst").Attr("xmlns", kMainNs).Attr("count", std::to_string(strings.size()));
    x.Attr("uniqueCount", std::to_string(strings.size()));
    // Written in index order, which the numbers in the cells rely on. The texts were escaped when
    // they were collected and must not be escaped again.
    for (const std::string& s : strings) {
      x.Start("si").Start("t");
      if (HasOuterBlank(s)) x.Attr("xml:space", "preserve");
      x.Text(s).End().End();
    }
    x.End();
    if (!x.Finish(shared.bytes)) return false;
  }

  parts.push_back(std::move(types));
  parts.push_back(std::move(rootRels));
  parts.push_back(std::move(workbook));
  parts.push_back(std::move(workbookRels));
  parts.push_back(Part{"xl/styles.xml", kStyles});
  parts.push_back(std::move(shared));
  for (Part& p : sheetParts) parts.push_back(std::move(p));
  return true;
}

}  // namespace

bool ReadXlsx(std::string_view bytes, XlsxBook& book, std::string& error) {
  InitXml();
  zip_error_t zipError;
  zip_error_init(&zipError);
  // The 0 leaves the bytes with the caller and makes no copy, so they must stay in place while the
  // archive is open, which ends with this function.
  std::unique_ptr<zip_source_t, SourceFree> source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError));
  std::unique_ptr<zip_t, ZipDiscard> archive;
  if (source) {
    // When opening fails, libzip leaves the source with the caller. The unique_ptr therefore gives
    // it up on success alone; keeping it then would free it twice.
    archive.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &zipError));
    if (archive) source.release();  // the archive owns it now
  }
  if (!archive) {
    error = std::string("not a book: ") + zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  zip_error_fini(&zipError);
  return ReadBook(archive.get(), book, error);
}

bool LoadXlsxFile(const std::string& path, XlsxBook& book, std::string& error) {
  std::string bytes;
  int code = 0;
  if (!ReadFileBytes(AnsiString(path), bytes, &code)) {
    error = path + ": " + std::strerror(code);
    return false;
  }
  if (ReadXlsx(bytes, book, error)) return true;
  error = path + ": " + error;
  return false;
}

bool EncodeXlsx(const XlsxBook& book, std::string& bytes, std::string& error) {
  InitXml();
  std::vector<Part> parts;
  if (!BuildParts(book, parts)) {
    error = "the book's XML cannot be written";
    return false;
  }
  zip_error_t zipError;
  zip_error_init(&zipError);
  // An empty source in memory that grows as the archive is written into it.
  std::unique_ptr<zip_source_t, SourceFree> out(zip_source_buffer_create(nullptr, 0, 0, &zipError));
  if (!out) {
    error = zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  zip_source_keep(out.get());  // it outlives the archive written into it
  zip_t* archive = zip_open_from_source(out.get(), ZIP_TRUNCATE, &zipError);
  if (!archive) {
    zip_source_free(out.get());  // the reference kept for the archive
    error = zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  zip_error_fini(&zipError);
  for (const Part& p : parts) {
    // The source borrows p.bytes, and libzip reads them during zip_close, so parts must live until
    // then.
    zip_source_t* s = zip_source_buffer(archive, p.bytes.data(), p.bytes.size(), 0);
    if (!s || zip_file_add(archive, p.name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) {
      // A source that was added belongs to the archive; one that could not be added is still ours
      // to free.
      if (s) zip_source_free(s);
      // Fetched before the discard, which frees the archive and its error with it.
      error = zip_error_strerror(zip_get_error(archive));
      zip_discard(archive);
      return false;
    }
  }
  // The entries are compressed and written here. Success frees the archive, while a failed close
  // leaves it allocated, hence the discard.
  if (zip_close(archive) != 0) {
    error = zip_error_strerror(zip_get_error(archive));
    zip_discard(archive);
    return false;
  }
  zip_stat_t st;
  // The size decides how much to allocate, so it must be marked valid. The source must also be
  // opened before it can be read.
  if (zip_source_stat(out.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(out.get()) != 0) {
    error = zip_error_strerror(zip_source_error(out.get()));
    return false;
  }
  bytes.resize(size_t(st.size));
  const zip_int64_t n = zip_source_read(out.get(), bytes.data(), st.size);
  zip_source_close(out.get());
  // A short read would leave the end of bytes as padding, so anything but the full size is a
  // failure.
  if (n < 0 || zip_uint64_t(n) != st.size) {
    error = "the archive cannot be read back";
    return false;
  }
  return true;
}

bool SaveXlsxFile(const XlsxBook& book, const std::string& path, std::string& error) {
  std::string bytes;
  // Encoded in full before the disk is touched, so a book that cannot be encoded leaves the old
  // file alone.
  if (!EncodeXlsx(book, bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  const size_t slash = path.rfind('/');
  // Placed in the target's own folder so that rename stays on one file system, where it replaces
  // the file in one step: "books/a.xlsx" is first written as "books/.xlsx-" and six characters.
  std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".xlsx-XXXXXX";
  // mkstemp writes the characters it chose over the X's, so temp then holds the real name.
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // A replaced book keeps its mode; a new one gets the usual mode of documents.
  struct stat old;
  // mkstemp makes the file accessible to its owner alone, so the mode has to be set here.
  fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  // Flushed to disk before the rename, so that a crash does not leave the book's name on a file
  // whose data never arrived.
  const bool written = WriteAllBytes(fd, bytes) && fsync(fd) == 0;
  // Kept because the close below may change errno.
  const int writeErrno = errno;
  // close stands first so that it runs even after a failed write. The rename is reached when both
  // the write and the close went well; until then the old file stays in place.
  if (::close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(written ? errno : writeErrno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}
