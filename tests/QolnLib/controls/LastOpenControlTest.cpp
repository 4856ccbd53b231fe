/*
 * Checks a list of recently used names: how uses are counted, how the list is sorted, cut and
 * stored as one text under a key of a package, and how it is read back. The text form is also
 * tested by itself, with awkward names and with texts of an older form. Two holders of such a list
 * follow, one storing it under its own name and one under a key in a file of its choice. Each test
 * works in its own temporary folder, and message boxes go to a scripted service that records them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QolnLib/controls/LastOpenControl.h"
#include "QolnLib/controls/SimpleSaveConfig.h"
#include "QolnLib/data/Fpacket.h"
#include "platform/ui/UiService.h"

namespace fs = std::filesystem;

namespace {

// First and Next keep their position inside the list, so two walks over the same list must not be
// nested.
std::vector<std::pair<std::string, int>> Entries(LastOpenControl& c) {
  std::vector<std::pair<std::string, int>> out;
  for (auto* link = c.list.First(); link; link = c.list.Next()) out.emplace_back(link->name.c_str(), link->useCount);
  return out;
}

class LastOpensTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name keep tests running side by side apart; what an earlier process with
    // the same id left behind is removed first.
    dir = fs::temp_directory_path() / ("orvt_lastopens_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "mru.pak").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
  ScriptedUiService ui;
  // Declared after ui, the guard is destroyed before the service it refers to.
  UiServiceGuard guard{ui};
};

// Add returns whether the name was already there. A new name goes to the front, so a then b gives
// b, a; a repeat only raises the count, keeping the place and the first spelling. An empty name is
// not stored, and with true as second argument a name is removed instead.
TEST_F(LastOpensTest, AddCountsUsesCaseBlind) {
  LastOpenControl c;
  EXPECT_FALSE(c.Add("a"));
  EXPECT_FALSE(c.Add("b"));
  EXPECT_TRUE(c.Add("A"));
  EXPECT_FALSE(c.Add(""));
  const std::vector<std::pair<std::string, int>> want = {{"b", 1}, {"a", 2}};
  EXPECT_EQ(Entries(c), want);
  EXPECT_FALSE(c.Add("Б"));
  EXPECT_TRUE(c.Add("б"));  // letters beyond ASCII fold too
  EXPECT_EQ(Entries(c).front(), std::make_pair(std::string("Б"), 2));
  EXPECT_TRUE(c.Add("B", true));  // removes
  EXPECT_FALSE(c.Add("zzz", true));
  EXPECT_EQ(Entries(c).size(), 2u);
}

TEST_F(LastOpensTest, SaveSortsByUseKeepingEqualsInOrderAndCutsAtTheMaximum) {
  FPACK package;
  ASSERT_TRUE(package.Open(path.c_str()));
  LastOpenControl c;
  for (const char* n : {"a", "a", "a", "b", "c", "c", "d"}) c.Add(n);
  c.maxCount = 3;
  ASSERT_TRUE(c.SaveTo(package, "recent", 5));
  // Newest first, the list is d, c, b, a with counts 1, 2, 1, 3. Sorting by count gives a, c, d,
  // b, with d staying ahead of b as its equal. The maximum of 3 cuts only the stored text; the
  // list in memory keeps all four.
  const std::vector<std::pair<std::string, int>> sorted = {{"a", 3}, {"c", 2}, {"d", 1}, {"b", 1}};
  EXPECT_EQ(Entries(c), sorted);
  EXPECT_EQ(AnsiString(package.GetStringValue("recent").c_str()), "*a*c*d*");
  EXPECT_EQ(package.GetObjectRecByName("recent")->attribute, 5);

  LastOpenControl back;
  back.Add("stale");
  ASSERT_TRUE(back.LoadFrom(package, "recent"));
  // The text holds names without counts, so each loaded name starts again at 1, and the load
  // replaces what the list held.
  const std::vector<std::pair<std::string, int>> loaded = {{"a", 1}, {"c", 1}, {"d", 1}};
  EXPECT_EQ(Entries(back), loaded);

  c.maxCount = 0;
  ASSERT_TRUE(c.SaveTo(package, "recent", 0));
  EXPECT_EQ(AnsiString(package.GetStringValue("recent").c_str()), "");
  ASSERT_TRUE(back.LoadFrom(package, "recent"));
  EXPECT_TRUE(Entries(back).empty());
  // A key that is not in the package counts as an empty list, not as a failure.
  ASSERT_TRUE(back.LoadFrom(package, "no such key"));
  EXPECT_TRUE(Entries(back).empty());
}

// The star separates names in the text and the backslash starts an escape, so names containing
// either, even at their end, must survive the round trip.
TEST_F(LastOpensTest, AnyFileNameComesBackUnchanged) {
  const std::vector<std::string> names = {"/data/logs/*.log", "/srv/it's \"quoted\"/access.log",
                                          "C:\\old\\windows\\path", "back\\slash\\s and \\d", "**", "ends in \\",
                                          "/журнал/доступ.log"};
  std::vector<AnsiString> in(names.begin(), names.end());
  std::vector<AnsiString> out;
  ASSERT_TRUE(ParseLastOpensText(MakeLastOpensText(in), 512, out));
  ASSERT_EQ(out.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(out[i], names[i].c_str());

  FPACK package;
  ASSERT_TRUE(package.Open(path.c_str()));
  LastOpenControl c;
  // New names go to the front, so adding them backwards gives the order of names; all have one
  // use, and the sort on saving leaves them so.
  for (auto it = names.rbegin(); it != names.rend(); ++it) c.Add(it->c_str());
  c.maxCount = 100;
  ASSERT_TRUE(c.SaveTo(package, "k", 0));
  LastOpenControl back;
  ASSERT_TRUE(back.LoadFrom(package, "k"));
  std::vector<std::string> got;
  for (const auto& [n, count] : Entries(back)) got.push_back(n);
  EXPECT_EQ(got, names);
}

// A leading star marks the newer form, where \s stands for a star. Without it the text is split at
// the stars, empty pieces are skipped and backslashes are ordinary characters.
TEST_F(LastOpensTest, TextsOfTheOlderFormStillRead) {
  struct {
    const char* text;
    std::vector<std::string> names;
  } const cases[] = {
      {"x*y*z*", {"x", "y", "z"}},
      {"a\"b*c'd*", {"ab", "cd"}},  // quotes were dropped
      {"x**y", {"x", "y"}},
      {"C:\\dir\\file.log*", {"C:\\dir\\file.log"}},
      {"*cut\\s", {"cut*"}},  // the newer form cut before its last "*"
      {"*odd\\q*", {"odd\\q"}},  // an escape we never write stays as written
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<AnsiString> out;
    ASSERT_TRUE(ParseLastOpensText(c.text, 512, out));
    std::vector<std::string> got;
    for (const auto& n : out) got.push_back(n.c_str());
    EXPECT_EQ(got, c.names);
  }
}

// The two texts hold the same 513 names and differ only in the leading star, so the limit is
// checked for both forms. A refused load must leave the one name already there.
TEST_F(LastOpensTest, TooManyStoredNamesLeaveTheListAsItWas) {
  std::string old, current = "*";
  for (int i = 0; i < 513; ++i) {
    old += "n" + std::to_string(i) + "*";
    current += "n" + std::to_string(i) + "*";
  }
  FPACK package;
  ASSERT_TRUE(package.Open(path.c_str()));
  LastOpenControl c;
  c.Add("mine");
  for (const std::string& text : {old, current}) {
    ASSERT_TRUE(package.UpdateVarByTextValue("k", text.c_str()));
    EXPECT_FALSE(c.LoadFrom(package, "k"));
    ASSERT_EQ(Entries(c).size(), 1u);
  }
  // Saving never writes more than a load takes.
  for (int i = 0; i < 600; ++i) c.Add(("f" + std::to_string(i)).c_str());
  // The list now holds 601 names and maxCount would allow them all, so it is the fixed limit that
  // cuts the text.
  c.maxCount = 10000;
  ASSERT_TRUE(c.SaveTo(package, "k", 0));
  ASSERT_TRUE(c.LoadFrom(package, "k"));
  EXPECT_EQ(Entries(c).size(), size_t(LastOpenControl::kMaxStoredNames));
}

TEST_F(LastOpensTest, ContainerKeepsItsListUnderItsName) {
  SimpleSaveConfig config;
  config.path = path.c_str();
  NAMEDOBJECTSCONTAINER box;
  box.name = "Projects";
  box.lastOpens.Add("one.prj");
  box.lastOpens.Add("two.prj");
  box.lastOpens.Add("two.prj");
  ASSERT_TRUE(box.SaveCfgTo(config));
  {
    FPACK package;
    ASSERT_TRUE(package.Open(path.c_str()));
    // The key is the container's name followed by .lastOpens. two.prj was added twice and
    // therefore comes first.
    EXPECT_EQ(AnsiString(package.GetStringValue("Projects.lastOpens").c_str()), "*two.prj*one.prj*");
    EXPECT_EQ(package.GetObjectRecByName("Projects.lastOpens")->attribute, 0);
  }
  NAMEDOBJECTSCONTAINER back;
  back.name = "Projects";
  ASSERT_TRUE(back.LoadCfgFrom(config));
  EXPECT_EQ(Entries(back.lastOpens).size(), 2u);

  // Saving and loading each show one box. Had the empty name been used, the key .lastOpens would
  // now exist in the package.
  NAMEDOBJECTSCONTAINER nameless;  // tells why, and stores nothing
  nameless.lastOpens.Add("x");
  EXPECT_FALSE(nameless.SaveCfgTo(config));
  EXPECT_FALSE(nameless.LoadCfgFrom(config));
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Не задано имя для NAMEDOBJECTSCONTAINER");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");
  FPACK package;
  ASSERT_TRUE(package.Open(path.c_str()));
  EXPECT_FALSE(package.GetObjectRecByName(".lastOpens"));
  EXPECT_EQ(Entries(nameless.lastOpens).size(), 1u);

  // Loading replaces the two names held so far even though the file is missing, and must not
  // create that file.
  SimpleSaveConfig missing;
  missing.path = (dir / "none.pak").string().c_str();
  EXPECT_TRUE(back.LoadCfgFrom(missing));  // an empty list, and no file
  EXPECT_TRUE(Entries(back.lastOpens).empty());
  EXPECT_FALSE(fs::exists(dir / "none.pak"));
}

TEST_F(LastOpensTest, MruKeepsItsListInItsOwnFile) {
  const std::string file = (dir / "deeper" / "still" / "mru.pak").string();
  VCLMRU mru;
  mru.key = "RecentLogs";
  mru.attribute = 9;
  // Loading must not make the folders; only saving does, both levels at once.
  EXPECT_TRUE(mru.LoadLastOpens(file.c_str()));  // a missing file: empty, nothing made
  EXPECT_FALSE(fs::exists(dir / "deeper"));
  mru.lastOpens.Add("/var/log/access*.log");
  ASSERT_TRUE(mru.SaveLastOpens(file.c_str()));  // folders made
  {
    FPACK package;
    ASSERT_TRUE(package.Open(file.c_str()));
    EXPECT_EQ(package.GetObjectRecByName("RecentLogs")->attribute, 9);
  }
  VCLMRU back;
  back.key = "RecentLogs";
  ASSERT_TRUE(back.LoadLastOpens(file.c_str()));
  ASSERT_EQ(Entries(back.lastOpens).size(), 1u);
  EXPECT_EQ(Entries(back.lastOpens)[0].first, "/var/log/access*.log");

  // Without a key the save is refused before any file is made.
  VCLMRU keyless;
  keyless.lastOpens.Add("x");
  EXPECT_FALSE(keyless.SaveLastOpens((dir / "other.pak").string().c_str()));
  EXPECT_FALSE(fs::exists(dir / "other.pak"));
}

}  // namespace
