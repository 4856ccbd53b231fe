// Dynamic libraries: the Win32 names over dlopen. A library is opened with
// every symbol bound at once and kept to itself, so a missing symbol fails the
// load rather than a later call, and two libraries never see each other's names.
// They live in the run-time layer, beside LazyLibrary, so that loading the
// math engine's plug-ins pulls in no window system.
#pragma once

#include <cstdint>

// The loader's own handle, not an entry of the window system's handle tables:
// it never travels in a message or a stored record.
using HMODULE = void*;
using FARPROC = void (*)();

// Opens the library file. A name with a "/" is taken as written; a bare name
// would be searched the system's way, so callers that must not search give a
// path. Null when it cannot be loaded.
HMODULE LoadLibraryA(const char* fileName);
// The exported symbol of that name, or null.
FARPROC GetProcAddress(HMODULE module, const char* procName);
// Closes the library (it goes once every opener has closed it). As Win32's
// BOOL: 1 when closed, 0 for a null handle or a failed close.
int32_t FreeLibrary(HMODULE module);
