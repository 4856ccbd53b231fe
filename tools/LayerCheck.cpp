/*
 * Holds a source tree to the layering that its graph text declares. LayerGraph::Parse turns the
 * text into a map from each room to everything below it, plus a list of outside libraries.
 * CheckLayers then sorts the source files into rooms, tests their includes line by line, and
 * compares the links in each room's CMakeLists.txt with the includes it accepted. The steps share
 * one fault list and carry on after a fault, so one run can report many. Their order matters,
 * since later steps read the maps that earlier ones fill.
 */
#include "tools/LayerCheck.h"

#include <fnmatch.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::istringstream in{std::string(s)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A file that cannot be opened gives an empty string with ok false, while an empty file gives the
// same string with ok true, so callers must look at ok to tell them apart.
std::string ReadFile(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// The folder of an include path ("app/common/vZip.h" -> "app/common"); empty
// for a bare file name, which names a file beside the includer.
std::string FolderOf(const std::string& include) {
  const size_t slash = include.rfind('/');
  return slash == std::string::npos ? std::string() : include.substr(0, slash);
}

// What a room's CMakeLists.txt builds and links.
struct RoomTarget {
  // Stays empty when the text names no target, which CheckLayers reports as a fault.
  std::string name;
  // The names as written in the CMake text, so outside libraries can stand here beside the targets
  // of rooms.
  std::set<std::string> links;
};

// The argument words of every call of `command` in the CMake text.
std::vector<std::vector<std::string>> Calls(const std::string& text, const std::string& command) {
  std::vector<std::vector<std::string>> calls;
  // The character before the command must not belong to an identifier, so a search for
  // "add_executable" passes over "my_add_executable(". The match ends just after the "(", which
  // makes position plus length the start of the arguments.
  const std::regex start("(^|[^A-Za-z0-9_])" + command + "\\s*\\(");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), start); it != std::sregex_iterator(); ++it) {
    const size_t open = size_t(it->position() + it->length());
    // The arguments run to the first ")". With no ")" left, later calls could not be closed
    // either, so the scan stops.
    const size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    calls.push_back(Words(std::string_view(text).substr(open, close - open)));
  }
  return calls;
}

RoomTarget ReadTarget(const std::string& cmakeText) {
  // Comments run from "#" to the line's end.
  std::string text;
  std::istringstream lines(cmakeText);
  // A line without "#" is kept whole, because find gives npos and substr then takes everything.
  // The newline is put back so that words of a call spread over several lines stay apart.
  for (std::string line; std::getline(lines, line);) text += line.substr(0, line.find('#')) + "\n";

  RoomTarget target;
  for (const auto& words : Calls(text, "orvanta_library")) {
    // The first orvanta_library call that has arguments decides the name and the DEPS; later ones
    // are passed over.
    if (words.empty() || !target.name.empty()) continue;
    target.name = words[0];
    const auto deps = std::find(words.begin(), words.end(), "DEPS");
    // Every word after DEPS counts as a link: "orvanta_library(core a.cpp DEPS rtl ui)" gives the
    // name "core" and the links "rtl" and "ui".
    if (deps != words.end()) target.links.insert(deps + 1, words.end());
  }
  for (const auto& words : Calls(text, "add_executable"))
    if (!words.empty() && target.name.empty()) target.name = words[0];
  // This has to come after both ways of finding the name, because only calls whose first word is
  // that name add links.
  for (const auto& words : Calls(text, "target_link_libraries")) {
    if (words.empty() || words[0] != target.name) continue;
    for (size_t i = 1; i < words.size(); ++i)
      if (words[i] != "PRIVATE" && words[i] != "PUBLIC" && words[i] != "INTERFACE") target.links.insert(words[i]);
  }
  return target;
}

}  // namespace

