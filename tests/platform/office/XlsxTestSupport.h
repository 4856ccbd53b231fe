// Books written by hand for the tests: an archive made of the parts given, in
// order, with the usual package parts of a book around the ones a test names.
#pragma once

#include <zip.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xlsxtest {

using Parts = std::vector<std::pair<std::string, std::string>>;

// The archive of the parts; "" when libzip fails.
inline std::string ZipOf(const Parts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!out) return std::string();
  zip_source_keep(out);
  zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
  std::string bytes;
  if (archive) {
    for (const auto& [name, text] : parts) {
      zip_source_t* s = zip_source_buffer(archive, text.data(), text.size(), 0);
      if (zip_file_add(archive, name.c_str(), s, 0) < 0) zip_source_free(s);
    }
    zip_stat_t st;
    if (zip_close(archive) == 0 && zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
      bytes.resize(size_t(st.size));
      zip_source_read(out, bytes.data(), st.size);
      zip_source_close(out);
    } else {
      zip_discard(archive);
    }
  } else {
    zip_source_free(out);
  }
  zip_source_free(out);
  return bytes;
}

inline const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kDocRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::string RootRels(const std::string& workbook = "xl/workbook.xml") {
  return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + kDocRels + "/officeDocument\" Target=\"" + workbook + "\"/>"
         "</Relationships>";
}

// A workbook part naming sheets rId1.. in order.
inline std::string Workbook(const std::vector<std::string>& sheetNames) {
  std::string xml = "<?xml version=\"1.0\"?><workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kDocRels + "\"><sheets>";
  for (size_t i = 0; i < sheetNames.size(); ++i)
    xml += "<sheet name=\"" + sheetNames[i] + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" +
           std::to_string(i + 1) + "\"/>";
  return xml + "</sheets></workbook>";
}

// Relationships of the workbook: rIdN for sheetN.xml, and the shared strings.
inline std::string WorkbookRels(size_t sheets, bool sharedStrings) {
  std::string xml = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (size_t i = 1; i <= sheets; ++i)
    xml += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + kDocRels +
           "/worksheet\" Target=\"worksheets/sheet" + std::to_string(i) + ".xml\"/>";
  if (sharedStrings)
    xml += "<Relationship Id=\"rIdS\" Type=\"" + kDocRels + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
  return xml + "</Relationships>";
}

inline std::string Sheet(const std::string& rows) {
  return "<?xml version=\"1.0\"?><worksheet xmlns=\"" + kMainNs + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// A one-sheet book ("Data") whose sheet holds rows and whose shared strings are sst's items.
inline std::string OneSheetBook(const std::string& rows, const std::string& sst = std::string()) {
  Parts parts = {{"_rels/.rels", RootRels()},
                 {"xl/workbook.xml", Workbook({"Data"})},
                 {"xl/_rels/workbook.xml.rels", WorkbookRels(1, !sst.empty())},
                 {"xl/worksheets/sheet1.xml", Sheet(rows)}};
  if (!sst.empty()) parts.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + kMainNs + "\">" + sst + "</sst>"});
  return ZipOf(parts);
}

}  // namespace xlsxtest
