// libcurl's process-wide set-up, done once before the first handle is made.
#pragma once

#include <string>

void EnsureCurlGlobal();
// The text of one path for an FTP or HTTP address: every segment escaped, the
// "/" between them kept.
std::string EscapeUrlPath(const std::string& path);
