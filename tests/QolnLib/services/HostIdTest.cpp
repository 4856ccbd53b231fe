/*
 * Checks the host name and the IPv4 address list that identify a machine. DetermineMachine is
 * measured against what the system reports for the running host, FormatHostAddresses against fixed
 * numbers.
 */
#include "QolnLib/services/HostId.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace {

// Empty pieces are kept, so a stray separator shows up as an address that inet_pton refuses.
std::vector<std::string> SplitBy(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t k; (k = s.find(sep, start)) != std::string::npos; start = k + sep.size())
    out.push_back(s.substr(start, k - start));
  out.push_back(s.substr(start));
  return out;
}

bool Resolves(const char* name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0) return false;
  freeaddrinfo(found);
  return true;
}

}  // namespace

TEST(HostId, NameAndAddressesOfThisMachine) {
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');

  // Both start as "stale", so a call that leaves one untouched fails.
  AnsiString hostName = "stale", addresses = "stale";
  DetermineMachine(hostName, addresses);
  EXPECT_EQ(hostName.str(), upper);
  // A host name without an IPv4 address is a valid setup and reads "-".
  if (!Resolves(name)) {
    EXPECT_EQ(addresses, "-");
    return;
  }
  const std::vector<std::string> list = SplitBy(addresses.str(), kHostAddressSeparator);
  EXPECT_GE(list.size(), 1u);
  EXPECT_LE(list.size(), size_t(kMaxHostAddresses));
  for (const std::string& a : list) {
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, a.c_str(), &parsed), 1) << a;
  }
}

TEST(HostId, AddressText) {
  const uint32_t one[] = {0x7F000001};
  EXPECT_EQ(FormatHostAddresses(one, 1), "127.0.0.1");
  const uint32_t seven[] = {0x0A000001, 0xC0A80102, 0xFFFFFFFF, 0x00000000, 0x01020304, 0xAC100001, 0x08080808};
  // Seven addresses go in and six come out: 0x08080808 is cut off. The highest byte is written
  // first, so 0x0A000001 reads 10.0.0.1.
  EXPECT_EQ(FormatHostAddresses(seven, 7), "10.0.0.1, 192.168.1.2, 255.255.255.255, 0.0.0.0, 1.2.3.4, 172.16.0.1");
  EXPECT_EQ(FormatHostAddresses(seven, 0), "");
  EXPECT_EQ(FormatHostAddresses(nullptr, 3), "");
}
