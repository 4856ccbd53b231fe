/*
 * Checks the folder helpers against real folders: existence, creation of nested folders, the
 * temporary and documents folders, and emptying a folder by mask. EnvScope sets HOME and TMPDIR
 * for a case, so the results do not depend on who runs the tests. The DirectoryClean cases need
 * HOME set first, because it refuses the home folder and any folder that holds it. Its result is
 * -1 for a refusal and otherwise the number of entries it tried to remove and could not.
 */
#include "QolnLib/services/DirUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Unprivileged.h"

using testsupport::EnvScope;

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself and not at what a link leads to, so a dangling link counts as there.
bool Exists(const std::string& p) { return fs::exists(fs::symlink_status(p)); }

class DirUtilsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_FALSE(tmp.path().empty()); }
  void MakeDir(const std::string& rel) const { fs::create_directories(tmp / rel); }
  TempFolder tmp;
};

}  // namespace

TEST_F(DirUtilsTest, ExistenceTests) {
  MakeDir("d");
  tmp.Write("f.txt", "x");
  tmp.Write(".hidden", "x");
  EXPECT_TRUE(QOLNS::DirExists(zvar((tmp / "d").c_str())));
  EXPECT_FALSE(QOLNS::DirExists(zvar((tmp / "f.txt").c_str())));
  EXPECT_FALSE(QOLNS::DirExists(zvar("")));
  EXPECT_TRUE(DirExistsW(WideString((tmp / "d").c_str())));
  EXPECT_FALSE(DirExistsW(WideString()));
  EXPECT_FALSE(DirExistsW(WideString((tmp / "missing").c_str())));

  EXPECT_TRUE(FileExistsW(WideString((tmp / "f.txt").c_str())));
  EXPECT_FALSE(FileExistsW(WideString((tmp / "d").c_str())));
  EXPECT_FALSE(FileExistsW(WideString((tmp / "missing").c_str())));
  EXPECT_FALSE(FileExistsW(WideString((tmp / ".hidden").c_str())));  // the search skips hidden entries
  EXPECT_FALSE(FileExistsW(WideString()));
}

TEST(DirUtils, ExcludeTrailingBackslashW) {
  EXPECT_EQ(ExcludeTrailingBackslashW(WideString("a\\b\\")), WideString("a\\b"));
  EXPECT_EQ(ExcludeTrailingBackslashW(WideString("a/b/")), WideString("a/b"));
  EXPECT_EQ(ExcludeTrailingBackslashW(WideString("a/b//")), WideString("a/b/"));  // one only
  EXPECT_EQ(ExcludeTrailingBackslashW(WideString("a/b")), WideString("a/b"));
  // The root is nothing but a separator, and cutting it would leave an empty path.
  EXPECT_EQ(ExcludeTrailingBackslashW(WideString("/")), WideString("/"));
  EXPECT_EQ(ExcludeTrailingBackslashW(WideString()), WideString());
}

TEST_F(DirUtilsTest, ForceDirsCreatesParentsAndWantsAFolder) {
  // The closing slash must not be taken as one more folder with an empty name.
  EXPECT_TRUE(ForceDirs(zvar((tmp / "a/b/c/").c_str())));
  EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
  EXPECT_TRUE(ForceDirs(zvar((tmp / "a/b").c_str())));  // already there
  EXPECT_TRUE(ForceDirs(zvar("/")));
  // Backslashes separate folders here, so this makes three nested folders and not one with
  // backslashes in its name.
  EXPECT_TRUE(ForceDirsW(WideString((tmp / "w\\x\\y").c_str())));
  EXPECT_TRUE(fs::is_directory(tmp / "w/x/y"));

  tmp.Write("file", "x");
  // Success means that a folder is there at the end, so a file in the way fails both as the last
  // part and as a parent.
  EXPECT_FALSE(ForceDirs(zvar((tmp / "file").c_str())));  // a file is no folder
  EXPECT_FALSE(ForceDirsW(WideString((tmp / "file").c_str())));
  EXPECT_FALSE(ForceDirs(zvar((tmp / "file/below").c_str())));

  EXPECT_FALSE(ForceDirs(zvar("")));
  EXPECT_FALSE(ForceDirsW(WideString()));
  // Drive and share paths name no place on this system, so they are refused and not taken as
  // relative paths.
  EXPECT_FALSE(ForceDirs(zvar("C:\\reports")));
  EXPECT_FALSE(ForceDirs(zvar("\\\\server\\share\\new")));
}

