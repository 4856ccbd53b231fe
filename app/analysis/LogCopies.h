// Copies of one log among a run's files. A log fetched every night is kept
// under a new dated name each time, each copy beginning with the lines of
// the one before, and a log may lie beside its gzip copy: such copies are
// read once, the one that holds the most. A file is a copy of another when
// its content is not longer and its first and its last kCopySampleBytes
// equal the other's bytes at the same offsets (the whole of a shorter one):
// a copy cut short, even in the middle of a line, is a copy of the whole.
// Logs that share a start (two servers' logs rotated in the same second, one
// W3C header, an hour of the same health checks) and then differ at the end
// are different logs and are all read. Times play no part: a copy's lines
// are in the one read, whatever they say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

class vCommonTxtSource;
class vRunMessageQueue;

class LogCopies {
public:
  // The contents of the files copies are looked for among.
  class Contents {
  public:
    virtual ~Contents() = default;
    virtual int Count() const = 0;
    // The first kCopySampleBytes of content k (all of a shorter one); empty
    // when it cannot be read.
    virtual std::string Head(int k) = 0;
    // Its length and the hash of its last kCopySampleBytes (ContentHash);
    // false when they cannot be told.
    virtual bool End(int k, int64_t& length, uint64_t& endHash) = 0;
    // The hashes of the kCopySampleBytes that end at each of `ends`
    // (ascending, within the content); false when it cannot be read so far.
    virtual bool Stretches(int k, const std::vector<int64_t>& ends, std::vector<uint64_t>& hashes) = 0;
    // The length content k will most likely turn out to have, told without
    // reading it; -1 when it cannot be told.
    virtual int64_t ForeseenLength(int /*k*/) { return -1; }
    // The stretches content k is likely to be asked for, told before it is
    // read whole.
    virtual void ForeseeStretches(int /*k*/, const std::vector<int64_t>& /*ends*/) {}
  };

  // For each content, the one read in its place: of every set of copies the
  // one holding the most (of equal ones, the first), and a content is passed
  // over only for one that is read; -1 for a content read itself. Which
  // contents are compared is decided by their heads, at a cost that grows
  // with their count, not with the pairs: contents that begin apart are
  // never compared further.
  static std::vector<int> ReadInstead(Contents& contents);
  // Before contents are read whole (a compressed log read for its span):
  // the stretches ReadInstead will likely ask of each, by the lengths
  // foreseen, so that the reading takes them in passing.
  static void Foresee(Contents& contents);

  // The same for files, in the lister's order, read through their readers;
  // the message lines the reading gives go to `messages` where one is given.
  struct File {
    vCommonTxtSource* reader;
    AnsiString name;
    vRunMessageQueue* messages = nullptr;
  };
  static std::vector<int> ReadInstead(const std::vector<File>& files);
  static void Foresee(const std::vector<File>& files);
};
