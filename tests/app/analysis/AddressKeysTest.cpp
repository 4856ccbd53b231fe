#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdio>
#include <map>
#include <random>

#include <set>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "app/analysis/vAddressKeys.h"
#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"

using namespace logtest;

TEST(AddressKeys, OneKeyPerDistinctAddressWithItsText) {
  vAddressKeys keys;
  const uint32_t a = keys.KeyFor("2001:db8::1");
  EXPECT_TRUE(IsSubstituteAddressKey(a));
  EXPECT_EQ(keys.KeyFor("2001:DB8:0:0:0:0:0:1"), a);  // another spelling of the same address
  const uint32_t b = keys.KeyFor("fe80::1");
  EXPECT_NE(a, b);
  const uint32_t host = keys.KeyFor("Crawler.Example.org");
  EXPECT_EQ(keys.KeyFor("crawler.example.org"), host);
  EXPECT_EQ(keys.KeyFor("-"), 0u);
  EXPECT_EQ(keys.KeyFor(""), 0u);
  EXPECT_EQ(keys.KeyFor("::ffff:192.0.2.9"), 0xC0000209u);  // IPv4 in IPv6 clothing
  EXPECT_EQ(keys.Count(), 3);
  AnsiString text;
  ASSERT_TRUE(keys.GetAddressText(a, text));
  EXPECT_EQ(text, "2001:db8::1");
  ASSERT_TRUE(keys.GetAddressText(host, text));
  EXPECT_EQ(text, "crawler.example.org");
  EXPECT_FALSE(keys.GetAddressText(0xF0000000u + 100, text));
  EXPECT_FALSE(keys.GetAddressText(0x7F000001u, text));
  keys.Clear();
  EXPECT_EQ(keys.Count(), 0);
  EXPECT_FALSE(keys.GetAddressText(a, text));
}

// Substitute keys come from 240.0.0.0/4: an IPv4 client of that block takes
// one as well, or it would share its key with the IPv6 client or host name
// that got its number. Written any way, one address is one key.
TEST(AddressKeys, AnIPv4AddressOfTheReservedBlockIsAClientOfItsOwn) {
  vAddressKeys keys;
  const uint32_t ipv6 = keys.KeyFor("::1");
  ASSERT_EQ(ipv6, vAddressKeys::kFirstKey);
  struct Case {
    const char* text;
    const char* sameAs;  // null: a key of its own
    uint32_t number;     // not 0: the key is this IPv4 number
  };
  const Case cases[] = {
      {"240.0.0.0", nullptr, 0},
      {"240.000.0.0", "240.0.0.0", 0},
      {"::ffff:240.0.0.0", "240.0.0.0", 0},
      {"240.0.0.1", nullptr, 0},
      {"255.255.255.254", nullptr, 0},
      {"255.255.255.255", nullptr, 0xFFFFFFFFu},  // no substitute key is that number
      {"239.255.255.255", nullptr, 0xEFFFFFFFu},
      {"10.1.2.3", nullptr, 0x0A010203u},
      {"::ffff:10.1.2.3", "10.1.2.3", 0x0A010203u},
  };
  std::map<std::string, uint32_t> given;
  std::set<uint32_t> distinct{ipv6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const uint32_t key = keys.KeyFor(c.text);
    given[c.text] = key;
    if (c.number) {
      EXPECT_EQ(key, c.number);
    } else if (c.sameAs) {
      EXPECT_EQ(key, given[c.sameAs]);
    } else {
      EXPECT_TRUE(IsSubstituteAddressKey(key));
      AnsiString text;
      ASSERT_TRUE(keys.GetAddressText(key, text));
      EXPECT_EQ(text, c.text);
    }
    if (!c.sameAs) {
      EXPECT_TRUE(distinct.insert(key).second);
    }
  }
  keys.Install();
  EXPECT_EQ(AddressKeyToText(given["240.0.0.0"]), "240.0.0.0");
  EXPECT_EQ(AddressKeyToText(ipv6), "::1");
  // The address behind a key, as the client-address filter compares it.
  EXPECT_EQ(AddressKeyToIPv4(given["240.0.0.1"]), 0xF0000001u);
  EXPECT_EQ(AddressKeyToIPv4(given["255.255.255.254"]), 0xFFFFFFFEu);
  EXPECT_EQ(AddressKeyToIPv4(ipv6), ipv6);
  EXPECT_EQ(AddressKeyToIPv4(0x0A010203u), 0x0A010203u);
  keys.Uninstall();
  // Read from a log line, the address is a client text of its own too.
  vApAnalyzer format;
  format.SetAddressKeys(&keys);
  format.ParseLine("240.0.0.0 - - [10/Oct/2000:13:55:36 +0000] \"GET /r HTTP/1.1\" 200 1 \"-\" \"a\"");
  EXPECT_EQ(format.ClientAddress(), given["240.0.0.0"]);
  EXPECT_EQ(format.uri.View(), "/r");
  format.ParseLine("255.255.255.255 - - [10/Oct/2000:13:55:36 +0000] \"GET /b HTTP/1.1\" 200 1 \"-\" \"a\"");
  EXPECT_EQ(format.ClientAddress(), 0xFFFFFFFFu);
  EXPECT_EQ(format.uri.View(), "/b");
}

