#include "platform/inet/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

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
