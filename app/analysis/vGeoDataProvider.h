// The country database of the parse helper, read through the legacy GeoIP
// library: countries of IPv4 addresses from the country database and, when
// the IPv6 database of the same package is present, of IPv6 addresses. The
// names and codes come from the library's own tables, so they serve also
// while no database is open.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"

struct GeoIPTag;

class vGeoDataProvider {
public:
  GeoIPTag* handle = nullptr;    // the IPv4 country database; null when none is open
  GeoIPTag* handleV6 = nullptr;  // the IPv6 country database; null when none is open

  vGeoDataProvider() = default;
  vGeoDataProvider(const vGeoDataProvider&) = delete;
  vGeoDataProvider& operator=(const vGeoDataProvider&) = delete;
  ~vGeoDataProvider();

  // Closes what is open, then opens the IPv4 database at path and the IPv6
  // database at pathV6 (skipped when empty or absent). Without every look-up
  // reading the file, a database is never held in memory. A missing or
  // unreadable IPv4 database is said in one notice line; its countries are
  // then unknown (id 0). False when the IPv4 database could not be opened.
  bool Open(const AnsiString& path, const AnsiString& pathV6);
  void Close();

  // Number of country entries in the installed library's tables (ids 0 ..
  // count - 1); entry 0 stands for no country.
  static int CountryCount();
  // The library's country name cut before its first ",", or whole where the
  // cut form would be another country's too ("Korea, Republic of"); "Unknown"
  // for an id outside the table.
  static AnsiString GetCountryName(int id);
  // The two-letter code; "--" for an id outside the table.
  static AnsiString GetCountryCode(int id);
  // The ids a filter text means, all case-blind: every country whose name as
  // shown or cut before its first "," it is (a cut name shared by several
  // countries means them all); else the country of a two-letter code; else
  // the first whose shown name contains the text. Empty when nothing fits.
  static std::vector<int> FindCountryIds(const AnsiString& text);
  // The first of those; 0 when nothing fits.
  static int FindCountryId(const AnsiString& text);

  // Country id of an IPv4 address (first octet most significant); 0 when
  // unknown or no database is open.
  int GetCountryByNumber(uint32_t address) const;
  // Country id of an address text, IPv4 dotted or IPv6; 0 when unknown.
  int GetCountryByText(const char* text) const;
};