TEST_F(DirUtilsTest, GetTempDir) {
  {
    EnvScope env("TMPDIR", tmp.path() + "/");
    // The closing slash of the variable is taken off, so callers add their own separator.
    EXPECT_EQ(GetTempDir(), AnsiString(tmp.path()));
  }
  {
    EnvScope env("TMPDIR", nullptr);
    EXPECT_EQ(GetTempDir(), "/tmp");
  }
  EnvScope env("TMPDIR", "");
  EXPECT_EQ(GetTempDir(), "/tmp");
}

// The folder is looked for anew on each call, and the case adds better candidates step by step:
// the home folder, then Documents in it, then the entry of the user-dirs file.
TEST_F(DirUtilsTest, DocumentsFolderFallbacks) {
  const std::string home = tmp / "home";
  MakeDir("home");
  EnvScope h("HOME", home);
  // The settings of the user running the tests must not decide the result.
  EnvScope xdgConfig("XDG_CONFIG_HOME", nullptr);
  EnvScope xdgDocs("XDG_DOCUMENTS_DIR", nullptr);
  // Starts with a text so that a failing call can be seen to empty it.
  WideString path("stale");

  // No documents folder: the home folder.
  EXPECT_TRUE(GetSpecialFolderLocation(CSIDL_PERSONAL, path));
  EXPECT_EQ(path, WideString(home.c_str()));

  MakeDir("home/Documents");
  EXPECT_TRUE(GetSpecialFolderLocation(CSIDL_PERSONAL, path));
  EXPECT_EQ(path, WideString((home + "/Documents").c_str()));

  // The XDG user-dirs entry wins, when its folder exists.
  MakeDir("home/.config");
  tmp.Write("home/.config/user-dirs.dirs",
            "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_TRUE(GetSpecialFolderLocation(CSIDL_PERSONAL, path));
  // The entry names Dokumente, which is not there yet, so Documents still wins.
  EXPECT_EQ(path, WideString((home + "/Documents").c_str()));
  MakeDir("home/Dokumente");
  EXPECT_TRUE(GetSpecialFolderLocation(CSIDL_PERSONAL, path));
  EXPECT_EQ(path, WideString((home + "/Dokumente").c_str()));

  EXPECT_TRUE(GetSpecialFolderLocation(CSIDL_PROFILE, path));
  EXPECT_EQ(path, WideString(home.c_str()));

  // An id the function does not serve gives false and clears the path left by the call before.
  EXPECT_FALSE(GetSpecialFolderLocation(0x1a, path));
  EXPECT_TRUE(path.IsEmpty());
}

TEST_F(DirUtilsTest, NoDocumentsFolderWithoutAHome) {
  // This folder is never created, so even the last fallback, the home folder itself, fails.
  EnvScope h("HOME", tmp / "nobody-home");
  EnvScope xdgDocs("XDG_DOCUMENTS_DIR", nullptr);
  WideString path("stale");
  EXPECT_FALSE(GetSpecialFolderLocation(CSIDL_PERSONAL, path));
  EXPECT_TRUE(path.IsEmpty());
}

// ---- DirectoryClean ----

TEST_F(DirUtilsTest, CleanRefusesEmptyRootAndHome) {
  // A mask no entry has: should a refusal ever fail, nothing is deleted, and
  // the result (0, not -1) still shows it.
  const AnsiString noSuch = "orvanta-no-such-entry-*.none";
  MakeDir("home/me/work");
  tmp.Write("home/me/keep.txt", "x");
  // Puts the home folder inside the temporary one, so a refusal can be tried with the real "*.*"
  // mask and no real home is at stake.
  EnvScope h("HOME", tmp / "home/me");

  EXPECT_EQ(DirectoryClean("", "*.*", true), -1);
  EXPECT_EQ(DirectoryClean("/", noSuch, true), -1);
  EXPECT_EQ(DirectoryClean("//", noSuch, true), -1);
  // Leads to the root only once the path is resolved, so a comparison of plain texts would let it
  // through.
  EXPECT_EQ(DirectoryClean("/tmp/..", noSuch, true), -1);
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "home/me"), "*.*", true), -1);
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "home/me/"), "*.*", true), -1);
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "home/me/work/.."), "*.*", true), -1);
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "home"), "*.*", true), -1);  // it holds the home folder
  EXPECT_EQ(DirectoryClean(AnsiString(tmp.path()), "*.*", true), -1);
  // A link to the home folder is refused like the folder itself.
  fs::create_directory_symlink(tmp / "home/me", tmp / "homelink");
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "homelink"), "*.*", true), -1);
  EXPECT_EQ(DirectoryClean("C:\\reports", "*.*", true), -1);
  EXPECT_TRUE(Exists(tmp / "home/me/keep.txt"));

  // Below the home folder cleaning is allowed.
  tmp.Write("home/me/work/a.htm", "x");
  // The name "work" is cleaned with its contents because the last argument asks for the folder to
  // go too.
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "home/me/work"), "*.*", true), 0);
  EXPECT_FALSE(Exists(tmp / "home/me/work"));
}