LayerGraph LayerGraph::Parse(std::string_view text, std::vector<std::string>& faults) {
  LayerGraph graph;
  std::map<std::string, std::vector<std::string>> standsOn;
  std::istringstream lines{std::string(text)};
  int number = 0;
  for (std::string raw; std::getline(lines, raw);) {
    ++number;
    // Trimming also drops the "\r" of a file with Windows line ends. The view points into raw, so
    // it holds only until the next line is read.
    const std::string_view line = Trimmed(std::string_view(raw).substr(0, raw.find('#')));
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    // Library lines are told apart by their first word, before the room syntax is tried. "library
    // zlib zlib.h: app/common" splits into three words ahead of the colon, the fewest that are
    // accepted: the keyword, a name and one header pattern.
    if (const std::vector<std::string> words = Words(line.substr(0, colon)); !words.empty() && words[0] == "library") {
      if (colon == std::string_view::npos || words.size() < 3) {
        faults.push_back("graph line " + std::to_string(number) + ": not \"library name headers: rooms\"");
        continue;
      }
      const bool named = std::any_of(graph.libraries_.begin(), graph.libraries_.end(),
                                     [&](const OutsideLibrary& known) { return known.name == words[1]; });
      if (named) faults.push_back("graph line " + std::to_string(number) + ": library " + words[1] + " named twice");
      const std::vector<std::string> rooms = Words(line.substr(colon + 1));
      // The entry is added even when its name was used before. An empty right side is accepted
      // too, and then no room may include the library.
      graph.libraries_.push_back({words[1], {words.begin() + 2, words.end()}, {rooms.begin(), rooms.end()}});
      continue;
    }
    const std::string room(Trimmed(line.substr(0, colon)));
    if (colon == std::string_view::npos || room.empty()) {
      faults.push_back("graph line " + std::to_string(number) + ": not \"room: rooms below it\"");
      continue;
    }
    if (standsOn.count(room)) faults.push_back("graph line " + std::to_string(number) + ": " + room + " named twice");
    // For a room named twice, the later line replaces the earlier list.
    standsOn[room] = Words(line.substr(colon + 1));
  }

  // Depth-first closure; a room met again while its own walk is open closes a cycle.
  std::set<std::string> open;
  // Works out one room's full set of lower rooms by recursion and stores it in below_, so each
  // room is walked once and its faults are reported once. It can return a reference because
  // std::map keeps its elements in place while others are added.
  std::function<const std::set<std::string>&(const std::string&)> closure =
      [&](const std::string& room) -> const std::set<std::string>& {
    if (auto done = graph.below_.find(room); done != graph.below_.end()) return done->second;
    open.insert(room);
    std::set<std::string> below;
    for (const std::string& lower : standsOn[room]) {
      // This test comes before the recursion, so closure runs only for rooms that standsOn already
      // holds, and standsOn[room] adds no key while the loop further down iterates over that map.
      if (!standsOn.count(lower)) {
        faults.push_back("graph: " + room + " stands on " + lower + ", which is not a room of the graph");
        continue;
      }
      // Skipping the open room is what ends the recursion on a cycle. With "a: b" and "b: a", the
      // walk from a opens a, then b; b meets a still open, reports the pair and gets an empty set,
      // and a ends up with {b}.
      if (open.count(lower)) {
        faults.push_back("graph: " + room + " and " + lower + " stand on each other");
        continue;
      }
      below.insert(lower);
      const std::set<std::string>& further = closure(lower);
      below.insert(further.begin(), further.end());
    }
    open.erase(room);
    return graph.below_[room] = std::move(below);
  };
  // Starting from every room gives even one with nothing below it an entry in below_, which IsRoom
  // and Rooms rely on.
  for (const auto& entry : standsOn) closure(entry.first);
  for (const OutsideLibrary& library : graph.libraries_)
    for (const std::string& room : library.rooms)
      if (!standsOn.count(room))
        faults.push_back("graph: library " + library.name + " names " + room + ", which is not a room of the graph");
  return graph;
}

bool LayerGraph::MayInclude(const std::string& room, const std::string& other) const {
  if (room == other) return true;
  const auto it = below_.find(room);
  return it != below_.end() && it->second.count(other) != 0;
}

// Patterns are tried in the graph's order and the first match wins, so a narrow pattern must stand
// before a wider one that covers it. With flags 0, "*" also matches "/". The pointer refers into
// libraries_ and lasts no longer than the graph.
const OutsideLibrary* LayerGraph::LibraryOf(const std::string& header) const {
  for (const OutsideLibrary& library : libraries_)
    for (const std::string& pattern : library.headers)
      if (fnmatch(pattern.c_str(), header.c_str(), 0) == 0) return &library;
  return nullptr;
}

