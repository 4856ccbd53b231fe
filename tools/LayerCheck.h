// The layering of the source tree, checked. A room is a source folder
// (platform/rtl, QolnLib/core, app/analysis, ...). The graph file names every
// room and the rooms it stands on, one room a line:
//
//   # comment
//   platform/rtl:
//   platform/ui: platform/rtl
//   QolnLib/core: platform/rtl
//
// A room's code may include its own headers and those of every room below it
// (the rooms it names, the rooms those name, and so on down); an include of a
// room above or beside it, or of a folder that is no room, is a fault. The
// room's CMake target (orvanta_library or add_executable in its
// CMakeLists.txt) must name in its DEPS (or target_link_libraries) the target
// of every room its code includes, and no room target outside what it stands on.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// An outside library: its header patterns and the rooms that may include them.
struct OutsideLibrary {
  std::string name;
  std::vector<std::string> headers;
  std::set<std::string> rooms;
};

class LayerGraph {
public:
  // Reads the graph text; faults of the text itself (a line without ":", a
  // room or library named twice, a library without headers, an unknown room
  // on the right, a cycle) go to faults.
  static LayerGraph Parse(std::string_view text, std::vector<std::string>& faults);

  bool IsRoom(const std::string& folder) const { return below_.count(folder) != 0; }
  // Whether code of `room` may include headers of `other`.
  bool MayInclude(const std::string& room, const std::string& other) const;
  const std::map<std::string, std::set<std::string>>& Rooms() const { return below_; }
  // The library whose patterns match the header name (as written between
  // "<" and ">"); null for a header of the system's own.
  const OutsideLibrary* LibraryOf(const std::string& header) const;

private:
  // Each room with every room below it (the closure of what it stands on).
  std::map<std::string, std::set<std::string>> below_;
  std::vector<OutsideLibrary> libraries_;  // in the graph's order
};

// Checks the tree at root against the graph: every source folder under the
// graph's top folders is a room, every room is there, includes keep to the
// layers and to the libraries' rooms, and targets name what they include. One line per fault, in a stable
// order; empty when the tree keeps its layers.
std::vector<std::string> CheckLayers(const std::filesystem::path& root, std::string_view graphText);
