// Fuzz entry over the threaded reading of a log in a whole analysis: any bytes
// as a log file (plain or gzip, any line format the detection takes), analysed
// as the program analyses it once for every shape the reading can take (one
// cutting thread, or parsing threads with the catcher's second stage beside
// them; blocks read or decompressed on a thread of their own or by the
// thread that cuts them). Every shape must give the same
// statistics, byte for byte. Shared by the libFuzzer target and the replay
// test of the kept inputs.
#pragma once

#include <sched.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/analysis/Processors.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vFieldProvider.h"
#include "app/statistics/StatisticsDump.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLogReaders.h"
#include "tests/support/RunCapture.h"

namespace fuzz_pipeline {

// The reading's choices, as the run options take them (-1: the machine's default).
// `aside` is whether the log's blocks are read or decompressed on a thread of
// their own, the other way round where `flips` and the input asks for it.
struct Shape {
  const char* name;
  int parseThreads, aside;
  bool flips;

  int Aside(bool flipped) const { return flips && flipped ? 1 - aside : aside; }
};

// The first is the reference: the machine's default on two processors, where
// the counting thread takes the lines from one cutting and parsing thread
// and nothing else runs beside them. A whole analysis takes a while, so the
// shapes with more threads read aside or not as the input's mode says, each
// the other way of its neighbour.
inline constexpr Shape kShapes[] = {
    {"one cutting thread", -1, -1, false},
    {"one cutting thread", -1, 1, false},
    {"two parsing threads", 2, 0, true},
    {"two parsing threads", 2, 1, true},
    {"three parsing threads", 3, 0, true},
};

// The run options of a shape.
inline RunOptions OptionsOf(const Shape& s, bool flipped) {
  RunOptions options;
  options.parseThreads = s.parseThreads;
  options.readAside = s.Aside(flipped);
  options.decompressAside = s.Aside(flipped);
  return options;
}

// The reading's default shape follows the processors the process may use,
// counted once. They are counted here on two of them (the calling thread's
// own affinity, given back at once), so the defaults are those of a
// two-processor machine: one cutting thread, nothing beside it. Whether that
// worked: a process that counted them before keeps its count.
inline bool DefaultsOfTwoProcessors() {
  static const bool two = [] {
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) == 0 && CPU_COUNT(&all) > 2) {
      cpu_set_t two;
      CPU_ZERO(&two);
      for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
          CPU_SET(cpu, &two);
          ++kept;
        }
      if (sched_setaffinity(0, sizeof two, &two) == 0) {
        (void)UsableProcessors();
        sched_setaffinity(0, sizeof all, &all);
      }
    }
    const bool ok = UsableProcessors() <= 2;
    if (!ok) std::fprintf(stderr, "fuzz_pipeline: processors counted before; no one-thread reference\n");
    return ok;
  }();
  return two;
}

// The text as one gzip member, as a log compressed by gzip is.
inline std::string Gzipped(std::string_view text) {
  z_stream z{};
  FUZZ_CHECK(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  std::string out(deflateBound(&z, uLong(text.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = uInt(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  FUZZ_CHECK(deflate(&z, Z_FINISH) == Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The reading cuts a log in blocks of a quarter of the reading block, three
// of them in flight, and hands lines on in batches of a few hundred: a text
// repeated this far crosses those edges, the last past every block in flight
// so that blocks are taken again.
inline size_t RepeatedSize(int choice) {
  switch (choice) {
    case 1: return (48 << 10) + 1;  // a batch or more of lines
    case 2: return size_t(kReadBlockBytes) / 4 + 1;
    case 3: return size_t(kReadBlockBytes) + 1;
    default: return 0;
  }
}

// Texts longer than this are taken once: a run stays quick.
constexpr size_t kMaxRepeatedText = 8 << 10;

// The statistics of one analysis of the file, as the program runs one (the
// shipped parser configuration, the site's own address, the default filter),
// followed by the messages it showed, what the reading told among them (a
// damaged file).
inline std::string Analyse(const char* file, const RunOptions& options) {
  testsupport::CaptureLink shown;
  vAModule module(options);
  LoadParserConfig(module.parseHelper, "");
  module.siteSettings.SetSiteURL("https://www.example.com/");
  testsupport::ListLister lister;
  lister.names.push_back(file);
  (void)module.RunAnalysis(&lister, false);
  std::string dump;
  DumpStatistics(module.info, dump);
  for (const std::string& line : shown.messages) dump += "shown: " + line + "\n";
  return dump;
}

// Mode bits: 0 the text is written gzip-compressed (with 6, the text is the
// gzip file itself, repeated as members one after the other), 1 then cut
// short by a quarter (a member's end and trailer missing), 2-3 the text
// repeated to at least RepeatedSize (nothing, a few batches, past a cutting
// block, past every block in flight), 5 the repeated text then cut where that
// edge lies, 4 the shapes read aside the other way.
inline int TestPipelineInput(const uint8_t* data, size_t size) {
#ifdef ORVANTA_RUNTIME_DIR
  setenv("ORVANTA_ROOT", ORVANTA_RUNTIME_DIR, 0);
#endif
  const FuzzInput in(data, size);
  const bool gz = in.Bit(0);
  std::string text(in.text);
  const size_t wanted = RepeatedSize((in.mode >> 2) & 3);
  if (!text.empty() && text.size() <= kMaxRepeatedText) {
    while (text.size() < wanted) text.append(in.text);
    // A log that ends where a block does, its last line maybe cut.
    if (in.Bit(5) && wanted > 0) text.resize(wanted - 1);
  }
  std::string bytes = gz && !in.Bit(6) ? Gzipped(text) : text;
  if (gz && in.Bit(1)) bytes.resize(bytes.size() * 3 / 4);

  const fuzz_logs::ScratchFile file(bytes, gz ? ".gz" : ".log");
  const bool reference = DefaultsOfTwoProcessors();
  std::string first;
  bool haveFirst = false;
  for (const Shape& shape : kShapes) {
    if (&shape == &kShapes[0] && !reference) continue;
    const std::string dump = Analyse(file.name(), OptionsOf(shape, in.Bit(4)));
    if (!haveFirst) {
      first = dump;
      haveFirst = true;
      continue;
    }
    if (dump != first)
      std::fprintf(stderr, "fuzz_pipeline: the statistics differ with: %s, aside %d\n", shape.name,
                   shape.Aside(in.Bit(4)));
    FUZZ_CHECK(dump == first);
  }
  return 0;
}

}  // namespace fuzz_pipeline