std::vector<std::string> CheckLayers(const fs::path& root, std::string_view graphText) {
  std::vector<std::string> faults;
  const LayerGraph graph = LayerGraph::Parse(graphText, faults);

  // Every source folder under the graph's top folders is a room of the graph.
  std::set<std::string> tops;
  // "platform/rtl" gives "platform"; a room name without "/" is its own top folder.
  for (const auto& entry : graph.Rooms()) tops.insert(entry.first.substr(0, entry.first.find('/')));
  std::map<std::string, std::vector<fs::path>> sources;  // room -> its files
  std::set<std::string> strays;
  for (const std::string& top : tops) {
    std::error_code ec;
    // A missing top folder is passed over here, since its rooms are reported one by one below.
    if (!fs::is_directory(root / top, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root / top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file() || !IsSource(it->path())) continue;
      // The path is made relative to the root with "/" separators, so it can be compared with room
      // names. Only an exact match counts: a folder inside a room needs a line of its own in the
      // graph.
      const std::string folder = fs::relative(it->path().parent_path(), root).generic_string();
      if (graph.IsRoom(folder))
        sources[folder].push_back(it->path());
      else
        strays.insert(folder);
    }
  }
  for (const std::string& folder : strays) faults.push_back(folder + ": source folder that the graph names as no room");
  for (const auto& entry : graph.Rooms())
    if (!fs::is_directory(root / entry.first)) faults.push_back(entry.first + ": a room of the graph that the tree lacks");

  // The includes, file by file.
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  const std::regex outsideInclude(R"(^\s*#\s*include\s*<([^>]+)>)");
  std::map<std::string, std::set<std::string>> included;  // room -> rooms its code includes
  for (auto& [room, files] : sources) {
    // Directory iteration has no fixed order, so sorting is what keeps the faults in the same
    // order from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      bool ok = false;
      std::istringstream lines(ReadFile(file, ok));
      const std::string name = fs::relative(file, root).generic_string();
      if (!ok) faults.push_back(name + ": cannot be read");
      int number = 0;
      std::smatch match;
      for (std::string line; std::getline(lines, line);) {
        ++number;
        if (std::regex_search(line, match, outsideInclude)) {
          const std::string header = match[1];
          const OutsideLibrary* library = graph.LibraryOf(header);
          // A header that matches no library's patterns gives null and is let through.
          if (library && !library->rooms.count(room))
            faults.push_back(name + ":" + std::to_string(number) + ": includes <" + header + ">: " + room +
                             " may not include " + library->name);
          continue;
        }
        if (!std::regex_search(line, match, include)) continue;
        const std::string target = match[1];
        const std::string folder = FolderOf(target);
        // A bare file name or the room's own folder needs no permission from the graph.
        if (folder.empty() || folder == room) continue;
        const std::string where = name + ":" + std::to_string(number) + ": includes \"" + target + "\": ";
        // Only permitted includes reach the included map, so a forbidden one is not reported a
        // second time as a missing link. If platform/ui stands on platform/rtl, an include of
        // "platform/ui/x.h" from platform/rtl finds a room that is not below it and ends in "may
        // not reach".
        if (!graph.IsRoom(folder))
          faults.push_back(where + folder + " is no room");
        else if (!graph.MayInclude(room, folder))
          faults.push_back(where + room + " may not reach " + folder);
        else
          included[room].insert(folder);
      }
    }
  }

  // Each room's target names the rooms its code includes, and no room above or beside.
  std::map<std::string, RoomTarget> targets;
  // Filled for all rooms before any link is judged, because a target may link one whose room comes
  // later in the map.
  std::map<std::string, std::string> roomOfTarget;
  for (const auto& [room, below] : graph.Rooms()) {
    bool ok = false;
    const std::string text = ReadFile(root / room / "CMakeLists.txt", ok);
    if (!ok) {
      // If the folder itself is missing, that was already reported above.
      if (fs::is_directory(root / room)) faults.push_back(room + "/CMakeLists.txt: missing");
      continue;
    }
    RoomTarget target = ReadTarget(text);
    if (target.name.empty()) {
      faults.push_back(room + "/CMakeLists.txt: builds no target");
      continue;
    }
    roomOfTarget[target.name] = room;
    targets[room] = std::move(target);
  }
  for (const auto& [room, target] : targets) {
    for (const std::string& lower : included[room]) {
      const auto lowerTarget = targets.find(lower);
      // A lower room without a known target is skipped, as its CMakeLists.txt already has a fault.
      if (lowerTarget != targets.end() && !target.links.count(lowerTarget->second.name))
        faults.push_back(room + "/CMakeLists.txt: " + target.name + " includes " + lower + " but does not name " +
                         lowerTarget->second.name);
    }
    for (const std::string& link : target.links) {
      const auto other = roomOfTarget.find(link);
      // Links that are not the target of a room, such as system libraries, are not judged.
      if (other != roomOfTarget.end() && !graph.MayInclude(room, other->second))
        faults.push_back(room + "/CMakeLists.txt: " + target.name + " links " + link + " of " + other->second +
                         ", which is not below it");
    }
  }
  return faults;
}
