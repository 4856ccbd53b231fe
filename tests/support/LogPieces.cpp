/*
 * Cuts a log's text into files, either at given line numbers or wherever the date changes, plain
 * or gzip. Both ways walk the text by byte offsets and hand each stretch to one writer as a view,
 * so the bytes are written as they stand, newlines included. Paths are gathered as files succeed;
 * the first failed write returns an empty list and leaves the earlier files in the folder.
 */
#include "tests/support/LogPieces.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace testsupport {

namespace {

bool WriteFile(const std::string& path, std::string_view bytes, bool gzip) {
  if (gzip) {
    gzFile out = gzopen(path.c_str(), "wb6");
    if (!out) return false;
    const bool ok = bytes.empty() || gzwrite(out, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
    // Closing comes first so that the handle is released even after a failed write; it also
    // flushes, so its result counts too.
    return gzclose(out) == Z_OK && ok;
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

// The date of an Apache line as YYYYMMDD, from "[dd/Mon/yyyy:"; empty when
// the line has none.
std::string DayOfLine(std::string_view line) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const size_t open = line.find('[');
  // The bracket and the 11 characters of the date must fit.
  if (open == std::string_view::npos || line.size() < open + 12) return {};
  const std::string_view date = line.substr(open + 1, 11);  // dd/Mon/yyyy
  for (int m = 0; m < 12; ++m)
    if (date.substr(3, 3) == kMonths[m]) {
      char day[9];
      // The precisions bound each read, as the view has no terminator: "06/May/2024" gives
      // "20240506".
      std::snprintf(day, sizeof day, "%.4s%02d%.2s", date.data() + 7, m + 1, date.data());
      return day;
    }
  return {};
}

}  // namespace

std::vector<std::string> WriteLogPieces(std::string_view text, const std::string& folder,
                                        const std::vector<int64_t>& firstLines, bool gzip) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  size_t at = 0;
  int64_t line = 0;
  for (size_t k = 0; k < firstLines.size(); ++k) {
    // The piece runs to the start of the next one's first line.
    size_t end = at;
    // The last piece takes all the lines that remain.
    const int64_t next = k + 1 < firstLines.size() ? firstLines[k + 1] : INT64_MAX;
    // `line` runs on across pieces; equal neighbours in `firstLines` give an empty file.
    for (; line < next && end < text.size(); ++line) {
      const size_t newline = text.find('\n', end);
      end = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    char name[48];
    std::snprintf(name, sizeof name, "access.log.%04zu%s", k + 1, gzip ? ".gz" : "");
    const std::string path = folder + "/" + name;
    if (!WriteFile(path, text.substr(at, end - at), gzip)) return {};
    paths.push_back(path);
    at = end;
  }
  return paths;
}

std::vector<int64_t> EvenCuts(int64_t lines, int pieces) {
  std::vector<int64_t> firstLines;
  // Rounds down: 10 lines in 3 pieces start at 0, 3 and 6, so the last holds 4.
  for (int k = 0; k < pieces; ++k) firstLines.push_back(lines * k / pieces);
  return firstLines;
}

std::vector<std::string> WriteLogByDay(std::string_view text, const std::string& folder, bool gzip) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  std::string day;
  size_t start = 0;  // of the current day's lines
  const auto flush = [&](size_t end) {
    if (end == start) return true;
    const std::string path = folder + "/access.log-" + day + (gzip ? ".gz" : "");
    if (!WriteFile(path, text.substr(start, end - start), gzip)) return false;
    paths.push_back(path);
    start = end;
    return true;
  };
  for (size_t at = 0; at < text.size();) {
    const size_t newline = text.find('\n', at);
    const size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string lineDay = DayOfLine(text.substr(at, end - at));
    // A line without a date stays with the day before it.
    if (!lineDay.empty() && lineDay != day) {
      // Lines before the first dated one go with its day.
      if (!day.empty() && !flush(at)) return {};
      // Changed only after the flush, which names its file by the old day.
      day = lineDay;
    }
    at = end;
  }
  if (!flush(text.size())) return {};
  return paths;
}

}  // namespace testsupport
