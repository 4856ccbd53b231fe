// File and folder helpers on temporary trees: names by exact attributes, trees
// removed without following links, free folder names from checked formats,
// file-name tests, folders created with consent, and pictures for image lists.
#include "QolnLib/controls/VclutilFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "platform/image/PixelBuffer.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Pictures.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Copies the entries into standard strings so that a whole list can be compared, order included,
// in one check.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i].str());
  return lines;
}

class FilesTest : public ::testing::Test {
protected:
  AnsiString At(const std::string& name) const { return AnsiString(tmp / name); }
  TempFolder tmp;
  ScriptedUiService ui;
  // The guard holds on to `ui`, so it must be declared after it: it is then destroyed first, while
  // the service still exists.
  UiServiceGuard guard{ui};
};

TEST_F(FilesTest, FillStringsByFileNamesTakesFilesByExactAttributes) {
  for (const char* name : {"b.log", "a.txt", "locked.txt", ".hidden.txt"}) tmp.Write(name, "x");
  ASSERT_EQ(chmod((tmp / "locked.txt").c_str(), 0444), 0);
  fs::create_directory(tmp / "folder.txt");
  TStringList list;
  list.Add("old");
  // The earlier entry "old" is gone afterwards. Attributes 0 take the read-only file but neither
  // the hidden file nor the folder.
  FillStringsByFileNames(At("*.*"), &list, true, true, 0);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a.txt", "b.log", "locked.txt"}));
  // With the third argument false the names come without their extension.
  FillStringsByFileNames(At("*.txt"), &list, false, true, 0x20);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "locked"}));
  FillStringsByFileNames(At("*.*"), &list, true, false, 0x10);
  EXPECT_EQ(Lines(list), std::vector<std::string>{"folder.txt"});
  EXPECT_TRUE(ui.Boxes().empty());

  // Finding nothing empties the list and shows one message box; the three calls above found
  // something and showed none.
  FillStringsByFileNames(At("*.none"), &list, true, true, 0);
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Не найдено ни одного файла...");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");
}

TEST_F(FilesTest, RemoveDirectoriesNeverFollowsALink) {
  TempFolder outside;
  outside.Write("precious.txt", "keep");
  fs::create_directories(tmp / "tree/sub/deeper");
  tmp.Write("tree/a.txt", "x");
  tmp.Write("tree/sub/b.txt", "x");
  tmp.Write("tree/sub/deeper/c.txt", "x");
  // Both links lead to `outside`, so a removal that went through either of them would destroy
  // precious.txt.
  fs::create_directory_symlink(outside.path(), tmp / "tree/sub/link");
  fs::create_directory_symlink(outside.path(), tmp / "top-link");

  EXPECT_TRUE(RemoveDirectories(At("tree"), "*.*"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "tree")));
  EXPECT_EQ(outside.Read("precious.txt"), "keep");

  // A link handed in is removed as itself.
  EXPECT_TRUE(RemoveDirectories(At("top-link/"), "*.*"));
  // symlink_status looks at the entry itself, so a link left behind would be noticed even if its
  // target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "top-link")));
  EXPECT_EQ(outside.Read("precious.txt"), "keep");

  EXPECT_FALSE(RemoveDirectories(At("missing"), "*.*"));
  // Files the mask does not take stay, and so does their folder.
  fs::create_directories(tmp / "logs");
  tmp.Write("logs/x.log", "x");
  tmp.Write("logs/keep.txt", "x");
  // The result is false because the folder remains, yet the matching file is already deleted: a
  // partial removal is not undone.
  EXPECT_FALSE(RemoveDirectories(At("logs"), "*.log"));
  EXPECT_FALSE(fs::exists(tmp / "logs/x.log"));
  EXPECT_TRUE(fs::exists(tmp / "logs/keep.txt"));
}

