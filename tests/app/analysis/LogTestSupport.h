// Helpers of the log reading tests: scratch files, gzip files made on the
// spot, and a catcher that keeps what each record held.
#pragma once

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vRecordCatcher.h"
#include "app/analysis/vRunMessages.h"
#include "app/statistics/AddressText.h"
#include "tests/support/FileBytes.h"

namespace logtest {

inline std::string Fixture(const std::string& name) { return std::string(ORVANTA_FIXTURES) + "/logs/" + name; }

inline std::string ReadWhole(const std::string& path) { return testsupport::ReadAll(path); }

// The items of the list in `row` between `open` and the next `close` in
// text order.
inline void SortListIn(std::string& row, const std::string& open, char close) {
  const size_t from = row.find(open);
  if (from == std::string::npos) return;
  const size_t begin = from + open.size(), end = row.find(close, begin);
  if (end == std::string::npos) return;
  std::vector<std::string> items;
  std::istringstream list(row.substr(begin, end - begin));
  for (std::string item; std::getline(list, item, ',');) items.push_back(item);
  std::sort(items.begin(), items.end());
  std::string sorted;
  for (const std::string& item : items) sorted += (sorted.empty() ? "" : ",") + item;
  row.replace(begin, end - begin, sorted);
}

// A statistics dump with each collection's rows, and the lists a row holds
// (its info's items, its sub-collection), in text order, the rows' places
// left out: rows of equal figures stand in the order a sort left them, and
// a day finished twice (opened again in between) was sorted twice.
inline std::string RowsInTextOrder(const std::string& dump) {
  std::istringstream in(dump);
  std::string out;
  std::vector<std::string> rows;
  const auto putRows = [&] {
    std::sort(rows.begin(), rows.end());
    for (const std::string& row : rows) out += row + "\n";
    rows.clear();
  };
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos && line[at] == '#') {
      std::string row = line.substr(std::min(line.find(' ', at), line.size()));
      SortListIn(row, " info=\"", '"');
      SortListIn(row, " sub=[", ']');
      rows.push_back(row);
      continue;
    }
    putRows();
    out += line + "\n";
  }
  putRows();
  return out;
}

// A folder of its own for one test, removed with it.
class ScratchDir {
public:
  ScratchDir() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("orv_analysis_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string WriteGz(const std::string& name, const std::string& bytes) const {
    const std::string p = (path_ / name).string();
    gzFile f = gzopen(p.c_str(), "wb");
    if (!bytes.empty()) gzwrite(f, bytes.data(), unsigned(bytes.size()));
    gzclose(f);
    return p;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// What a record held when it was caught.
struct Caught {
  std::string line;
  uint32_t client = 0;
  std::string clientText;
  double time = 0;
  int method = 0;
  std::string uri, uriLower, userName, host, protocol, referrer, userAgent;
  int status = 0;
  int64_t bytesSent = 0;
};

class RecordingCatcher : public vRecordCatcher {
public:
  std::vector<Caught> records;
  void CatchRecord(vFieldProvider* r) override {
    Caught c;
    c.line = r->line.data;
    c.client = r->ClientAddress();
    c.clientText = AddressKeyToText(c.client).str();
    c.time = r->recordTime;
    c.method = r->method;
    c.uri = std::string(r->uri.View());
    c.uriLower = std::string(r->UriLowerView());
    c.userName = std::string(r->userName.View());
    c.host = std::string(r->host.View());
    c.protocol = std::string(r->protocol.View());
    c.referrer = std::string(r->referrer.View());
    c.userAgent = std::string(r->userAgent.View());
    c.status = r->status;
    c.bytesSent = r->bytesSent;
    records.push_back(std::move(c));
  }
};

// Keeps the run's message lines instead of printing them.
class MessageRecorder : public vRunMessageSink {
public:
  std::vector<std::string> lines;
  MessageRecorder() { previous_ = SetRunMessageSink(this); }
  ~MessageRecorder() override { SetRunMessageSink(previous_); }
  void AddRunMessage(const AnsiString& line) override { lines.push_back(line.str()); }

private:
  vRunMessageSink* previous_ = nullptr;
};

}  // namespace logtest