TEST(AddressKeys, AnIPv6ClientIsShownAsTheSystemWritesItsAddress) {
  // The shown text of an IPv6 client is the system's own writing of the
  // address (inet_ntop): runs of zero groups of every length and place,
  // ties between runs, leading zeros, upper case, an IPv4 tail, and many
  // addresses of random groups, each of them zero half the time.
  std::vector<std::string> texts = {
      "2001:db8::1",         "2001:DB8:0:0:0:0:0:1", "fe80::1",          "1::",
      "1:0::",               "::2:3:4:5:6:7:8",      "1:2:3:4:5:6:7:8",  "1:0:3:4:5:6:7:8",
      "1:0:0:4:0:0:7:8",     "1:0:0:4:0:0:0:8",      "1:0:0:0:5:0:0:0",  "0:0:1:0:0:0:1:0",
      "0:0:0:0:1:0:0:0",     "0:0:0:1:0:0:0:0",      "0:0:0:0:0:1:2:3",  "::1",
      "::",                  "::0.0.0.2",            "::192.0.2.9",      "::1:192.0.2.9",
      "0:0:0:0:0:1:c000:209", "abcd:ef01:2345:6789:abcd:ef01:2345:6789",
      "00a0:0b00:c000:000d::0f",
  };
  std::mt19937 random(44);
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int group = 0; group < 8; ++group) {
      const bool zero = random() % 2 == 0;
      const unsigned bits = unsigned(random() % 0x10000);
      const unsigned value = zero ? 0 : bits >> (random() % 16);
      char part[8];
      std::snprintf(part, sizeof part, group ? ":%x" : "%x", value);
      text += part;
    }
    texts.push_back(text);
  }
  vAddressKeys keys;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    in6_addr address;
    ASSERT_EQ(inet_pton(AF_INET6, text.c_str(), &address), 1);
    if (IN6_IS_ADDR_V4MAPPED(&address)) continue;
    char expected[INET6_ADDRSTRLEN + 1];
    ASSERT_NE(inet_ntop(AF_INET6, &address, expected, sizeof expected), nullptr);
    const uint32_t key = keys.KeyFor(text);
    ASSERT_TRUE(IsSubstituteAddressKey(key));
    AnsiString shown;
    ASSERT_TRUE(keys.GetAddressText(key, shown));
    EXPECT_EQ(std::string(shown.c_str()), std::string(expected));
    EXPECT_EQ(keys.KeyFor(expected), key);
  }
}

TEST(AddressKeys, AKnownKeyIsOnlyAnsweredNeverMade) {
  vAddressKeys keys;
  uint32_t key = 7;
  EXPECT_FALSE(keys.KnownKey("2001:db8::1", key));
  EXPECT_EQ(keys.Count(), 0);
  const uint32_t a = keys.KeyFor("2001:db8::1");
  ASSERT_TRUE(keys.KnownKey("2001:db8::1", key));
  EXPECT_EQ(key, a);
  // Only the spelling KeyFor met: another one waits for KeyFor, which then
  // gives the same key.
  EXPECT_FALSE(keys.KnownKey("2001:DB8::1", key));
  EXPECT_EQ(keys.KeyFor("2001:DB8::1"), a);
  ASSERT_TRUE(keys.KnownKey("2001:DB8::1", key));
  EXPECT_EQ(key, a);
  // The text the table holds for a key is known as soon as any spelling
  // made it.
  const uint32_t b = keys.KeyFor("2001:DB8:0::5");
  ASSERT_TRUE(keys.KnownKey("2001:db8::5", key));
  EXPECT_EQ(key, b);
  EXPECT_EQ(keys.KeyFor("2001:db8::5"), b);
  // No address is known as no key.
  ASSERT_TRUE(keys.KnownKey("-", key));
  EXPECT_EQ(key, 0u);
  ASSERT_TRUE(keys.KnownKey("", key));
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(keys.Count(), 2);
}