TEST_F(FilesTest, GetUniqueDirNameInDirWantsOneIntegerConversion) {
  fs::create_directories(tmp / "1");
  fs::create_directories(tmp / "2");
  tmp.Write("Copy 1", "a file is no folder");
  struct Case {
    const char* format;
    const char* name;
  } cases[] = {
      {"%d", "3"},     {"Copy %d", "Copy 1"}, {"v%03d%%", "v001%"},
      {"plain", ""},   {"%s", ""},            {"%d-%d", ""},  {"%n", ""}, {"", ""},
  };
  // Numbers are tried from 1 upwards: folders 1 and 2 exist, so "%d" gives 3, while the file "Copy
  // 1" does not block that name. A literal "%%" is allowed beside the one integer conversion.
  // Formats such as "%s" or "%n" give an empty name, since formatting an integer with them would
  // be undefined.
  for (const Case& c : cases) EXPECT_EQ(GetUniqueDirNameInDir(At("/") , c.format), c.name) << c.format;
  EXPECT_EQ(GetUniqueDirNameInDir(AnsiString(tmp.path() + "//"), "%d"), "3");  // trailing delimiters go
}

TEST(Files, IsValidFileNameTestsTheNameAlone) {
  // The part after the last delimiter decides: the quote in "/var/it's/" and the colon in
  // "C:\\dir\\" do no harm, but the same characters in the name itself do. An empty name is
  // accepted.
  const std::pair<const char*, bool> cases[] = {
      {"report.txt", true},  {"/var/it's/ok.txt", true}, {"C:\\dir\\x.txt", true}, {"a'b.txt", false},
      {"say\"hi\".txt", false}, {"/tmp/a:b", false},     {"dir/", true},           {"", true}};
  for (const auto& [path, valid] : cases) EXPECT_EQ(IsValidFileName(path), valid) << path;
  // The length 8 is given because a plain C string would end at the zero byte, leaving "/tmp/a".
  EXPECT_FALSE(IsValidFileName(AnsiString(std::string("/tmp/a\0b", 8))));
}

TEST_F(FilesTest, AskCreateFolderCreatesOnlyWithConsent) {
  EXPECT_TRUE(AskCreateFolder(At("file.txt")));  // the folder exists: nothing asked
  EXPECT_TRUE(ui.Boxes().empty());

  // Answers are queued before the call, since the question is asked and answered inside it.
  ui.Answer(IDNO);
  EXPECT_FALSE(AskCreateFolder(At("new/file.txt")));
  EXPECT_FALSE(fs::exists(tmp / "new"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, AnsiString("Папка '") + At("new") + "' не существует, создать ?");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");

  ui.Answer(IDYES);
  // Missing parents are created too: neither "new" nor "new/deeper" exists at this point.
  EXPECT_TRUE(AskCreateFolder(At("new/deeper/file.txt")));
  EXPECT_TRUE(fs::is_directory(tmp / "new/deeper"));

  // A file stands where a folder is needed, so creation fails even after a yes.
  tmp.Write("blocker", "x");
  ui.Answer(IDYES);
  EXPECT_FALSE(AskCreateFolder(At("blocker/below/file.txt")));
  // The boxes add up over the test: one question for the no, one for the first yes, then a
  // question and the error message.
  ASSERT_EQ(ui.Boxes().size(), 4u);
  EXPECT_EQ(ui.Boxes()[3].Text, AnsiString("невозможно создать папку: ") + At("blocker/below"));
}

TEST_F(FilesTest, LoadIconToImageListByExtension) {
  TBitmap bitmap;
  bitmap.SetSize(16, 16);
  bitmap.Canvas()->Brush()->SetColor(clRed);
  bitmap.Canvas()->FillRect(TRect(0, 0, 16, 16));
  bitmap.SaveToFile(At("pic.bmp"));
  TIcon icon;
  icon.Assign(&bitmap);
  icon.SaveToFile(At("only.ico"));
  tmp.Write("broken.bmp", "BM not really");

  TImageList images(nullptr, 16, 16);
  // The cases share one image list and depend on their order: a success returns the next index,
  // and a failure returns -1 without using one up. A name without an extension finds the .bmp or
  // .ico file, while "ONLY.ico" fails on its letter case.
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"pic.bmp", 0}, {"pic", 1}, {"only", 2}, {"ONLY.ico", -1}, {"only.ico", 3},
               {"missing", -1}, {"missing.bmp", -1}, {"broken.bmp", -1}};
  for (const Case& c : cases) EXPECT_EQ(LoadIconToImageList(&images, At(c.name)), c.index) << c.name;
  EXPECT_EQ(images.Count(), 4);
  EXPECT_EQ(LoadIconToImageList(nullptr, At("pic.bmp")), -1);
}

}  // namespace
