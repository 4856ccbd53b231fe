// The layering check on small trees of its own: what it lets through, and the
// upward, sideways and unnamed reaches it reports.
#include "tools/LayerCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/rtl/TempFolder.h"

namespace {

// Three rooms, each standing on the one before: base <- middle <- top; side
// stands on base beside middle.
constexpr const char* kGraph =
    "# a comment\n"
    "lib/base:\n"
    "lib/middle: lib/base   # trailing comment\n"
    "lib/side: lib/base\n"
    "app/top: lib/middle\n";

class Tree {
public:
  Tree() {
    Write("lib/base/Base.h", "#pragma once\n#include <vector>\n#include \"Local.h\"\n");
    Write("lib/base/CMakeLists.txt", "orvanta_library(base)\n");
    Write("lib/middle/Middle.cpp", "#include \"lib/middle/Middle.h\"\n#include \"lib/base/Base.h\"\n");
    Write("lib/middle/Middle.h", "#pragma once\n");
    Write("lib/middle/CMakeLists.txt", "orvanta_library(middle DEPS base)\n");
    Write("lib/side/Side.h", "#pragma once\n");
    Write("lib/side/CMakeLists.txt", "# the side room\norvanta_library(side DEPS base Threads::Threads)\n");
    // The top reaches base through middle, and names both.
    Write("app/top/main.cpp", "#include \"lib/middle/Middle.h\"\n  #  include \"lib/base/Base.h\"\n");
    Write("app/top/CMakeLists.txt", "add_executable(top main.cpp)\ntarget_link_libraries(top PRIVATE middle base)\n");
    // Users of the rooms are not rooms.
    Write("tests/app/top/TopTest.cpp", "#include \"lib/side/Side.h\"\n#include \"tests/support/X.h\"\n");
  }

  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(tmp_.path()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::vector<std::string> Check(const std::string& graph = kGraph) const { return CheckLayers(tmp_.path(), graph); }

private:
  TempFolder tmp_;
};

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
  const Case cases[] = {
      {"lib/base/Base.cpp", "lib/middle/Middle.h",
       "lib/base/Base.cpp:2: includes \"lib/middle/Middle.h\": lib/base may not reach lib/middle"},
      {"lib/base/Base.cpp", "app/top/Top.h", "lib/base/Base.cpp:2: includes \"app/top/Top.h\": lib/base may not reach app/top"},
      {"lib/middle/More.h", "lib/side/Side.h",
       "lib/middle/More.h:2: includes \"lib/side/Side.h\": lib/middle may not reach lib/side"},
      {"lib/side/Side.cpp", "tests/support/X.h", "lib/side/Side.cpp:2: includes \"tests/support/X.h\": tests/support is no room"},
  };
  for (const Case& c : cases) {
    Tree tree;
    tree.Write(c.file, std::string("#pragma once\n#include \"") + c.include + "\"\n");
    EXPECT_EQ(tree.Check(), std::vector<std::string>{c.fault}) << c.file << " " << c.include;
  }
}

TEST(LayerCheck, TargetsNameWhatTheyIncludeAndLinkNothingAbove) {
  Tree tree;
  tree.Write("app/top/CMakeLists.txt", "add_executable(top main.cpp)\ntarget_link_libraries(top PRIVATE middle)\n");
  tree.Write("lib/base/CMakeLists.txt", "orvanta_library(base DEPS side)  # upward\n");
  EXPECT_EQ(tree.Check(), (std::vector<std::string>{
                              "app/top/CMakeLists.txt: top includes lib/base but does not name base",
                              "lib/base/CMakeLists.txt: base links side of lib/side, which is not below it",
                          }));
}

TEST(LayerCheck, TreeAndGraphMustAgree) {
  Tree tree;
  tree.Write("lib/stray/Stray.cpp", "\n");
  tree.Write("lib/Loose.h", "\n");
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

  faults.clear();
  const LayerGraph graph = LayerGraph::Parse("low:\nmid: low\nhigh: mid\nother: unknown\n", faults);
  EXPECT_EQ(faults, std::vector<std::string>{"graph: other stands on unknown, which is not a room of the graph"});
  EXPECT_TRUE(graph.MayInclude("high", "low"));
  EXPECT_TRUE(graph.MayInclude("high", "high"));
  EXPECT_FALSE(graph.MayInclude("low", "high"));
  EXPECT_FALSE(graph.MayInclude("mid", "other"));
}

}  // namespace
