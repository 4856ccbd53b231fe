// Files and folders by name, as the VCL's SysUtils offers them, and the
// whole-file read and the full write that every layer uses. Names may use
// "\" (read as "/"). Windows drive and "\\server" names are never found and
// never created. Failures are results, never exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

// Attribute bits, synthesised from the file's status: a folder has faDirectory,
// a regular file faArchive, plus faReadOnly when it is not writable and faHidden
// when its name begins with ".". There is no system or volume attribute.
constexpr int32_t faReadOnly = 0x01;
constexpr int32_t faHidden = 0x02;
constexpr int32_t faSysFile = 0x04;
constexpr int32_t faVolumeID = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;
constexpr int32_t faAnyFile = 0x3F;

// The name as the operating system wants it ("\" as "/").
std::string OsPath(const AnsiString& name);

bool FileExists(const AnsiString& name);       // exists and is not a folder
bool DirectoryExists(const AnsiString& name);  // exists and is a folder
// Whether both names lead to one file or folder (device and inode), however
// they are spelt; false when either is not there.
bool IsSameFile(const AnsiString& a, const AnsiString& b);
// Where creating or deleting the file of that name acts: absolute, the links,
// "." and ".." of its folders resolved, its last name as written (deleting a
// link deletes the link, not what it leads to). Empty when the folders cannot
// be resolved.
std::string ResolvedName(const AnsiString& name);
// Creates the folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(const AnsiString& dir);
bool CreateDir(const AnsiString& dir);
bool RemoveDir(const AnsiString& dir);  // only an empty folder
bool DeleteFile(const AnsiString& name);
// Like Windows, a rename does not replace an existing target unless asked.
bool RenameFile(const AnsiString& oldName, const AnsiString& newName, bool replaceExisting = false);
// Opens a regular file (or a link to one) for reading, without waiting: a
// folder, a device or a pipe is refused before anything could block on it.
// The descriptor (close-on-exec, blocking reads) or -1, with errorCode, when
// given, holding the errno value (EISDIR for a folder, EINVAL for the other
// kinds).
int OpenRegularFile(const AnsiString& name, int* errorCode = nullptr);
// The whole file into bytes. Only a regular file (or a link to one) is read:
// a folder, a device or a pipe has no whole to read, and a pipe could keep the
// reader waiting. False when the file cannot be opened, is not a regular file
// (EISDIR for a folder, EINVAL for the others) or does not read to its end;
// bytes are then empty and errorCode, when given, holds the errno value.
bool ReadFileBytes(const AnsiString& name, std::string& bytes, int* errorCode = nullptr);
// Writes all the bytes to an open file descriptor, going on after an
// interrupted or partial write. False when a write fails, with errno saying
// why (EIO for a write that took nothing).
bool WriteAllBytes(int fd, std::string_view bytes);

// Attributes as above (symbolic links followed), -1 when the name does not exist.
int32_t FileGetAttr(const AnsiString& name);
// Size in bytes of a file, -1 when missing or a folder.
int64_t FileSizeByName(const AnsiString& name);
// Last-write time as local DOS packed date and time; -1 when missing or a folder.
int32_t FileAge(const AnsiString& name);
bool FileAge(const AnsiString& name, TDateTime& value);  // local time with milliseconds
// Sets the last-write time from a DOS packed value; 0 on success, else an errno value.
int FileSetDate(const AnsiString& name, int32_t age);

AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);
// Absolute, with "." and ".." resolved against the current folder (no link
// resolution). Windows names come back unchanged.
AnsiString ExpandFileName(const AnsiString& name);
