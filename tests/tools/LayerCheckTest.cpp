// The layering check on small trees of its own: what it lets through, and the
// upward, sideways and unnamed reaches it reports, among the rooms and into
// the outside libraries.
#include "tools/LayerCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/FileBytes.h"

namespace {

// Three rooms, each standing on the one before: base <- middle <- top; side
// stands on base beside middle. Base alone may include png's headers, side
// and top those of sdl.
constexpr const char* kGraph =
    "# a comment\n"
    "lib/base:\n"
    "lib/middle: lib/base   # trailing comment\n"
    "lib/side: lib/base\n"
    "app/top: lib/middle\n"
    "library png png.h png/*: lib/base\n"
    "library sdl SDL.h SDL2/*: lib/side app/top\n";

// A tree on disk that agrees with kGraph, so whatever a check reports comes from what the test
// added or from the graph it passed.
class Tree {
public:
  Tree() {
    // Three includes that must pass: a standard header, a quoted name without a folder, and a png
    // header, which the graph allows in lib/base.
    Write("lib/base/Base.h", "#pragma once\n#include <vector>\n#include \"Local.h\"\n#include <png/png.h>\n");
    Write("lib/base/CMakeLists.txt", "orvanta_library(base)\n");
    // A room may include its own headers as well as those of a room below it.
    Write("lib/middle/Middle.cpp", "#include \"lib/middle/Middle.h\"\n#include \"lib/base/Base.h\"\n");
    Write("lib/middle/Middle.h", "#pragma once\n");
    Write("lib/middle/CMakeLists.txt", "orvanta_library(middle DEPS base)\n");
    Write("lib/side/Side.h", "#pragma once\n");
    // Holds two things the check must not trip over: a comment line, and a linked target that
    // belongs to no room.
    Write("lib/side/CMakeLists.txt", "# the side room\norvanta_library(side DEPS base Threads::Threads)\n");
    // The top reaches base through middle, and names both.
    Write("app/top/main.cpp",
          "#include \"lib/middle/Middle.h\"\n  #  include \"lib/base/Base.h\"\n#include <SDL2/SDL.h>\n");
    // The other way to declare a target: the linked names stand in a separate
    // target_link_libraries call.
    Write("app/top/CMakeLists.txt", "add_executable(top main.cpp)\ntarget_link_libraries(top PRIVATE middle base)\n");
    // Users of the rooms are not rooms.
    Write("tests/app/top/TopTest.cpp", "#include \"lib/side/Side.h\"\n#include \"tests/support/X.h\"\n");
  }

