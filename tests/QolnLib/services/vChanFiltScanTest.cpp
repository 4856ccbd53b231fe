// The language folder: which files are languages, the active name and its
// safety checks, "active.txt" written back, and the folder listing it uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "QolnLib/services/vChanFilt.h"
#include "platform/rtl/FileSystem.h"
#include "tests/QolnLib/services/vChanFiltTestFolder.h"
#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(FOBJLIST<zvar>& list) {
  std::vector<std::string> out;
  for (zvar* z = list.First(); z; z = list.Next()) out.emplace_back(z->View());
  return out;
}

std::vector<std::string> Names(FOBJLIST<vFileRec>& list) {
  std::vector<std::string> out;
  for (vFileRec* r = list.First(); r; r = list.Next()) out.push_back(r->name.str());
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(vChanFiltScan, ListsTextFilesAsLanguagesAndReadsTheActiveName) {
  LanguageFolder folder;
  folder.Write("Interactive.txt", "");       // "active" inside a longer name is a language
  folder.Write("russian_Untranslated.txt", "x%=");
  folder.Write("readme.md", "not a language");
  folder.Write("notes.TXT", "");
  folder.Write(".hidden.txt", "");
  fs::create_directory(folder.file("old.txt"));  // a folder is no language

  vChanFilt table;
  folder.Attach(table);
  table.ScanAvailRends();
  EXPECT_EQ(Names(table.AvailRends), (Strings{"Interactive", "deutsch", "english", "russian"}));
  EXPECT_EQ(table.ActiveRendName.View(), "deutsch");
  // The base language and the tags come with LoadRend, not with the scan.
  EXPECT_TRUE(table.BaseRendName.IsEmpty());
  EXPECT_TRUE(table.RendOpenTag.IsEmpty());
}

TEST(vChanFiltScan, ActiveFileIsFoundInAnyCaseAndItsNameTrimmed) {
  LanguageFolder folder;
  folder.Remove("active.txt");
  folder.Write("Active.TXT", "russian");  // not ".txt": no active file, no language
  folder.Write("ACTIVE.txt", "Russian\r\n");
  vChanFilt table;
  folder.Attach(table);
  table.ScanAvailRends();
  // Matched case-blind, taken in the spelling of the file that exists.
  EXPECT_EQ(table.ActiveRendName.View(), "russian");
  EXPECT_EQ(Names(table.AvailRends), (Strings{"deutsch", "english", "russian"}));
}

TEST(vChanFiltScan, NoActiveFileMeansEnglish) {
  LanguageFolder folder;
  folder.Remove("active.txt");
  vChanFilt table;
  folder.Attach(table);
  table.ScanAvailRends();
  EXPECT_EQ(table.ActiveRendName.View(), "English");
  EXPECT_EQ(table.BaseRendName, "English");
  EXPECT_EQ(table.RendOpenTag.View(), "<en>");
  EXPECT_EQ(table.RendCloseTag.View(), "</en>");
  EXPECT_EQ(table.AvailRends.count, 3);
}

TEST(vChanFiltScan, MissingOrUnsetFolderGivesNoLanguagesAndEnglish) {
  LanguageFolder folder(false);
  for (const std::string& where : {folder.path() + "/missing", std::string()}) {
    vChanFilt table;
    table.RendFolder = AnsiString(where);
    table.ScanAvailRends();
    EXPECT_EQ(table.AvailRends.count, 0);
    EXPECT_EQ(table.ActiveRendName.View(), "English");
  }
}

// The active name is joined to the folder to delete and rewrite files: only a
// language of the folder (or English) is taken.
TEST(vChanFiltScan, UnsafeOrUnknownActiveNamesAreRefused) {
  for (const char* stored : {"../../evil", "..\\..\\evil", "/tmp/evil", "deutsch/../../evil", "sub/deutsch", "..",
                             "klingon", "", "   "}) {
    LanguageFolder folder;
    folder.Write("active.txt", stored);
    vChanFilt table;
    folder.Attach(table);
    table.ScanAvailRends();
    EXPECT_EQ(table.ActiveRendName.View(), "English") << stored;

    // Nothing the session does afterwards leaves the folder.
    table.LoadRend(table.ActiveRendName.AsAnsiString());
    table.Render(AnsiString("Some text"));
    table.StoreActiveRendName();
    table.CloseUnrendered();
    for (const auto& entry : fs::directory_iterator(folder.parent()))
      EXPECT_EQ(entry.path().filename(), "Languages") << stored;
  }
}

TEST(vChanFiltScan, PathNamesAreCheckedWhereverAPathIsBuilt) {
  LanguageFolder folder;
  vChanFilt table;
  folder.Attach(table);
  table.LoadRend("../escape");
  EXPECT_EQ(table.RendOpenTag.View(), "<..>");
  table.Render(AnsiString("collected"));
  table.LoadRend("deutsch");  // writes the untranslated texts of "../escape"
  EXPECT_FALSE(fs::exists(folder.parent() + "/escape_untranslated.txt"));

  for (const char* name : {"../x", "a/b", "a\\b", "..", "x..y", ""})
    EXPECT_FALSE(vChanFilt::IsSafeRendName(name)) << name;
  for (const char* name : {"deutsch", "Русский", "pt-BR", "a.b"})
    EXPECT_TRUE(vChanFilt::IsSafeRendName(name)) << name;
}

TEST(vChanFiltScan, ActiveNameIsStoredAndReadBack) {
  LanguageFolder folder;
  {
    vChanFilt table;
    folder.Attach(table);
    table.LoadRend("russian");
    table.StoreActiveRendName();
  }
  EXPECT_EQ(folder.Read("active.txt"), "russian");  // no terminator, no line break
  vChanFilt next;
  folder.Attach(next);
  next.ScanAvailRends();
  EXPECT_EQ(next.ActiveRendName.View(), "russian");
}

// Every start stores the active name again: an unchanged name leaves the
// file as it is, a changed one replaces it whole.
TEST(vChanFiltScan, StoringTheSameNameLeavesTheFileAlone) {
  LanguageFolder folder;
  folder.Write("active.txt", "russian");
  const auto inode = [&folder] {
    struct stat st {};
    stat(folder.file("active.txt").c_str(), &st);
    return st.st_ino;
  };
  const auto before = inode();
  vChanFilt table;
  folder.Attach(table);
  table.ScanAvailRends();
  table.StoreActiveRendName();
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(folder.Read("active.txt"), "russian");

  table.LoadRend("deutsch");
  table.StoreActiveRendName();
  EXPECT_EQ(folder.Read("active.txt"), "deutsch");
  vChanFilt next;
  folder.Attach(next);
  next.ScanAvailRends();
  EXPECT_EQ(next.ActiveRendName.View(), "deutsch");
  // Nothing but the languages' own files is left in the folder.
  for (const auto& entry : fs::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().extension(), ".txt") << entry.path();
}

TEST(vChanFiltScan, DefaultFolderIsLanguagesBesideTheProgram) {
  LanguageFolder folder(false);
  EnvScope root("ORVANTA_ROOT", folder.parent());
  EXPECT_EQ(vChanFilt::DefaultRendFolder(), AnsiString(folder.path()));
}

TEST(vChanFiltScan, GlobalPointerIsClearedWithTheObject) {
  auto* table = new vChanFilt;
  globalChanFilt = table;
  delete table;
  EXPECT_EQ(globalChanFilt, nullptr);
}

TEST(FillArrayByDirContent, FoldersFirstThenMatchingFiles) {
  LanguageFolder folder(false);
  for (const char* f : {"b.log", "a.txt", "c.dat", "#skip.log", "@skip.txt"}) folder.Write(f, "12345");
  for (const char* d : {"zeta", "alpha", "#dir"}) fs::create_directory(folder.file(d));

  FOBJLIST<vFileRec> list;
  list.Add(new vFileRec);
  list.last->item->SetName(zvar("kept"));
  FillArrayByDirContent(AnsiString(folder.path()), "*.log,*.txt", list, true, true);
  EXPECT_EQ(Names(list), (Strings{"alpha", "zeta", "kept", "a.txt", "b.log"}));

  FillArrayByDirContent(AnsiString(folder.path()), "*.log", list, false, false);
  EXPECT_EQ(Names(list), (Strings{"#dir", "alpha", "zeta", "#skip.log", "b.log"}));
  vFileRec* rec = list.GetItem(4);
  EXPECT_EQ(rec->size, 5u);
  EXPECT_EQ(rec->attributes & faArchive, faArchive);
  EXPECT_NE(rec->DosStamp(), 0);
  EXPECT_GT(double(rec->modificationTime), 0.0);
  EXPECT_GT(double(rec->localWriteTime), 0.0);
  EXPECT_EQ(list.GetItem(0)->attributes & faDirectory, faDirectory);

  // An empty mask matches no file name; a missing folder lists nothing.
  FillArrayByDirContent(AnsiString(folder.path()), ",", list, false, false);
  EXPECT_EQ(Names(list), (Strings{"#dir", "alpha", "zeta"}));
  FillArrayByDirContent(AnsiString(folder.path() + "/missing"), "*.*", list, false, false);
  EXPECT_EQ(list.count, 0);
}