TEST_F(DirUtilsTest, CleanByNarrowMask) {
  // HOME has to lie outside the folder to be cleaned, or the call would be refused. It need not
  // exist.
  EnvScope h("HOME", tmp / "elsewhere");
  MakeDir("r/x.htm");
  MakeDir("r/y");
  MakeDir("r/z.htm");
  tmp.Write("r/a.htm", "");
  tmp.Write("r/A.HTM", "");
  tmp.Write("r/b.txt", "");
  tmp.Write("r/x.htm/c.htm", "");
  tmp.Write("r/x.htm/d.txt", "");
  tmp.Write("r/y/e.htm", "");
  tmp.Write("r/z.htm/f.htm", "");
  // A subfolder is entered only when its own name matches, and removed only when it ends up empty.
  // So x.htm loses c.htm but stays for d.txt, y is left alone, and z.htm goes. With false, r
  // itself stays in any case.
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "r"), "*.htm", false), 0);
  EXPECT_FALSE(Exists(tmp / "r/a.htm"));
  EXPECT_FALSE(Exists(tmp / "r/A.HTM"));  // masks are case-blind
  EXPECT_TRUE(Exists(tmp / "r/b.txt"));
  EXPECT_FALSE(Exists(tmp / "r/x.htm/c.htm"));
  EXPECT_TRUE(Exists(tmp / "r/x.htm/d.txt"));  // kept, and so is its folder
  EXPECT_TRUE(Exists(tmp / "r/y/e.htm"));      // y does not match: not entered
  EXPECT_FALSE(Exists(tmp / "r/z.htm"));       // emptied, then removed
  EXPECT_TRUE(Exists(tmp / "r"));

  // Nothing left that matches: the folder stays even when asked to go.
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "r/y/"), "*.txt", true), 0);
  EXPECT_TRUE(Exists(tmp / "r/y/e.htm"));
}

