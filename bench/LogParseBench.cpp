// The hot path of an analysis: cutting a log into lines and parsing every line
// into the record, over a generated Apache log, plain and gzip-compressed.
// Reported as lines per second (items) and bytes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "platform/zip/Crc32.h"

namespace {

constexpr int kLines = 200000;

const char* const kAgents[] = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
    "curl/7.88.1",
};
const char* const kPages[] = {"/index.html", "/shop/catalog/item.php?id=42&ref=mail", "/images/logo.png",
                              "/blog/2024/05/07/a-rather-long-article-name-for-testing.html", "/favicon.ico"};

// Every value derives from the line number, so each run parses the same log. Pages repeat every 5
// lines and agents every 4, which gives 20 pairings.
std::string MakeApacheLog() {
  std::string log;
  log.reserve(size_t(kLines) * 220);
  char line[1024];
  for (int i = 0; i < kLines; ++i) {
    // Every tenth line has an IPv6 client. Those i are multiples of 10, so i % 500 yields just 50
    // different addresses, while each IPv4 line has its own: 70001 becomes 10.1.17.113.
    const bool v6 = i % 10 == 0;
    char client[64];
    if (v6)
      std::snprintf(client, sizeof client, "2001:db8::%x", i % 500);
    else
      std::snprintf(client, sizeof client, "10.%d.%d.%d", (i >> 16) & 255, (i >> 8) & 255, i & 255);
    const int second = i % 60, minute = (i / 60) % 60, hour = (i / 3600) % 24;
    std::snprintf(line, sizeof line,
                  "%s - - [07/May/2024:%02d:%02d:%02d +0200] \"GET %s HTTP/1.1\" %d %d "
                  "\"https://www.example.com/search?q=orvanta+%d\" \"%s\"\n",
                  client, hour, minute, second, kPages[i % 5], i % 17 ? 200 : 404, 100 + i % 90000, i % 1000,
                  kAgents[i % 4]);
    log += line;
  }
  return log;
}

// Writes the same log twice, plain and compressed, and removes both files at the end. The process
// id in the name keeps simultaneous runs apart.
struct LogFiles {
  std::string plain, gz;
  size_t bytes = 0;
  LogFiles() {
    const auto dir = std::filesystem::temp_directory_path();
    plain = (dir / ("orv_bench_" + std::to_string(::getpid()) + ".log")).string();
    gz = plain + ".gz";
    const std::string log = MakeApacheLog();
    bytes = log.size();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // reader opens it.
    std::ofstream(plain, std::ios::binary) << log;
    gzFile f = gzopen(gz.c_str(), "wb6");
    gzwrite(f, log.data(), unsigned(log.size()));
    // Closing writes out the remaining compressed data and the gzip trailer.
    gzclose(f);
  }
  ~LogFiles() {
    std::remove(plain.c_str());
    std::remove(gz.c_str());
  }
};

const LogFiles& Files() {
  // Built on the first call and shared by the benchmarks after it; the files go when the program
  // exits.
  static LogFiles files;
  return files;
}

class CountingCatcher : public vRecordCatcher {
public:
  int64_t records = 0;
  uint64_t sink = 0;
  void CatchRecord(vFieldProvider* r) override {
    ++records;
    // Summing the fields gives the parsed values a use, and Run hands the sum to DoNotOptimize.
    sink += uint64_t(r->ClientAddress()) + uint64_t(r->uri.hash) + uint64_t(r->status);
  }
};

// One pass opens the file, reads it to the end and closes it. Reader and format live across
// passes, so what they gather must be reset inside the loop.
void Run(benchmark::State& state, vCommonTxtSource& reader, const std::string& path) {
  vApAnalyzer format;
  CountingCatcher catcher;
  for (auto _ : state) {
    reader.Open(path.c_str());
    format.ReadLogLines(&reader, &catcher);
    reader.Open(nullptr);
    // Without this, later passes would start with the address keys of earlier ones.
    format.addressKeys->Clear();
  }
  benchmark::DoNotOptimize(catcher.sink);
  // The catcher counts across all passes, so this is already a total, whereas the byte size below
  // is for one pass and is multiplied.
  state.SetItemsProcessed(catcher.records);
  // Uncompressed size for both files, which makes the plain and gzip rates comparable.
  state.SetBytesProcessed(int64_t(Files().bytes) * int64_t(state.iterations()));
}

