// Temporary files that a killed run left beside the files it was saving.
//
// A safe save writes NAME ".tmp" PID ["_" N] beside NAME and renames it over
// NAME; a run killed in between leaves that file behind, and in a web folder
// it would be served under its odd name. Such a leftover is removed the next
// time its folder is delivered to (or NAME is saved), once the process that
// made it no longer runs on this machine. A leftover of a live process (a run
// busy right now) stays, and no other name is ever touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// The name this process writes beside name before it takes name's place:
// name ".tmp" PID "_" attempt.
std::string TemporaryName(std::string_view name, int attempt);

// The process id in name when name is a temporary of ours: a non-empty base,
// ".tmp", the id, and optionally "_" and an attempt number, both numbers
// written without leading zeros and the id one a process can have. 0 for any
// other name. *base, when given, gets the base (the name being saved).
pid_t TemporaryOwner(std::string_view name, std::string_view* base = nullptr);

// True when no process with this id runs on this machine.
bool ProcessIsGone(pid_t pid);

struct LeftoverFailure {
  std::string path;
  std::string reason;  // the system's error text
};

// Removes from folder, in one listing of it, the regular files that
// TemporaryOwner names with a process that is gone; with onlyFor, only the
// temporaries of the file of that name. A folder that cannot be listed
// removes nothing. Returns the leftovers that could not be removed, in name
// order.
std::vector<LeftoverFailure> RemoveLeftoverTemporaries(const std::string& folder, std::string_view onlyFor = {});

// The same for the temporaries of one file, in the folder it lies in; what
// cannot be removed does not concern a save of the file.
void RemoveLeftoversOf(const std::string& file);
