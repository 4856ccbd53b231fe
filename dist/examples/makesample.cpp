// Writes the sample logs the program ships with: one week of a small web site,
// the first four days as a gzip file and the last three as a plain log, beside
// a list of the true figures the report should show.
//
//   makesample <folder>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/LogGenerator.h"

namespace {

// The day stamp of an Apache line: the text between "[" and the first ":" after it.
std::string DayStamp(const std::string& text, size_t lineStart) {
  const size_t open = text.find('[', lineStart);
  const size_t colon = open == std::string::npos ? open : text.find(':', open);
  return colon == std::string::npos ? std::string() : text.substr(open + 1, colon - open - 1);
}

// Where the fifth day of the log begins (lines come in time order).
size_t FifthDayStart(const std::string& text) {
  std::string day;
  int days = 0;
  for (size_t pos = 0; pos < text.size();) {
    const std::string stamp = DayStamp(text, pos);
    if (stamp != day) {
      day = stamp;
      if (++days == 5) return pos;
    }
    const size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return text.size();
}

bool WritePlain(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

bool WriteGzip(const std::filesystem::path& path, std::string_view bytes) {
  gzFile file = gzopen(path.c_str(), "wb9");
  if (!file) return false;
  bool ok = true;
  // gzwrite takes an unsigned count; write in pieces well below its limit.
  for (size_t done = 0; ok && done < bytes.size();) {
    const unsigned piece = unsigned(std::min<size_t>(bytes.size() - done, 1u << 20));
    ok = gzwrite(file, bytes.data() + done, piece) == int(piece);
    done += piece;
  }
  return gzclose(file) == Z_OK && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makesample <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);

  testsupport::LogGenSettings settings;
  settings.days = 7;
  settings.lines = 12000;
  settings.clients = 400;
  settings.seed = 7;
  const testsupport::LogGenerator generator(settings);
  const std::string text = generator.ApacheText();
  const size_t split = FifthDayStart(text);
  const std::string_view all(text);

  const bool ok = WriteGzip(folder / "access.log.1.gz", all.substr(0, split)) &&
                  WritePlain(folder / "access.log", all.substr(split)) &&
                  generator.WriteTruth((folder / "truth.txt").string());
  if (!ok) {
    std::fprintf(stderr, "makesample: cannot write the sample logs into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
