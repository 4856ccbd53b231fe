// How the shell's own commands (the help page, the mail to a friend, the
// maker's page, the restart after a language change) start other programs:
// through one replaceable starter, so that a test records what would start
// instead of starting it. Programs start with an argument vector, never
// through a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

using ShellStarter = std::function<bool(const std::vector<std::string>& argv)>;

// Installs a starter (an empty one: the real one) and returns the one before.
ShellStarter SetShellStarter(ShellStarter starter);

// Without a display a notice says what was not started, and nothing starts.
// Otherwise argv goes to the starter; true when something was started.
bool StartShellProgram(const std::vector<std::string>& argv);

// A document, folder or address opened by the desktop's viewer (xdg-open).
bool ShellOpenDocument(const AnsiString& target);

// Starts this program again from its own absolute path, with no arguments.
// False when that path cannot be found: a bare name would be looked up on
// PATH, where another program of that name could stand.
bool StartOwnProgram();
