// Usefullib: the library's small recurring jobs in one include: message boxes
// and prompts, code-page letters, text functions, starting programs, numbered
// file names and the file-type registration.
#pragma once

#include "QolnLib/services/CodePages.h"
#include "QolnLib/services/FileNames.h"
#include "QolnLib/services/FileTypeRegistration.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/Processes.h"
#include "QolnLib/services/TextUtils.h"