// A thread remembers the keys of texts it met last: what it remembers never
// answers for another table, or for the run before a Clear.
TEST(AddressKeys, KeysRememberedByAThreadStayWithTheirTableAndRun) {
  vAddressKeys first, second;
  const std::string address = "2001:db8::7";
  const uint32_t inSecond0 = second.KeyFor("198.51.100.0.example.net");
  const uint32_t inFirst = first.KeyFor(address);
  const uint32_t inSecond = second.KeyFor(address);
  ASSERT_NE(inFirst, inSecond);
  ASSERT_NE(inSecond0, inSecond);
  uint32_t key = 0;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(first.KeyFor(address), inFirst);
    EXPECT_EQ(second.KeyFor(address), inSecond);
    ASSERT_TRUE(first.KnownKey(address, key));
    EXPECT_EQ(key, inFirst);
    ASSERT_TRUE(second.KnownKey(address, key));
    EXPECT_EQ(key, inSecond);
  }
  first.KeyFor("fe80::2");
  first.Clear();
  EXPECT_FALSE(first.KnownKey(address, key));
  // The first text of the new run gets the first key again.
  EXPECT_EQ(first.KeyFor("fe80::2"), inFirst);
  EXPECT_FALSE(first.KnownKey(address, key));
  EXPECT_EQ(first.KeyFor(address), inFirst + 1);
  // Many texts, more than a thread remembers, each keep their own key.
  vAddressKeys many;
  std::vector<uint32_t> keys;
  for (int i = 0; i < 2000; ++i) keys.push_back(many.KeyFor("2001:db8::" + std::to_string(i)));
  for (int i = 1999; i >= 0; --i) {
    EXPECT_EQ(many.KeyFor("2001:db8::" + std::to_string(i)), keys[size_t(i)]);
    ASSERT_TRUE(many.KnownKey("2001:db8::" + std::to_string(i), key));
    EXPECT_EQ(key, keys[size_t(i)]);
  }
  EXPECT_EQ(std::set<uint32_t>(keys.begin(), keys.end()).size(), keys.size());
}

TEST(AddressKeys, InstalledTableShowsRealTexts) {
  {
    vAddressKeys keys;
    const uint32_t k = keys.KeyFor("2001:db8::42");
    keys.Install();
    EXPECT_EQ(AddressKeyToText(k), "2001:db8::42");
    EXPECT_EQ(AddressKeyToText(0x0A000001u), "10.0.0.1");
  }
  EXPECT_EQ(globalAddressTextProvider, nullptr);  // gone with its table
}

TEST(AddressKeys, MixedFixtureEveryClientKeepsItsOwnAddressAndText) {
  vAddressKeys keys;
  keys.Install();
  vApAnalyzer format;
  format.SetAddressKeys(&keys);
  vTextReader reader;
  RecordingCatcher catcher;
  ASSERT_TRUE(reader.IsValidFile(Fixture("mixed_ipv4_ipv6.log").c_str()));
  ASSERT_TRUE(reader.Open(Fixture("mixed_ipv4_ipv6.log").c_str()));
  ASSERT_TRUE(format.ReadFileTimeSpan(&reader, nullptr, nullptr));
  format.ReadLogLines(&reader, &catcher);
  keys.Uninstall();
  ASSERT_EQ(catcher.records.size(), 8u);
  const char* texts[] = {"203.0.113.5",         "2001:db8::1",     "0.0.0.0",      "2001:db8::1",
                         "crawler.example.org", "fe80::1234:5678", "198.51.100.7", "192.0.2.9"};
  const char* uris[] = {"/one", "/two", "/three", "/four", "/five", "/six", "/seven", "/eight"};
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(uris[i]);
    EXPECT_EQ(catcher.records[i].clientText, texts[i]);
    // The fields after the address are read in step whatever the address was.
    EXPECT_EQ(catcher.records[i].uri, uris[i]);
    EXPECT_EQ(catcher.records[i].bytesSent, int64_t(100 * (i + 1)));
  }
  // "-" never takes the address of the line before it.
  EXPECT_EQ(catcher.records[2].client, 0u);
  // The two spellings of one IPv6 address are one client; the others differ.
  EXPECT_EQ(catcher.records[1].client, catcher.records[3].client);
  std::set<uint32_t> distinct;
  for (const Caught& c : catcher.records) distinct.insert(c.client);
  EXPECT_EQ(distinct.size(), 7u);
}

TEST(AddressKeys, FormatsShareTheModulesTable) {
  vAddressKeys keys;
  vApAnalyzer apache;
  vWAnalyzer w3c;
  apache.SetAddressKeys(&keys);
  w3c.SetAddressKeys(&keys);
  apache.ParseLine("2001:db8::7 - - [10/Oct/2000:13:55:36 +0000] \"GET / HTTP/1.1\" 200 1 \"-\" \"a\"");
  w3c.ParseLine("#Fields: date time c-ip cs-uri-stem");
  w3c.ParseLine("2009-01-31 10:00:00 2001:db8::7 /");
  EXPECT_EQ(apache.ClientAddress(), w3c.ClientAddress());
  EXPECT_TRUE(IsSubstituteAddressKey(w3c.ClientAddress()));
  // A W3C server address that is not IPv4 is no address, and the next field is read in step.
  w3c.ParseLine("#Fields: s-ip c-ip cs-uri-stem");
  w3c.ParseLine("::1 10.0.0.3 /next");
  EXPECT_EQ(w3c.serverIp[0] | w3c.serverIp[1] | w3c.serverIp[2] | w3c.serverIp[3], 0);
  EXPECT_EQ(w3c.ClientAddress(), 0x0A000003u);
  EXPECT_EQ(w3c.uri.View(), "/next");
}
