// libcurl's process-wide set-up, done once before the first handle is made,
// and what every handle shares: how servers' certificates are trusted.
#pragma once

#include <curl/curl.h>

#include <string>

void EnsureCurlGlobal();
// The text of one path for an FTP or HTTP address: every segment escaped, the
// "/" between them kept.
std::string EscapeUrlPath(const std::string& path);

// The environment variable naming a PEM file of one more certificate
// authority to trust, beside the system's (a company's own authority).
inline constexpr const char* kExtraAuthorityVariable = "ORVANTA_CA_FILE";

// Why kExtraAuthorityVariable names a file that adds no authority: it
// cannot be read (error gets the errno value), it is empty, or it holds no
// PEM certificate. None when the variable is unset or its file adds one.
// file gets the name whenever there is a problem. The transfers still go on,
// trusting the system's authorities alone; the callers say why.
enum class AuthorityFileProblem { None, Unreadable, Empty, NoCertificate };
AuthorityFileProblem ExtraAuthorityProblem(std::string& file, int& error);

// Certificates and host names are always verified; the system's authorities
// are trusted, and the one kExtraAuthorityVariable names as well. Called after
// every curl_easy_reset, which forgets these settings.
void ApplyTrustSettings(CURL* handle);
