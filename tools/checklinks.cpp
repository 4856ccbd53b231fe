// checklinks: checks that the relative links of README.md and docs/*.md
// resolve to a file or heading of the tree.
//
//   checklinks <source root>
//
// Prints one line per broken link; exit status 0 when there is none, 1 when
// there are.
#include <cstdio>
#include <filesystem>

#include "tools/LinkCheck.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <source root>\n", argv[0]);
    return 2;
  }
  const auto faults = CheckProjectLinks(std::filesystem::path(argv[1]));
  for (const auto& fault : faults) std::printf("%s\n", fault.c_str());
  if (!faults.empty()) {
    std::printf("checklinks: %zu broken link(s)\n", faults.size());
    return 1;
  }
  return 0;
}
