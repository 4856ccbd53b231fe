// A module whose statistics come from a real run over a few Apache lines, for
// the report tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/analysis/vAModule.h"
#include "tests/app/analysis/ParseHelperTestSupport.h"
#include "tests/support/RunCapture.h"

namespace reporttest {

// Tests fill this by position, so a new field belongs at the end; inserting one earlier would
// shift the values of existing lists.
struct Hit {
  std::string path;
  std::string referrer = "-";
  int hour = 10;
  int day = 5;  // of March 2009
  int bytes = 1000;
  int client = 1;
  int status = 200;
};

// The client number is both the last part of the address and, modulo 60, the minute: client 40 at
// hour 12 logs 12:40:00. Text beyond 2047 characters is cut, and the closing line feed with it.
inline std::string ApacheLine(const Hit& h) {
  char line[2048];
  std::snprintf(line, sizeof line,
                "10.0.0.%d - - [%02d/Mar/2009:%02d:%02d:00 +0000] \"GET %s HTTP/1.1\" %d %d \"%s\" "
                "\"Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0\"\n",
                h.client, h.day, h.hour, h.client % 60, h.path.c_str(), h.status, h.bytes, h.referrer.c_str());
  return line;
}

class AnalysedModule {
  ScratchRoot root_;  // first: the module's parser reads its folder

public:
  vAModule module;

  explicit AnalysedModule(const std::vector<Hit>& hits) : root_(false) {
    PackConfig(root_.Parser() / "config.set", ShippedConfigText());
    LoadParserConfig(module.parseHelper, "");
    module.siteSettings.SetSiteURL("http://www.example.com");
    module.filter.skipRobots = false;
    // The process id separates test programs running at once, the serial several modules within
    // one.
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("orv_reports_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(dir_);
    const std::string log = (dir_ / "access.log").string();
    {
      // The inner block closes the stream, so the whole log is on disk before the analysis opens
      // it.
      std::ofstream out(log, std::ios::binary);
      for (const Hit& h : hits) out << ApacheLine(h);
    }
    testsupport::CaptureLink link;
    testsupport::ListLister lister({log});
    module.RunAnalysis(&lister, false);
  }
  ~AnalysedModule() {
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A copy would share dir_, and whichever went first would delete the other's folder.
  AnalysedModule(const AnalysedModule&) = delete;
  AnalysedModule& operator=(const AnalysedModule&) = delete;

  vCustomCollection* Whole(int kind) { return module.info.wholeRange.CollectionOfKind(kind); }

private:
  std::filesystem::path dir_;
};

}  // namespace reporttest
