// Reading one entry of a small archive without libzip: a program run reads
// its password-protected settings archive at start, and libzip, with the
// libraries it brings, would stay mapped for the whole run only for that.
#pragma once

#include <string>
#include <string_view>

// The bytes of the entry named `name` (the first of that name) in the archive
// at `path`, stored or deflated, plain or with the traditional PKWARE
// encryption and `password` (null: none). True only when the entry was read
// whole and its CRC and size agree; false for everything else (an archive
// that is large, damaged or of another layout, a missing entry, a wrong
// password, another method), which the caller then leaves to libzip, with
// its checks and its messages.
bool ReadZipEntryDirectly(const char* path, std::string_view name, const char* password, std::string& out);
