#include "app/analysis/vGeoDataProvider.h"

#include <GeoIP.h>
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/services/Wildcard.h"
#include "app/analysis/vRunMessages.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/TextCase.h"

namespace {

// The library takes any file without its closing structure marker for a
// country database; only a file that names its edition is accepted, so a
// damaged or foreign file gives unknown countries rather than wrong ones.
bool NamesEdition(const AnsiString& path, int edition) {
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in.seekg(0, std::ios::end)) return false;
  const std::streamoff size = in.tellg();
  const std::streamoff tail = std::min<std::streamoff>(size, 24);
  std::string bytes(size_t(tail), '\0');
  if (!in.seekg(size - tail) || !in.read(bytes.data(), tail)) return false;
  if (bytes.size() < 4) return false;
  for (size_t i = bytes.size() - 3; i-- > 0;)
    if (uint8_t(bytes[i]) == 0xFF && uint8_t(bytes[i + 1]) == 0xFF && uint8_t(bytes[i + 2]) == 0xFF)
      return uint8_t(bytes[i + 3]) == edition;
  return false;
}

// A database of another kind would answer region or city numbers in place of
// country ids.
GeoIP* OpenCountryDatabase(const AnsiString& path, bool v6) {
  if (path.IsEmpty() || !FileExists(path)) return nullptr;
  if (!NamesEdition(path, v6 ? GEOIP_COUNTRY_EDITION_V6 : GEOIP_COUNTRY_EDITION)) return nullptr;
  // Mapped into memory: a look-up reads no disk, and only the parts of the
  // database that the run's addresses reach take memory (the IPv6 one is
  // large, and most logs have few IPv6 clients). They stay for the run:
  // clean pages of the file, shared, which the system takes back when it
  // needs them.
  GeoIP* gi = GeoIP_open(path.c_str(), GEOIP_MMAP_CACHE | GEOIP_SILENCE);
  if (!gi) return nullptr;
  const int edition = GeoIP_database_edition(gi);
  const bool fits = v6 ? edition == GEOIP_COUNTRY_EDITION_V6 : edition == GEOIP_COUNTRY_EDITION;
  if (!fits) {
    GeoIP_delete(gi);
    return nullptr;
  }
  return gi;
}

int CheckedId(int id) { return id > 0 && id < vGeoDataProvider::CountryCount() ? id : 0; }

std::string NameBeforeComma(int id) {
  const char* name = GeoIP_name_by_id(id);
  if (!name) return std::string();
  std::string_view v(name);
  return std::string(v.substr(0, v.find(',')));
}

// The library's names by id as the report shows them and as filters find
// them. A name is cut before its first ",", unless its cut form would be
// another country's too: then it keeps the database's whole name, so the two
// Koreas, the two Congos and the two Virgin Islands stay apart.
struct CountryNames {
  std::vector<std::string> shown;        // as the report shows them
  std::vector<std::string> shownFolded;  // case-folded, for filters
  std::vector<std::string> cutFolded;    // cut before the first ",", case-folded
};

const CountryNames& Names() {
  static const CountryNames names = [] {
    CountryNames n;
    const int count = vGeoDataProvider::CountryCount();
    std::map<std::string, int> sharing;  // folded cut form -> countries that have it
    for (int id = 0; id < count; ++id) {
      n.cutFolded.push_back(FoldCase(NameBeforeComma(id)));
      ++sharing[n.cutFolded.back()];
    }
    for (int id = 0; id < count; ++id) {
      const char* whole = GeoIP_name_by_id(id);
      n.shown.push_back(whole && sharing[n.cutFolded[size_t(id)]] > 1 ? std::string(whole) : NameBeforeComma(id));
      n.shownFolded.push_back(FoldCase(n.shown.back()));
    }
    return n;
  }();
  return names;
}

}  // namespace

vGeoDataProvider::~vGeoDataProvider() { Close(); }

void vGeoDataProvider::Close() {
  if (handle) GeoIP_delete(handle);
  if (handleV6) GeoIP_delete(handleV6);
  handle = nullptr;
  handleV6 = nullptr;
}

bool vGeoDataProvider::Open(const AnsiString& path, const AnsiString& pathV6) {
  Close();
  handle = OpenCountryDatabase(path, false);
  handleV6 = OpenCountryDatabase(pathV6, true);
  if (!handle) AddRunMessage("Country database not available: " + path + "; countries are unknown");
  return handle != nullptr;
}

int vGeoDataProvider::CountryCount() { return int(GeoIP_num_countries()); }

AnsiString vGeoDataProvider::GetCountryName(int id) {
  const CountryNames& names = Names();
  if (id < 0 || size_t(id) >= names.shown.size()) return "Unknown";
  return AnsiString(names.shown[size_t(id)]);
}

AnsiString vGeoDataProvider::GetCountryCode(int id) {
  if (id < 0 || id >= CountryCount()) return "--";
  const char* code = GeoIP_code_by_id(id);
  return code ? AnsiString(code) : AnsiString("--");
}

std::vector<int> vGeoDataProvider::FindCountryIds(const AnsiString& text) {
  const std::string wanted = FoldCase(text.view());
  const CountryNames& names = Names();
  const int n = int(names.shown.size());
  std::vector<int> ids;
  // A name as the report shows it; or a name cut before its first ",", as
  // filters stored it before whole names were kept, which stands for every
  // country it covered ("Korea" for both).
  for (int id = 0; id < n; ++id)
    if (names.shownFolded[size_t(id)] == wanted || names.cutFolded[size_t(id)] == wanted) ids.push_back(id);
  if (!ids.empty()) return ids;
  for (int id = 0; id < n; ++id) {
    const char* code = GeoIP_code_by_id(id);
    if (code && FoldCase(code) == wanted) return {id};
  }
  const std::string mask = "*" + wanted + "*";
  for (int id = 0; id < n; ++id)
    if (MatchWildcard(std::string_view(mask), std::string_view(names.shownFolded[size_t(id)]))) return {id};
  return {};
}

int vGeoDataProvider::FindCountryId(const AnsiString& text) {
  const std::vector<int> ids = FindCountryIds(text);
  return ids.empty() ? 0 : ids.front();
}

int vGeoDataProvider::GetCountryByNumber(uint32_t address) const {
  if (!handle) return 0;
  // The look-up state stays on the stack: days are finished on a thread of
  // their own while counting goes on.
  GeoIPLookup lookup{};
  return CheckedId(GeoIP_id_by_ipnum_gl(handle, static_cast<unsigned long>(address), &lookup));
}

int vGeoDataProvider::GetCountryByText(const char* text) const {
  if (!text || !*text) return 0;
  if (std::strchr(text, ':')) {
    in6_addr a6{};
    if (!handleV6 || inet_pton(AF_INET6, text, &a6) != 1) return 0;
    geoipv6_t v6;
    std::memcpy(&v6, &a6, sizeof v6);
    GeoIPLookup lookup{};
    return CheckedId(GeoIP_id_by_ipnum_v6_gl(handleV6, v6, &lookup));
  }
  in_addr a4{};
  if (inet_pton(AF_INET, text, &a4) != 1) return 0;
  return GetCountryByNumber(ntohl(a4.s_addr));
}