// Files asked to be spared stay, named by any path to them, and so do the
// folders that hold them; everything else goes as before. A spared name
// that is not there, or a folder, spares nothing.
TEST_F(DirUtilsTest, CleanSparesTheFilesItIsAskedTo) {
  EnvScope h("HOME", tmp / "elsewhere");
  MakeDir("r/sub/deeper");
  MakeDir("r/gone");
  tmp.Write("r/page.html", "");
  tmp.Write("r/filtered.log", "kept");
  tmp.Write("r/sub/deeper/kept.log", "kept too");
  tmp.Write("r/sub/other.html", "");
  tmp.Write("r/gone/x.html", "");
  // The second path reaches kept.log by way of "..", so the names must be resolved before they are
  // compared, or the file would be deleted.
  const std::vector<AnsiString> spared = {AnsiString(tmp / "r/filtered.log"),
                                          AnsiString(tmp / "r/sub/../sub/deeper/kept.log"),
                                          AnsiString(tmp / "r/missing.log"), AnsiString(tmp / "r/gone")};
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "r"), "*.*", false, spared), 0);
  EXPECT_EQ(tmp.Read("r/filtered.log"), "kept");
  EXPECT_EQ(tmp.Read("r/sub/deeper/kept.log"), "kept too");
  EXPECT_FALSE(Exists(tmp / "r/page.html"));
  EXPECT_FALSE(Exists(tmp / "r/sub/other.html"));
  EXPECT_FALSE(Exists(tmp / "r/gone"));
}

TEST_F(DirUtilsTest, CleanWholeTreeNeverFollowsLinks) {
  EnvScope h("HOME", tmp / "elsewhere");
  MakeDir("outside/inner");
  tmp.Write("outside/precious.txt", "x");
  tmp.Write("outside/inner/precious2.txt", "x");
  MakeDir("rep/sub/deeper");
  tmp.Write("rep/index.htm", "");
  tmp.Write("rep/.hidden", "");
  tmp.Write("rep/sub/deeper/x", "");
  // Links to a folder at two depths, to a file and to nothing: each has to go as an entry of its
  // own, with whatever it points to left untouched.
  fs::create_directory_symlink(tmp / "outside", tmp / "rep/linkdir");
  fs::create_directory_symlink(tmp / "outside", tmp / "rep/sub/linkdir2");
  fs::create_symlink(tmp / "outside/precious.txt", tmp / "rep/linkfile");
  fs::create_symlink(tmp / "nowhere", tmp / "rep/dangling");

  // "*.*" takes names without a dot as well, such as sub and x, and hidden ones.
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "rep"), "*.*", true), 0);
  EXPECT_FALSE(Exists(tmp / "rep"));
  EXPECT_TRUE(Exists(tmp / "outside/precious.txt"));
  EXPECT_TRUE(Exists(tmp / "outside/inner/precious2.txt"));

  // An empty folder: "*.*" finds its own entries, so it goes.
  MakeDir("empty");
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "empty"), "*.*", true), 0);
  EXPECT_FALSE(Exists(tmp / "empty"));
  // A folder that is not there: nothing to do.
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "missing"), "*.*", true), 0);
}

TEST_F(DirUtilsTest, CleanReportsWhatCouldNotGo) {
  EnvScope h("HOME", tmp / "elsewhere");
  // A linked folder given by name: its contents go, but the link itself
  // cannot be removed as a folder, and that is reported.
  MakeDir("target");
  tmp.Write("target/a", "");
  fs::create_directory_symlink(tmp / "target", tmp / "named");
  EXPECT_EQ(DirectoryClean(AnsiString(tmp / "named"), "*.*", true), 1);
  EXPECT_FALSE(Exists(tmp / "target/a"));

  MakeDir("ro/locked");
  tmp.Write("ro/locked/a.htm", "");
  tmp.Write("ro/locked/b.htm", "");
  tmp.Write("ro/free.htm", "");
  // Mode 0555 lets the folder be listed but nothing in it be deleted. The result of 2 stands for
  // a.htm and b.htm; the folders locked and ro, which stay because of them, are not counted.
  chmod((tmp / "ro/locked").c_str(), 0555);
  testsupport::HandToUnprivileged(tmp.path());
  // The mode binds an ordinary user only.
  testsupport::RunUnprivileged([&] { EXPECT_EQ(DirectoryClean(AnsiString(tmp / "ro"), "*.*", true), 2); });
  chmod((tmp / "ro/locked").c_str(), 0755);
  EXPECT_FALSE(Exists(tmp / "ro/free.htm"));
  EXPECT_TRUE(Exists(tmp / "ro/locked/a.htm"));
}
