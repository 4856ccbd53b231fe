/*
 * Reads the host name, resolves it to IPv4 addresses and writes both as text. DetermineMachine
 * gathers the distinct addresses in host byte order, which FormatHostAddresses relies on to print
 * the octets in sequence.
 */
#include "QolnLib/services/HostId.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

namespace {

struct AddrInfoFree {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

}  // namespace

AnsiString FormatHostAddresses(const uint32_t* addresses, int count) {
  std::string text;
  // A null array or a count of zero gives an empty text; addresses beyond kMaxHostAddresses are
  // dropped. 0xC0A80001 is written as 192.168.0.1.
  for (int k = 0; addresses && k < std::min(count, kMaxHostAddresses); ++k) {
    const uint32_t a = addresses[k];
    if (k) text += kHostAddressSeparator;
    text += std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
            "." + std::to_string(a & 0xFF);
  }
  return AnsiString(std::move(text));
}

void DetermineMachine(AnsiString& hostName, AnsiString& addresses) {
  // Both placeholders are set first, so an early return leaves "-" for whatever could not be
  // determined.
  hostName = "-";
  addresses = "-";

  char name[256] = {};
  // The byte held back keeps the name terminated even if it fills the buffer.
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return;
  hostName = UpperCase(AnsiString(name));

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return;
  const std::unique_ptr<addrinfo, AddrInfoFree> list(found);

  // The resolver may give one address from several sources; each is told once.
  std::vector<uint32_t> hostOrder;
  for (const addrinfo* a = list.get(); a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    const uint32_t v = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    if (std::find(hostOrder.begin(), hostOrder.end(), v) == hostOrder.end()) hostOrder.push_back(v);
  }
  addresses = FormatHostAddresses(hostOrder.data(), int(hostOrder.size()));
}
