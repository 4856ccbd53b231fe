// A log's lines written as servers keep them: a file a day, as logrotate
// (or IIS) leaves them, or pieces cut by line count, each a file of its own,
// plain or gzip. The pieces hold the lines in their order; read one after
// another they are the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The lines of `text` (each ending in "\n") into one file per piece in
// `folder`, "access.log.0001" on ("...gz" with `gzip`): piece k starts at
// line firstLines[k] (firstLines[0] is 0, ascending). The files' paths in
// order; empty on failure.
std::vector<std::string> WriteLogPieces(std::string_view text, const std::string& folder,
                                        const std::vector<int64_t>& firstLines, bool gzip = false);

// The first lines of `pieces` pieces of `lines` lines, as even as they come.
std::vector<int64_t> EvenCuts(int64_t lines, int pieces);

// The Apache combined lines of `text`, in time order, into one file a day in `folder`,
// "access.log-YYYYMMDD" by the date of each line ("...gz" with `gzip`), a
// new file whenever the date changes. The files' paths in order; empty on
// failure.
std::vector<std::string> WriteLogByDay(std::string_view text, const std::string& folder, bool gzip = false);

}  // namespace testsupport
