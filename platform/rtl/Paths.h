// Path texts. Paths we build use "/"; every function here that splits or tests
// a path also accepts "\" (a path stored on Windows), reading it as "/".
// Splitting keeps the root and ignores quotes: apostrophes are legal in names.
// Pure text: nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"

constexpr char PathDelim = '/';

inline bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

// Begins with "/" (or "\"), or is a Windows drive form "X:" / "X:\...".
bool IsAbsolutePath(std::string_view path);
// A Windows drive form ("X:", "X:\...") or a "\\server\share" name: never valid here, but still
// absolute, so callers do not prefix it and it fails to open normally.
bool IsWindowsOnlyPath(std::string_view path);
// "\" as "/", for handing a path to the operating system.
std::string NormalizeSeparators(std::string_view path);
// Offset where the name part starts (after the last delimiter or the drive colon).
size_t FileNameStart(std::string_view path);
// Resolves "." and ".." and repeated delimiters without touching the disk; a
// ".." above the root of an absolute path is dropped. Uses "/".
std::string CollapsePath(std::string_view path);

// folder + "/" + name, without doubling a delimiter; an empty folder gives name.
AnsiString JoinPath(const AnsiString& folder, const AnsiString& name);

AnsiString ExtractFilePath(const AnsiString& path);  // with its trailing delimiter
AnsiString ExtractFileDir(const AnsiString& path);   // without it, but a root stays "/"
AnsiString ExtractFileName(const AnsiString& path);
// From the last "." of the name, dot included; "" without one. A name's
// leading dot (".bashrc") starts no extension.
AnsiString ExtractFileExt(const AnsiString& path);
AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& extension);
// One trailing delimiter removed; a bare root stays as it is.
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path);
// A "/" added unless there is a trailing delimiter; an empty path stays empty
// (it means the current folder, not the root).
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);

// File-name masks: "*" any run, "?" one character, case-blind (letters fold as
// in TextCase); "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);
bool HasWildcards(std::string_view mask);
