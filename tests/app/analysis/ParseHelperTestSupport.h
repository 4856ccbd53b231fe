// Shared pieces of the parse-helper tests: a scratch program folder with the
// shipped configuration packed into it and Debian's country databases, run
// messages caught, and records with a referrer or agent set.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis/ParserConfigPassword.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vParseHelper.h"
#include "app/analysis/vRunMessages.h"
#include "app/common/vZip.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

inline std::string ReadWholeFile(const fs::path& p) { return testsupport::ReadAll(p); }

inline void WriteWholeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string ShippedConfigText() {
  return ReadWholeFile(fs::path(ORVANTA_FIXTURES) / ".." / ".." / "resources" / "parser" / "config.txt");
}

inline bool PackConfig(const fs::path& archive, const std::string& text,
                       const AnsiString& password = GetParserConfigPassword()) {
  fs::create_directories(archive.parent_path());
  vZip zip;
  zip.Open(AnsiString(archive.string()), true, password);
  return zip.WriteText("config.txt", AnsiString(text));
}

// A program folder of its own, named by ORVANTA_ROOT while it lives.
class ScratchRoot {
public:
  explicit ScratchRoot(bool withDatabases = true) {
    std::string tmpl = (fs::temp_directory_path() / "orvt-ph-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    root = fs::path(mkdtemp(buf.data()));
    const char* old = std::getenv("ORVANTA_ROOT");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("ORVANTA_ROOT", root.c_str(), 1);
    fs::create_directories(root / "data" / "parser");
    if (withDatabases) {
      fs::copy_file("/usr/share/GeoIP/GeoIP.dat", root / "data" / "geoip.dat");
      if (fs::exists("/usr/share/GeoIP/GeoIPv6.dat"))
        fs::copy_file("/usr/share/GeoIP/GeoIPv6.dat", root / "data" / "geoipv6.dat");
    }
  }
  ~ScratchRoot() {
    if (hadOld_)
      setenv("ORVANTA_ROOT", old_.c_str(), 1);
    else
      unsetenv("ORVANTA_ROOT");
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path Parser() const { return root / "data" / "parser"; }

  fs::path root;

private:
  bool hadOld_ = false;
  std::string old_;
};

// A scratch program folder with the shipped configuration packed into
// config.set, as the program's own folder holds it.
class ShippedRoot : public ScratchRoot {
public:
  ShippedRoot() { PackConfig(Parser() / "config.set", ShippedConfigText()); }
};

class CaughtRunMessages : public vRunMessageSink {
public:
  CaughtRunMessages() { previous_ = SetRunMessageSink(this); }
  ~CaughtRunMessages() override { SetRunMessageSink(previous_); }
  void AddRunMessage(const AnsiString& line) override { lines.push_back(line.str()); }
  std::vector<std::string> lines;

private:
  vRunMessageSink* previous_ = nullptr;
};

// The helper filled as the program fills it: the shipped configuration packed
// into config.set and the country databases, in a scratch program folder.
class ShippedHelper {
public:
  ShippedHelper() { LoadParserConfig(helper, ""); }
  ShippedRoot scratch;
  CaughtRunMessages messages;
  vParseHelper helper;
};
