#include "platform/inet/CurlGlobal.h"

#include <cstdlib>
#include <mutex>

#include "platform/rtl/FileSystem.h"

namespace {

bool ReadWhole(const char* path, std::string& bytes, int* error = nullptr) {
  return ReadFileBytes(AnsiString(path), bytes, error);
}

// The system's bundle, read once: an authority given as a blob replaces the
// bundle file libcurl would read, so the blob carries both.
const std::string& SystemBundle(CURL* handle) {
  static std::once_flag once;
  static std::string bundle;
  std::call_once(once, [handle] {
    char* path = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &path) == CURLE_OK && path) ReadWhole(path, bundle);
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
  });
  return bundle;
}

}  // namespace

void EnsureCurlGlobal() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string EscapeUrlPath(const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string segment = path.substr(start, slash - start);
    if (!segment.empty()) {
      char* escaped = curl_easy_escape(nullptr, segment.c_str(), int(segment.size()));
      if (escaped) {
        out += escaped;
        curl_free(escaped);
      }
    }
    if (slash < path.size()) out += '/';
    start = slash + 1;
  }
  return out;
}

namespace {

// A PEM certificate block, as the system's bundles hold them.
bool HoldsCertificate(const std::string& text) {
  for (const char* begin : {"-----BEGIN CERTIFICATE-----", "-----BEGIN TRUSTED CERTIFICATE-----"})
    if (text.find(begin) != std::string::npos) return true;
  return false;
}

// The extra authority's text and what is wrong with it.
AuthorityFileProblem ReadExtraAuthority(std::string& file, std::string& authority, int& error) {
  file.clear();
  authority.clear();
  error = 0;
  const char* extra = std::getenv(kExtraAuthorityVariable);
  if (!extra || !*extra) return AuthorityFileProblem::None;
  file = extra;
  if (!ReadWhole(extra, authority, &error)) return AuthorityFileProblem::Unreadable;
  if (authority.empty()) return AuthorityFileProblem::Empty;
  if (!HoldsCertificate(authority)) return AuthorityFileProblem::NoCertificate;
  file.clear();
  return AuthorityFileProblem::None;
}

}  // namespace

AuthorityFileProblem ExtraAuthorityProblem(std::string& file, int& error) {
  std::string authority;
  return ReadExtraAuthority(file, authority, error);
}

void ApplyTrustSettings(CURL* handle) {
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string file, authority;
  int error = 0;
  // A file that adds nothing leaves the system's authorities to decide
  // (ExtraAuthorityProblem lets the callers say so).
  if (ReadExtraAuthority(file, authority, error) != AuthorityFileProblem::None || authority.empty()) return;
  const std::string trusted = SystemBundle(handle) + authority;
  curl_blob blob{const_cast<char*>(trusted.data()), trusted.size(), CURL_BLOB_COPY};
  curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
}
