#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ParseHelperTestSupport.h"
#include "app/analysis/RunCountries.h"
#include "app/analysis/vAddressKeys.h"

namespace {

int IdOfCode(const char* code) {
  const int id = vGeoDataProvider::FindCountryId(code);
  EXPECT_EQ(vGeoDataProvider::GetCountryCode(id), code);
  return id;
}

struct AddressCase {
  const char* address;
  const char* code;  // as Debian's geoip-database answers
};

const AddressCase kShippedCases[] = {
    {"8.8.8.8", "US"},        {"77.88.8.8", "RU"},       {"81.2.69.160", "GB"},
    {"133.242.0.3", "JP"},    {"200.160.2.3", "BR"},     {"217.160.0.201", "DE"},
    {"1.1.1.1", "AU"},        {"127.0.0.1", "--"},       {"10.0.0.1", "--"},
    {"2001:4860:4860::8888", "US"}, {"2a02:6b8::feed:0ff", "RU"},
    {"2001:200:dff:fff1:216:3eff:feb1:44d7", "JP"}, {"2a00:1450:4001:82b::200e", "DE"},
    {"::1", "--"},            {"2001:db8::1", "--"},
};

// The resident kilobytes of this process's mappings of a file named `name`.
long ResidentKbOfMapped(const std::string& name) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool counting = false;
  long kb = 0;
  while (std::getline(smaps, line)) {
    const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                        line.find('-') != std::string::npos && line.find(':') > line.find(' ');
    if (header) {
      counting = line.size() > name.size() + 1 && line.compare(line.size() - name.size() - 1, std::string::npos,
                                                                "/" + name) == 0;
    } else if (counting && line.rfind("Rss:", 0) == 0) {
      kb += std::stol(line.substr(4));
    }
  }
  return kb;
}

TEST(Geo, CountriesOfWellKnownAddressesFromTheShippedDatabases) {
  ShippedHelper s;
  for (const AddressCase& c : kShippedCases) {
    const int id = s.helper.geoData.GetCountryByText(c.address);
    EXPECT_EQ(vGeoDataProvider::GetCountryCode(id), c.code) << c.address;
  }
  EXPECT_EQ(s.helper.GetCountryId(0x08080808u), IdOfCode("US"));
  EXPECT_EQ(s.helper.geoData.GetCountryByText("not an address"), 0);
  EXPECT_EQ(s.helper.geoData.GetCountryByText(""), 0);
  EXPECT_EQ(s.helper.geoData.GetCountryByText(nullptr), 0);
}

TEST(Geo, SubstituteKeysOfIpv6ClientsGetTheirCountry) {
  ShippedHelper s;
  vAddressKeys keys;
  keys.Install();
  const uint32_t v6 = keys.KeyFor("2a02:6b8::feed:0ff");
  const uint32_t name = keys.KeyFor("host.example");
  EXPECT_EQ(s.helper.GetCountryId(v6), IdOfCode("RU"));
  EXPECT_EQ(s.helper.GetCountryId(name), 0);
  keys.Uninstall();
}

TEST(Geo, NamesAndFilterTextsUseTheLibraryTables) {
  EXPECT_GE(vGeoDataProvider::CountryCount(), 251);
  EXPECT_EQ(vGeoDataProvider::GetCountryName(0), "N/A");
  EXPECT_EQ(vGeoDataProvider::GetCountryCode(0), "--");
  // A name several countries would share when cut finds the first of them.
  const int korea = vGeoDataProvider::FindCountryId("Korea");
  EXPECT_EQ(vGeoDataProvider::GetCountryCode(korea), "KP");
  EXPECT_EQ(vGeoDataProvider::GetCountryCode(korea + 1), "KR");
  EXPECT_EQ(vGeoDataProvider::FindCountryId("germany"), IdOfCode("DE"));
  EXPECT_EQ(vGeoDataProvider::FindCountryId("fr"), IdOfCode("FR"));
  // A word found only inside names: the first name holding it.
  const int guinea = vGeoDataProvider::FindCountryId("guinea");
  EXPECT_EQ(vGeoDataProvider::GetCountryName(guinea), "Guinea");
  const int bissau = vGeoDataProvider::FindCountryId("Bissau");
  EXPECT_EQ(vGeoDataProvider::GetCountryName(bissau), "Guinea-Bissau");
  EXPECT_EQ(vGeoDataProvider::FindCountryId("Atlantis"), 0);
  EXPECT_EQ(vGeoDataProvider::GetCountryName(-1), "Unknown");
  EXPECT_EQ(vGeoDataProvider::GetCountryName(vGeoDataProvider::CountryCount()), "Unknown");
}

