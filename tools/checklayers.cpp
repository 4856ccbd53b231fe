// checklayers: checks that the source tree keeps its layers.
//
//   checklayers <source root> [<graph file>]
//
// The graph file (default: tools/layers.txt under the root) names each room
// and the rooms it stands on; see LayerCheck.h. Prints one line per fault;
// exit status 0 when there is none, 1 when there are faults, 2 when the graph
// cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/LayerCheck.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <source root> [<graph file>]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  const std::filesystem::path graphFile = argc == 3 ? std::filesystem::path(argv[2]) : root / "tools" / "layers.txt";
  std::ifstream in(graphFile, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "checklayers: cannot read %s\n", graphFile.c_str());
    return 2;
  }
  std::ostringstream graph;
  graph << in.rdbuf();
  const auto faults = CheckLayers(root, graph.str());
  for (const auto& fault : faults) std::printf("%s\n", fault.c_str());
  if (!faults.empty()) {
    std::printf("checklayers: %zu fault(s) against %s\n", faults.size(), graphFile.c_str());
    return 1;
  }
  return 0;
}