void BM_ApachePlain(benchmark::State& state) {
  vTextReader reader;
  Run(state, reader, Files().plain);
}
BENCHMARK(BM_ApachePlain)->Unit(benchmark::kMillisecond);

void BM_ApacheGzip(benchmark::State& state) {
  vGzReader reader;
  Run(state, reader, Files().gz);
}
BENCHMARK(BM_ApacheGzip)->Unit(benchmark::kMillisecond);

// Decompressing alone, in the cutting thread's blocks: the reader, and
// zlib's gzread as the reader used it before as the yardstick.
constexpr int kBlockBytes = 262144;

void BM_GzipReadBlocks(benchmark::State& state) {
  vGzReader reader;
  std::string block(size_t(kBlockBytes), '\0');
  for (auto _ : state) {
    reader.Open(Files().gz.c_str());
    // A short block ends the loop. If the log filled its last block exactly, one more read
    // returning less than a block would end it.
    while (reader.Read(block.data(), kBlockBytes) == kBlockBytes) {
    }
    reader.Open(nullptr);
  }
  state.SetBytesProcessed(int64_t(Files().bytes) * int64_t(state.iterations()));
}
BENCHMARK(BM_GzipReadBlocks)->Unit(benchmark::kMillisecond);

void BM_GzipReadBlocksByGzread(benchmark::State& state) {
  std::string block(size_t(kBlockBytes), '\0');
  for (auto _ : state) {
    gzFile f = gzopen(Files().gz.c_str(), "rb");
    // zlib accepts a buffer size only before the first read.
    gzbuffer(f, 131072);
    while (gzread(f, block.data(), unsigned(kBlockBytes)) == kBlockBytes) {
    }
    gzclose(f);
  }
  state.SetBytesProcessed(int64_t(Files().bytes) * int64_t(state.iterations()));
}
BENCHMARK(BM_GzipReadBlocksByGzread)->Unit(benchmark::kMillisecond);

// The check of one decompressed block, each way this processor offers:
// zlib's tables, 16-byte and 32-byte folding.
void BM_Crc32Block(benchmark::State& state) {
  const auto way = Crc32Way(state.range(0));
  // Relies on the enum's order: a way above the best one is reported as skipped instead of run.
  if (way > Crc32Best()) return state.SkipWithError("not on this processor");
  std::string block(size_t(kBlockBytes), '\0');
  // The product is shifted, then cut to its low byte, so bits 13 to 20 remain: i = 1 gives 0xBB.
  // This fills the block with varied but repeatable bytes.
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 2654435761u >> 13);
  uint32_t crc = 0;
  // Each result seeds the next call, so the calls form a chain and none can be dropped.
  for (auto _ : state) crc = Crc32By(way, crc, block.data(), block.size());
  benchmark::DoNotOptimize(crc);
  state.SetBytesProcessed(int64_t(block.size()) * int64_t(state.iterations()));
}
BENCHMARK(BM_Crc32Block)->Arg(int(Crc32Way::kTables))->Arg(int(Crc32Way::kFold16))->Arg(int(Crc32Way::kFold32));

// Parsing alone, one typical line over and over.
void BM_ParseOneApacheLine(benchmark::State& state) {
  vApAnalyzer format;
  const char* line =
      "192.168.1.20 - - [07/May/2024:08:04:09 +0200] \"GET /shop/catalog/item.php?id=42&ref=mail HTTP/1.1\" 200 5123 "
      "\"https://www.example.com/search?q=orvanta\" \"Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/125.0\"";
  for (auto _ : state) {
    format.ParseLine(line);
    benchmark::DoNotOptimize(format.recordTime);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ParseOneApacheLine);

void BM_ParseOneW3CLine(benchmark::State& state) {
  vWAnalyzer format;
  // The directive names the 15 columns and must be parsed before any data line. Once is enough, as
  // the same format object parses every line below.
  format.ParseLine("#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
                   "cs(User-Agent) cs(Referer) sc-status sc-substatus sc-win32-status time-taken");
  // Has one value for each of the 15 columns; the agent's spaces are written as plus signs so that
  // it stays a single column.
  const char* line =
      "2024-05-07 08:04:09 10.0.0.5 GET /shop/catalog/item.php id=42 80 - 192.168.1.20 "
      "Mozilla/5.0+(X11;+Linux+x86_64)+Gecko/20100101+Firefox/125.0 https://www.example.com/ 200 0 0 15";
  for (auto _ : state) {
    format.ParseLine(line);
    benchmark::DoNotOptimize(format.recordTime);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ParseOneW3CLine);

}  // namespace