  // Creates the folders on the way and replaces a file that exists, which lets a test swap one of
  // the CMakeLists.txt files from the constructor. The unnamed stream closes before Write returns,
  // so a following Check reads the full text.
  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(tmp_.path()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Another graph can be checked against the same files, as TreeAndGraphMustAgree does.
  std::vector<std::string> Check(const std::string& graph = kGraph) const { return CheckLayers(tmp_.path(), graph); }

private:
  TempFolder tmp_;
};

// The baseline of the tests that use Tree: they compare whole fault lists, so a fault in the
// untouched tree would upset them too.
TEST(LayerCheck, IncludesDownTheGraphPass) {
  Tree tree;
  EXPECT_EQ(tree.Check(), std::vector<std::string>());
}

TEST(LayerCheck, PlantedUpwardAndSidewaysIncludesFail) {
  struct Case {
    const char* file;
    const char* include;
    const char* fault;
  };
  // In order: one room up, two rooms up, sideways, and into a folder that is no room. The header
  // of the last case is also included by tests/app/top/TopTest.cpp, which passes because that file
  // lies outside the rooms.
  const Case cases[] = {
      {"lib/base/Base.cpp", "lib/middle/Middle.h",
       "lib/base/Base.cpp:2: includes \"lib/middle/Middle.h\": lib/base may not reach lib/middle"},
      {"lib/base/Base.cpp", "app/top/Top.h", "lib/base/Base.cpp:2: includes \"app/top/Top.h\": lib/base may not reach app/top"},
      {"lib/middle/More.h", "lib/side/Side.h",
       "lib/middle/More.h:2: includes \"lib/side/Side.h\": lib/middle may not reach lib/side"},
      {"lib/side/Side.cpp", "tests/support/X.h", "lib/side/Side.cpp:2: includes \"tests/support/X.h\": tests/support is no room"},
  };
  for (const Case& c : cases) {
    // A fresh tree for each case, so that exactly one fault can be expected.
    Tree tree;
    tree.Write(c.file, std::string("#pragma once\n#include \"") + c.include + "\"\n");
    EXPECT_EQ(tree.Check(), std::vector<std::string>{c.fault}) << c.file << " " << c.include;
  }
}

TEST(LayerCheck, PlantedIncludesOfOutsideLibrariesFail) {
  struct Case {
    const char* file;
    const char* include;
    const char* fault;  // null: passes
  };
  const Case cases[] = {
      // A room above the library's room may not include it any more than one beside.
      {"lib/middle/More.h", "png.h", "lib/middle/More.h:2: includes <png.h>: lib/middle may not include png"},
      {"app/top/Top.cpp", "png/png.h", "app/top/Top.cpp:2: includes <png/png.h>: app/top may not include png"},
      {"lib/base/Base.cpp", "SDL2/SDL.h", "lib/base/Base.cpp:2: includes <SDL2/SDL.h>: lib/base may not include sdl"},
      {"lib/middle/More.cpp", "SDL.h", "lib/middle/More.cpp:2: includes <SDL.h>: lib/middle may not include sdl"},
      // The library's own rooms, and headers no library claims.
      {"lib/side/Side.cpp", "SDL.h", nullptr},
      {"lib/middle/More.cpp", "sys/stat.h", nullptr},
      {"lib/middle/More.cpp", "pngx.h", nullptr},
  };
  for (const Case& c : cases) {
    Tree tree;
    tree.Write(c.file, std::string("#pragma once\n#include <") + c.include + ">\n");
    // A null fault becomes an empty list, so passing and failing cases share one comparison.
    const std::vector<std::string> expected = c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>();
    EXPECT_EQ(tree.Check(), expected) << c.file << " " << c.include;
  }
}

// Two rules at once: a target must itself name each room its files include, even one it would
// reach through another, and it may link only rooms below its own.
TEST(LayerCheck, TargetsNameWhatTheyIncludeAndLinkNothingAbove) {
  Tree tree;
  // main.cpp still includes lib/base/Base.h, so dropping base from the link line is the fault,
  // although middle links base.
  tree.Write("app/top/CMakeLists.txt", "add_executable(top main.cpp)\ntarget_link_libraries(top PRIVATE middle)\n");
  // lib/side stands on lib/base, so this link points upward. The comment after the call must not
  // disturb the parsing.
  tree.Write("lib/base/CMakeLists.txt", "orvanta_library(base DEPS side)  # upward\n");
  EXPECT_EQ(tree.Check(), (std::vector<std::string>{
                              "app/top/CMakeLists.txt: top includes lib/base but does not name base",
                              "lib/base/CMakeLists.txt: base links side of lib/side, which is not below it",
                          }));
}

TEST(LayerCheck, TreeAndGraphMustAgree) {
  Tree tree;
  tree.Write("lib/stray/Stray.cpp", "\n");
  // A source file lying directly in lib makes lib itself count as a source folder, hence the fault
  // for "lib" and not for the file.
  tree.Write("lib/Loose.h", "\n");
  // The added room has no folder in the tree. Its fault is expected after those of the folders the
  // graph does not name.
  EXPECT_EQ(tree.Check(std::string(kGraph) + "lib/gone: lib/base\n"),
            (std::vector<std::string>{
                "lib: source folder that the graph names as no room",
                "lib/stray: source folder that the graph names as no room",
                "lib/gone: a room of the graph that the tree lacks",
            }));
}

TEST(LayerCheck, FaultsOfTheGraphItself) {
  std::vector<std::string> faults;
  LayerGraph::Parse("a: b\nb: c\nc: a\nd: nowhere\njust words\nd:\n", faults);
  EXPECT_EQ(faults, (std::vector<std::string>{
                        "graph line 5: not \"room: rooms below it\"",
                        "graph line 6: d named twice",
                        "graph: c and a stand on each other",
                    }));

  // Emptied so that the next comparison sees only the second graph's faults.
  faults.clear();
  const LayerGraph graph = LayerGraph::Parse("low:\nmid: low\nhigh: mid\nother: unknown\n", faults);
  EXPECT_EQ(faults, std::vector<std::string>{"graph: other stands on unknown, which is not a room of the graph"});
  // The graph still answers after a faulty line. high reaches low only by way of mid, so the
  // relation carries through several steps.
  EXPECT_TRUE(graph.MayInclude("high", "low"));
  EXPECT_TRUE(graph.MayInclude("high", "high"));
  EXPECT_FALSE(graph.MayInclude("low", "high"));
  // Neither of these two stands on the other, so neither direction could come from a shared name
  // or order.
  EXPECT_FALSE(graph.MayInclude("mid", "other"));
}

TEST(LayerCheck, FaultsOfTheLibraryLines) {
  std::vector<std::string> faults;
  const LayerGraph graph = LayerGraph::Parse(
      "low:\n"
      "library z zlib.h zconf.h: low\n"
      "library z z2.h: low\n"
      "library nothing: low\n"
      "library loose loose.h\n"
      "library far far/*: low nowhere\n",
      faults);
  // Faults of a single line carry its number and come first; the unknown room is reported after
  // them, without a number.
  EXPECT_EQ(faults, (std::vector<std::string>{
                        "graph line 3: library z named twice",
                        "graph line 4: not \"library name headers: rooms\"",
                        "graph line 5: not \"library name headers: rooms\"",
                        "graph: library far names nowhere, which is not a room of the graph",
                    }));
  // An ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(graph.LibraryOf("zconf.h"), nullptr);
  EXPECT_EQ(graph.LibraryOf("zconf.h")->name, "z");
  ASSERT_NE(graph.LibraryOf("far/deep/x.h"), nullptr);
  EXPECT_EQ(graph.LibraryOf("far/deep/x.h")->name, "far");
  // zlib.h must match as a whole name, so zlib.hpp belongs to no library.
  EXPECT_EQ(graph.LibraryOf("zlib.hpp"), nullptr);
  EXPECT_EQ(graph.LibraryOf("vector"), nullptr);
}

// The project's own graph, over a tree that holds each of its rooms and one
// planted file: each outside library stays in the rooms that use it today.
TEST(LayerCheck, TheProjectGraphKeepsEachLibraryInItsRooms) {
  const std::string graph = testsupport::ReadAll(std::string(ORVANTA_SOURCE_DIR) + "/tools/layers.txt");
  std::vector<std::string> parseFaults;
  const LayerGraph rooms = LayerGraph::Parse(graph, parseFaults);
  // Stops here on a faulty graph, since the rooms laid out below are taken from it.
  ASSERT_EQ(parseFaults, std::vector<std::string>());
  ASSERT_TRUE(rooms.IsRoom("platform/vcl"));

  struct Case {
    const char* room;
    const char* include;
    bool passes;
  };
  // Some headers appear on both sides: zlib.h is refused in app/statistics but passes in
  // app/analysis and QolnLib/data. When a library's rooms change in layers.txt, the matching case
  // here must change too.
  const Case cases[] = {
      {"platform/vcl", "SDL2/SDL.h", false},
      {"platform/vcl", "SDL.h", false},
      {"app/shell", "X11/Xlib.h", false},
      {"QolnLib/math", "cairo.h", false},
      {"QolnLib/data", "fontconfig/fontconfig.h", false},
      {"app/statistics", "zlib.h", false},
      {"app/reports", "GeoIP.h", false},
      {"platform/win32", "curl/curl.h", false},
      {"app/common", "zip.h", false},
      {"platform/vcl", "jpeglib.h", false},
      {"platform/chart", "gif_lib.h", false},
      {"QolnLib/controls", "libxml/xmlreader.h", false},
      {"platform/sdl", "SDL.h", true},
      {"platform/inet", "curl/curl.h", true},
      {"app/analysis", "zlib.h", true},
      {"app/analysis", "GeoIP.h", true},
      {"QolnLib/data", "zlib.h", true},
      {"platform/office", "libxml/xmlwriter.h", true},
      {"platform/vcl", "vector", true},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    const std::filesystem::path root(tmp.path());
    // Each room gets a folder, or the check would report it as one the tree lacks and spoil the
    // fault count.
    for (const auto& [room, below] : rooms.Rooms()) {
      std::filesystem::create_directories(root / room);
      std::string target = room;
      // The whole path goes into the target name, platform/vcl becoming platform_vcl, so rooms
      // with the same last folder name stay apart.
      std::replace(target.begin(), target.end(), '/', '_');
      std::ofstream(root / room / "CMakeLists.txt") << "orvanta_library(" << target << ")\n";
    }
    const std::string planted = std::string(c.room) + "/Planted.cpp";
    // The include is the file's only line, hence the ":1:" expected below.
    std::ofstream(root / planted) << "#include <" << c.include << ">\n";
    const std::vector<std::string> faults = CheckLayers(root, graph);
    if (c.passes) {
      EXPECT_EQ(faults, std::vector<std::string>()) << c.room << " <" << c.include << ">";
    } else {
      // Must hold before faults[0] is read; a failure ends the test and skips the remaining cases.
      ASSERT_EQ(faults.size(), 1u) << c.room << " <" << c.include << ">";
      // rfind from position 0 tests only the beginning. The text stops before the library's name,
      // so a case need not repeat what the graph calls it.
      EXPECT_EQ(faults[0].rfind(planted + ":1: includes <" + c.include + ">: " + c.room + " may not include ", 0), 0u)
          << faults[0];
    }
  }
}

}  // namespace
