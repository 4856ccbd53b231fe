// Copies of one log among a run's files. A log fetched every night is kept
// under a new dated name each time, each copy beginning with the lines of
// the one before, and a log may lie beside its gzip copy: such copies are
// read once, the one that reaches furthest. Logs that merely start alike
// (two servers' logs rotated in the same second, one W3C header, the same
// first probe request) are different logs and are all read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/core/vArray.h"
#include "platform/rtl/AnsiString.h"

class vCommonTxtSource;
class vOneTempFileSrc;

class LogCopies {
public:
  // How much of their uncompressed content two logs are compared over.
  static constexpr int kComparedBytes = 64 * 1024;

  // The first kComparedBytes of the file's content, uncompressed, read
  // through a reader of the kind of `reader` (the open file of `reader`
  // itself is left alone where the reader has siblings); empty when it
  // cannot be read.
  static std::string HeadOf(vCommonTxtSource& reader, const AnsiString& name);

  // Whether two heads are of copies of one log: they agree byte for byte
  // over the shorter (a copy cut short, even in the middle of a line, is a
  // copy of the whole). An empty head is no copy of anything.
  static bool Agree(std::string_view a, std::string_view b);

  struct Entry {
    std::string head;
    double lastTime = 0;
  };
  // For entries in the run's order, the copy each is passed over for: the
  // one that reaches furthest of those it agrees with that reach further
  // than it (a later last time; of equal ones, the first in order); -1 for
  // an entry that is read itself. Of every set of copies one is read.
  static std::vector<int> ReadInstead(const std::vector<Entry>& entries);

  // Marks the run's files, in span order, that are copies of another
  // (`skip` 1, `copyOf` the file read in their place) and clears the mark
  // of the rest. Copies begin with the same lines, so only files that
  // start at the same time are compared.
  static void MarkCopies(vArray<vOneTempFileSrc*>& files);
};