// Names are cut before their first ",", except where the cut form would be
// another country's too: the two Koreas, the two Congos and the two Virgin
// Islands keep their whole names, so no two countries share a row's name.
TEST(Geo, NamesWhoseCutFormsWouldCollideStayWhole) {
  struct NameCase {
    const char* code;
    const char* name;
  };
  const NameCase cases[] = {
      {"KP", "Korea, Democratic People's Republic of"}, {"KR", "Korea, Republic of"},
      {"CD", "Congo, The Democratic Republic of the"},  {"CG", "Congo"},
      {"VG", "Virgin Islands, British"},                {"VI", "Virgin Islands, U.S."},
      {"IR", "Iran"},  {"MD", "Moldova"},  {"TZ", "Tanzania"},  {"FM", "Micronesia"},  {"DE", "Germany"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(vGeoDataProvider::GetCountryName(IdOfCode(c.code)), c.name) << c.code;
  // The names as the report shows them name one country each (the library
  // lists "Other" twice, under one code).
  std::map<std::string, std::string> codeOfName;
  for (int id = 0; id < vGeoDataProvider::CountryCount(); ++id) {
    const std::string code = vGeoDataProvider::GetCountryCode(id).str();
    const auto [it, fresh] = codeOfName.emplace(vGeoDataProvider::GetCountryName(id).str(), code);
    EXPECT_TRUE(fresh || it->second == code) << it->first << ": " << it->second << " and " << code;
  }
}

struct FindCase {
  const char* text;
  std::vector<std::string> codes;
};

// A filter text finds the names the report shows; a name cut before its
// first ",", as filters stored it when the report showed such names, finds
// every country it stood for.
TEST(Geo, FilterTextsFindShownNamesAndOldCutNamesFindEveryCountryTheyCovered) {
  const FindCase cases[] = {
      {"Korea, Republic of", {"KR"}},
      {"korea, democratic people's republic of", {"KP"}},
      {"Korea", {"KP", "KR"}},
      {"Congo", {"CD", "CG"}},
      {"Congo, The Democratic Republic of the", {"CD"}},
      {"Virgin Islands", {"VG", "VI"}},
      {"virgin islands, u.s.", {"VI"}},
      {"Iran", {"IR"}},
      {"KR", {"KR"}},
      {"Republic of Korea", {}},
      {"Democratic People", {"KP"}},
      {"Atlantis", {}},
  };
  for (const FindCase& c : cases) {
    std::vector<std::string> codes;
    for (int id : vGeoDataProvider::FindCountryIds(c.text)) codes.push_back(vGeoDataProvider::GetCountryCode(id).str());
    EXPECT_EQ(codes, c.codes) << c.text;
    EXPECT_EQ(vGeoDataProvider::FindCountryId(c.text), c.codes.empty() ? 0 : IdOfCode(c.codes.front().c_str()))
        << c.text;
  }
}

TEST(Geo, AMissingDatabaseIsSaidAndEveryCountryIsUnknown) {
  ScratchRoot scratch(false);
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set", ShippedConfigText());
  vParseHelper h;
  EXPECT_TRUE(LoadParserConfig(h, ""));
  EXPECT_EQ(h.geoData.handle, nullptr);
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("geoip.dat"), std::string::npos);
  EXPECT_EQ(h.GetCountryId(0x08080808u), 0);
  EXPECT_EQ(h.geoData.GetCountryByText("2001:4860:4860::8888"), 0);
  EXPECT_GT(h.robotList.count, 0);
}

TEST(Geo, ADamagedDatabaseFileIsRefused) {
  ScratchRoot scratch(false);
  CaughtRunMessages messages;
  WriteWholeFile(scratch.root / "data" / "geoip.dat", std::string(5000, '\x55'));
  WriteWholeFile(scratch.root / "data" / "geoipv6.dat", "short");
  vGeoDataProvider geo;
  EXPECT_FALSE(geo.Open(AnsiString((scratch.root / "data" / "geoip.dat").string()),
                        AnsiString((scratch.root / "data" / "geoipv6.dat").string())));
  EXPECT_EQ(geo.GetCountryByNumber(0x08080808u), 0);
  EXPECT_EQ(geo.GetCountryByText("::ffff:1"), 0);
  EXPECT_EQ(messages.lines.size(), 1u);

  // Nonsense behind a correct marker still answers ids within the table.
  WriteWholeFile(scratch.root / "data" / "geoip.dat", std::string(5000, '\x55') + "\xFF\xFF\xFF\x01");
  EXPECT_TRUE(geo.Open(AnsiString((scratch.root / "data" / "geoip.dat").string()), ""));
  for (uint32_t a : {0x08080808u, 0u, 0xFFFFFFFFu, 0x7F000001u}) {
    const int id = geo.GetCountryByNumber(a);
    EXPECT_GE(id, 0);
    EXPECT_LT(id, vGeoDataProvider::CountryCount());
  }
}

// The databases stay mapped for the run, their pages with them, while look-ups
// on several threads at once get the same answers; closed, they leave the
// process.
TEST(Geo, TheMappedDatabasesStayAndAnswerOnSeveralThreadsAlike) {
  ShippedHelper s;
  for (const AddressCase& c : kShippedCases) s.helper.geoData.GetCountryByText(c.address);
  const long residentKb = ResidentKbOfMapped("geoip.dat");
  EXPECT_GT(residentKb, 0);
  {
    std::vector<std::thread> others;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
      others.emplace_back([&] {
        for (int round = 0; round < 200; ++round)
          for (const AddressCase& c : kShippedCases)
            if (vGeoDataProvider::GetCountryCode(s.helper.geoData.GetCountryByText(c.address)) != c.code) ++wrong;
      });
    for (std::thread& t : others) t.join();
    EXPECT_EQ(wrong.load(), 0);
  }
  EXPECT_GE(ResidentKbOfMapped("geoip.dat"), residentKb);

  // Without databases there is nothing mapped.
  s.helper.geoData.Close();
  EXPECT_EQ(ResidentKbOfMapped("geoip.dat"), 0);
  EXPECT_EQ(ResidentKbOfMapped("geoipv6.dat"), 0);
  EXPECT_EQ(s.helper.geoData.GetCountryByText("8.8.8.8"), 0);
}

// Thousands of addresses all over the address space, looked up together as
// the finishing looks them up: the countries are those found one by one.
TEST(Geo, ThousandsOfAddressesLookedUpTogetherHaveTheCountriesFoundOneByOne) {
  ShippedHelper s;
  std::vector<uint32_t> addresses;
  for (uint32_t i = 1; addresses.size() < 4000; ++i)
    if (const uint32_t a = i * 2654435761u; !IsSubstituteAddressKey(a)) addresses.push_back(a);
  RunCountries countries;
  const std::vector<int> found = countries.Resolve(addresses, [&](uint32_t a) { return s.helper.GetCountryId(a); });
  ASSERT_EQ(found.size(), addresses.size());
  int known = 0;
  for (size_t i = 0; i < addresses.size(); ++i) {
    ASSERT_EQ(found[i], s.helper.geoData.GetCountryByNumber(addresses[i])) << addresses[i];
    known += found[i] > 0;
  }
  EXPECT_GT(known, 1000);
}

TEST(Geo, ReopeningReplacesTheHandles) {
  ShippedHelper s;
  EXPECT_NE(s.helper.geoData.handle, nullptr);
  EXPECT_NE(s.helper.geoData.handleV6, nullptr);
  LoadParserConfig(s.helper, "");
  EXPECT_NE(s.helper.geoData.handle, nullptr);
  EXPECT_EQ(vGeoDataProvider::GetCountryCode(s.helper.geoData.GetCountryByText("8.8.8.8")), "US");
  s.helper.geoData.Close();
  EXPECT_EQ(s.helper.geoData.GetCountryByText("8.8.8.8"), 0);
}

}  // namespace
