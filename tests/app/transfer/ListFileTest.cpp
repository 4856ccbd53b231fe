/*
 * Saves and loads lists of sources and targets, as a block inside a project text or as a list file
 * of their own, then runs their file listing, fetching and delivery. AddDisk fills a list with
 * real disk items; ScriptedItem stands in where a transfer has to fail or throw on demand. The
 * tests of refused loads put an item in the list first, because a refusal must leave it there.
 * Files live in a temporary folder, and CaughtShellLink collects the lines meant for the user.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "QolnLib/services/PathMacros.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vMailProp.h"
#include "app/transfer/vRepTargeter.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace {

// The mask drops the file type bits and keeps the permissions, so the result can be compared with
// 0600 directly.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The static cast relies on the factory making a vDiskProp for exactly "Disk". The item is handed
// to the list, and the tests never delete it themselves; use the returned pointer only while the
// item is in the list.
vDiskProp* AddDisk(vCustomPropCollection& list, const AnsiString& name, const AnsiString& path, bool subDirs = false) {
  auto* disk = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &list));
  disk->name = name;
  disk->pathOrMasks = path;
  disk->includeSubDirs = subDirs;
  list.items.Add(disk);
  return disk;
}

// An item whose transfers answer as told and count their calls.
class ScriptedItem : public vOneLogSource {
public:
  // Throwing takes precedence over the answer: an item made with (true, true) counts the call and
  // throws, and never returns true.
  explicit ScriptedItem(bool ok, bool throws = false) : ok_(ok), throws_(throws) {}
  AnsiString GetTypeName() override { return "Disk"; }
  bool FetchLogs() override { return Answer(); }
  bool DeliverReport() override {
    // Records how many files the owner had listed when delivery began. The owner must therefore be
    // set to a list that names files before this runs; FetchLogs does not look at it.
    seenFiles = dynamic_cast<vSourceFilesLister*>(owner)->GetFileCount();
    return Answer();
  }
  int calls = 0;
  // -1 means that delivery was never asked for, as distinct from 0, delivery with no files listed.
  int seenFiles = -1;

private:
  bool Answer() {
    // Counted before the throw, so a call that throws still shows as tried.
    ++calls;
    // Throws a plain C string, so the code running the list must catch that type and not only
    // std::exception.
    if (throws_) throw "connection refused";
    return ok_;
  }
  bool ok_, throws_;
};

}  // namespace

TEST(SourceList, ProjectTextHasItsFormAndReadsBackWithTheLogFolder) {
  vLogSourcer list;
  EXPECT_EQ(list.name, "logSrc");
  EXPECT_EQ(list.typeTag, "LS");
  EXPECT_EQ(list.logFolder, "%LOG_FOLDER%");
  AddDisk(list, "access", "/var/log/a.log");
  AddDisk(list, "errors", "/var/log/b.log", true);
  list.logFolder = "/srv/logs";
  const AnsiString text = list.GetAsText();
  // The items come first and the list's own key after them, inside the same block.
  EXPECT_EQ(text, "LS {\n" + list.GetItemsText() + "diskTargetLogPath='/srv/logs';} logSrc;\n");

  vLogSourcer back;
  auto reader = ParseObjects(text);
  // The lookup goes by the object's name, logSrc, not by its type tag LS.
  StructTXTReader* object = reader->FindObjectStruct("logSrc");
  ASSERT_NE(object, nullptr);
  back.LoadItems(object);
  ASSERT_EQ(back.items.count, 2);
  EXPECT_EQ(back.items.GetItem(0)->name, "access");
  EXPECT_EQ(back.items.GetItem(1)->name, "errors");
  // Loaded items must point to the list that read them, not to the one that wrote them.
  EXPECT_EQ(back.items.GetItem(0)->owner, &back);
  EXPECT_TRUE(static_cast<vDiskProp*>(back.items.GetItem(1))->includeSubDirs);
  EXPECT_EQ(back.logFolder, "/srv/logs");

  // A project without the key keeps the current folder.
  auto noKey = ParseObjects("LS{Disk{diskIncludeSubDirs=true;} d;} logSrc;");
  back.logFolder = "/kept";
  // Loading replaces the items instead of adding to them: the list held two and now holds the one
  // from the text.
  back.LoadItems(noKey->FindObjectStruct("logSrc"));
  EXPECT_EQ(back.items.count, 1);
  EXPECT_EQ(back.logFolder, "/kept");
  EXPECT_EQ(back.GetTargetFolder(), "/kept");
}

TEST(ListFile, UnknownKindIsSkippedWithAMessageAndTheRestLoads) {
  TempFolder dir;
  // The unknown block is "Ftp", since kinds are matched by exact case, and it stands between two
  // good ones, so the second disk item loads only if reading goes on after the skip.
  dir.Write("mixed.srcs",
            "Disk {\ndiskIncludeSubDirs=true;\n;} first;\n"
            "Ftp {\nftpRemoteServer='x';\n;} odd;\n"
            "Disk {\ndiskIncludeSubDirs=false;\n;} second;\n");
  CaughtShellLink shell;
  vLogSourcer list;
  list.LoadFromFile(AnsiString(dir / "mixed.srcs"));
  ASSERT_EQ(list.items.count, 2);
  EXPECT_EQ(list.items.GetItem(0)->name, "first");
  EXPECT_EQ(list.items.GetItem(1)->name, "second");
  EXPECT_TRUE(shell.HasPart("Ftp"));
  EXPECT_TRUE(shell.HasPart("odd"));
}

// A list file whose folder, mask or password no writer could have made (cut
// short, a foreign symbol) loads nothing and names the key; the lists keep
// what they held. Line ends inside a value are skipped, never counted.
TEST(ListFile, AValueCutShortOrHoldingAForeignSymbolLoadsNothing) {
  TempFolder dir;
  vLogSourcer written;
  AddDisk(written, "logs", "/var/log/apache2/access.log");
  auto* ftp = static_cast<vFtpProp*>(CreateSourceProperties("FTP", &written));
  ftp->name = "ftp";
  ftp->password = "secret";
  ftp->localFolder = "/var/cache/orvanta/ftp";
  written.items.Add(ftp);
  const std::string good = written.GetItemsText().str();
  struct Case {
    const char* key;
    std::string text;
  };
  // Damages the value of one key in a good text. For ftpDiskFold, open is the position of the key
  // plus 11 for its name and 2 for the equals sign and quote, which is the first character of the
  // value; close is its ending quote. An empty change removes the last seven characters of the
  // value, any other replaces its third character. Both quotes stay, so the block still parses and
  // the fault can only be found in the value itself.
  const auto changed = [&good](const std::string& key, const std::string& change) {
    std::string text = good;
    const size_t open = text.find(key + "='") + key.size() + 2;
    const size_t close = text.find('\'', open);
    if (change.empty()) text.erase(close - 7, 7);  // cut short
    else text.replace(open + 2, 1, change);        // a foreign symbol
    return text;
  };
  const Case cases[] = {
      {"diskFilePathOrMask", changed("diskFilePathOrMask", "")},
      {"ftpDiskFold", changed("ftpDiskFold", "")},
      {"ftpPassword", changed("ftpPassword", "!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    dir.Write("cut.srcs", c.text);
    vLogSourcer sources;
    AddDisk(sources, "kept", "/kept/*.log");
    vLoadRefusal refusal;
    EXPECT_FALSE(sources.LoadFromFile(AnsiString(dir / "cut.srcs"), &refusal));
    EXPECT_EQ(int(refusal.fault), int(vLoadFault::damaged));
    EXPECT_EQ(refusal.detail, AnsiString(c.key));
    ASSERT_EQ(sources.items.count, 1);
    EXPECT_EQ(sources.items.GetItem(0)->name, "kept");
    // A target list has to refuse the same texts. No refusal is passed this time, since that
    // argument is optional.
    vRepTargeter targets;
    AddDisk(targets, "kept", "/kept/report");
    EXPECT_FALSE(targets.LoadFromFile(AnsiString(dir / "cut.srcs")));
    ASSERT_EQ(targets.items.count, 1);
    EXPECT_EQ(targets.items.GetItem(0)->name, "kept");
  }

  std::string lines = good;
  // The key with its equals sign and quote takes 20 characters, so 24 puts the line break after
  // the fourth character of the value.
  lines.insert(lines.find("diskFilePathOrMask='") + 24, "\r\n");
  dir.Write("lines.srcs", lines);
  vLogSourcer sources;
  EXPECT_TRUE(sources.LoadFromFile(AnsiString(dir / "lines.srcs")));
  ASSERT_EQ(sources.items.count, 2);
  EXPECT_EQ(static_cast<vDiskProp*>(sources.items.GetItem(0))->pathOrMasks, "/var/log/apache2/access.log");
  EXPECT_EQ(static_cast<vFtpProp*>(sources.items.GetItem(1))->password, "secret");
}

TEST(ListFile, SavedFileHoldsTheBlocksAloneAndLeavesNoBackup) {
  TempFolder dir;
  const std::string file = dir / "sources.srcs";
  // The file exists beforehand, so the save has to replace its contents entirely and clear away
  // any backup it makes.
  dir.Write("sources.srcs", "old contents that are longer than the new ones will be, by far and away");
  vLogSourcer list;
  AddDisk(list, "a", "/x/a.log");
  AddDisk(list, "b", "/x/b.log");
  ASSERT_TRUE(list.SaveToFile(AnsiString(file)));
  // A list file holds only the item blocks, without the LS wrapper and the log folder key that a
  // project text has.
  EXPECT_EQ(dir.Read("sources.srcs"), list.GetItemsText().str());
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  // Nothing in this list has a password, so the file keeps ordinary permissions.
  EXPECT_NE(ModeOf(file), 0600u);

  vLogSourcer back;
  back.LoadFromFile(AnsiString(file));
  ASSERT_EQ(back.items.count, 2);
  EXPECT_EQ(back.items.GetItem(1)->name, "b");
  EXPECT_EQ(static_cast<vDiskProp*>(back.items.GetItem(1))->pathOrMasks, "/x/b.log");
}

TEST(ListFile, AFileHoldingAPasswordIsPrivateToTheUser) {
  TempFolder dir;
  vRepTargeter list;
  auto* ftp = static_cast<vFtpProp*>(CreateSourceProperties("FTP", &list));
  list.items.Add(ftp);
  // Having an item of a kind that can hold a password is not enough; a password must be set.
  EXPECT_FALSE(list.HoldsPasswords());
  ASSERT_TRUE(list.SaveToFile(AnsiString(dir / "open.trgs")));
  EXPECT_NE(ModeOf(dir / "open.trgs"), 0600u);

  ftp->password = "s3cret";
  auto* mail = static_cast<vMailProp*>(CreateSourceProperties("Mail", &list));
  list.items.Add(mail);
  EXPECT_TRUE(list.HoldsPasswords());
  // Saves over the file that was just written with open permissions, so an existing file must be
  // narrowed as well as a new one. The mail item has no password: one item with a password is
  // enough.
  ASSERT_TRUE(list.SaveToFile(AnsiString(dir / "open.trgs")));
  EXPECT_EQ(ModeOf(dir / "open.trgs"), 0600u);
  EXPECT_EQ(dir.Read("open.trgs").find("s3cret"), std::string::npos);

  vRepTargeter back;
  back.LoadFromFile(AnsiString(dir / "open.trgs"));
  ASSERT_EQ(back.items.count, 2);
  EXPECT_EQ(static_cast<vFtpProp*>(back.items.GetItem(0))->password, "s3cret");
}

TEST(ListFile, AFailedSaveIsReportedAndLosesNothing) {
  TempFolder dir;
  // A name so long that no temporary file can be made beside it.
  const std::string longName(250, 'n');
  const std::string file = dir / longName;
  // The usual limit for a file name is 255 bytes, so this name of 250 can be written here, while
  // one with more than five characters added to it cannot.
  dir.Write(longName, "FTP{ftpRemoteServer='old';} kept;");
  CaughtShellLink shell;
  vLogSourcer list;
  AddDisk(list, "new", "/x.log");
  EXPECT_FALSE(list.SaveToFile(AnsiString(file)));
  EXPECT_EQ(dir.Read(longName), "FTP{ftpRemoteServer='old';} kept;");
  EXPECT_TRUE(shell.HasPart("Can not save file: "));

  // Saving onto a folder must fail without removing or replacing it, and a path whose parent
  // folders do not exist fails too.
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(list.SaveToFile(AnsiString(dir / "folder")));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_FALSE(list.SaveToFile(AnsiString(dir / "no/such/list.srcs")));
}

TEST(ListFile, AMissingFileReadsItsBackupAndAnEmptyNameTheDefaultText) {
  TempFolder dir;
  const std::string file = dir / "cut.srcs";
  // Only the backup is written; cut.srcs itself does not exist.
  dir.Write("cut.srcs.bak", "Disk{diskIncludeSubDirs=true;} fromBackup;");
  vLogSourcer list;
  EXPECT_TRUE(list.LoadFromFile(AnsiString(file)));
  ASSERT_EQ(list.items.count, 1);
  EXPECT_EQ(list.items.GetItem(0)->name, "fromBackup");
  list.defaultText = "Disk{diskIncludeSubDirs=true;} standard;";
  // An empty name is no failure: the default text is loaded and replaces the item that came from
  // the backup.
  EXPECT_TRUE(list.LoadFromFile(""));
  ASSERT_EQ(list.items.count, 1);
  EXPECT_EQ(list.items.GetItem(0)->name, "standard");
}

// A named file loads only when its whole text parses and an item of the
// list's kind comes of it; otherwise the list keeps what it held, the
// default text never takes its place, and the refusal says why. The items
// before a cut would take a run where no one sent it, and so would an empty
// list of a file whose blocks are all of another kind.
TEST(ListFile, ANamedFileLoadsOnlyWhenItsWholeTextGivesAnItemOfItsKind) {
  TempFolder dir;
  vLogSourcer three;
  AddDisk(three, "s0", "/srv/a/*.log");
  AddDisk(three, "s1", "/srv/b/*.log");
  AddDisk(three, "s2", "/srv/c/*.log");
  const std::string good = three.GetItemsText().str();
  const size_t last = good.find("Disk {", good.find("} s1;"));
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    bool targets;  // loaded into a target list, else a source list
    std::string text;
    vLoadFault fault;
    std::string detail;
  };
  // Blank text counts as empty, while text that parses but gives no usable item counts as
  // holdsNone. Cut texts name the brace or quote left open, not the place where the text ends. The
  // lengths 24 and 19 keep four characters of the path and everything up to the equals sign of the
  // switch. In the project case, the disk items sit inside the LS block and so do not count as
  // items of the file.
  const Case cases[] = {
      {"empty", false, "", vLoadFault::empty, ""},
      {"blank", false, " \r\n\t\n", vLoadFault::empty, ""},
      {"no object", false, "this is not a list at all", vLoadFault::holdsNone, ""},
      {"a comment alone", false, "// Disk{diskIncludeSubDirs=true;} commented;\n", vLoadFault::holdsNone, ""},
      {"cut before its first block closes", false, "Disk{diskFilePathOrMask='L3Nydi93d3cvbG9n';", vLoadFault::cut,
       "line 1, column 5: \"{\" without its closing \"}\""},
      {"cut in a later block's value", false, good.substr(0, good.find("diskFilePathOrMask='", last) + 24),
       vLoadFault::cut, "line 10, column 20: a quoted text is not closed"},
      {"cut after a later block's key", false, good.substr(0, good.find("diskIncludeSubDirs=", last) + 19),
       vLoadFault::cut, "line 9, column 6: \"{\" without its closing \"}\""},
      {"a later block without its closing", false, good.substr(0, good.rfind("} s2;")), vLoadFault::cut,
       "line 9, column 6: \"{\" without its closing \"}\""},
      {"mail alone as sources", false, "Mail {mailAddress='a@b.c';} m0;", vLoadFault::holdsNone, ""},
      {"kinds nobody makes as targets", true, "Dsik {diskIncludeSubDirs=false;} s0;\ndisk {a=1;} s1;",
       vLoadFault::holdsNone, ""},
      {"an HTTP source as targets", true, "HTTP {httpUrl='http://example.org/log';} s0;", vLoadFault::holdsNone,
       ""},
      {"a project as targets", true, "LS {\n" + good + ";} logSrc;\n;\nRT {\n;} repTrg;\n;\n",
       vLoadFault::holdsNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("list", c.text);
    CaughtShellLink shell;
    vLogSourcer sources;
    vRepTargeter targets;
    // The two list classes are siblings, so one branch is cast to the shared base to give both
    // branches one type.
    vCustomPropCollection& list = c.targets ? static_cast<vCustomPropCollection&>(targets) : sources;
    // Were the default text wrongly used after a refusal, the list would hold "standard" instead
    // of "mine".
    list.defaultText = "Disk{diskIncludeSubDirs=true;} standard;";
    AddDisk(list, "mine", "/srv/logs/*.log");
    vLoadRefusal refusal;
    EXPECT_FALSE(list.LoadFromFile(AnsiString(dir / "list"), &refusal));
    EXPECT_EQ(int(refusal.fault), int(c.fault));
    EXPECT_EQ(refusal.detail, AnsiString(c.detail));
    ASSERT_EQ(list.items.count, 1);
    EXPECT_EQ(list.items.GetItem(0)->name, "mine");
    // With a refusal passed in, the reason is returned through it and no line is shown to the
    // user.
    EXPECT_TRUE(shell.lines.empty());
  }
  std::filesystem::create_directory(dir / "folder.srcs");
  // The folder exists but cannot be read as a file, which gives EISDIR; the other name has neither
  // a file nor a backup, which gives ENOENT.
  for (const char* name : {"folder.srcs", "never.srcs"}) {
    SCOPED_TRACE(name);
    vLogSourcer list;
    AddDisk(list, "mine", "/srv/logs/*.log");
    vLoadRefusal refusal;
    EXPECT_FALSE(list.LoadFromFile(AnsiString(dir / name), &refusal));
    EXPECT_EQ(int(refusal.fault), int(vLoadFault::unreadable));
    EXPECT_EQ(refusal.error, std::string(name) == "never.srcs" ? ENOENT : EISDIR);
    EXPECT_EQ(list.items.count, 1);
  }

  // Whole lists load, a byte-order mark before them too; a block of an
  // unknown kind beside items of the list's kind is skipped with its line.
  dir.Write("whole.srcs", good);
  dir.Write("marked.srcs", bom + good);
  // The unknown block comes first, so skipping it must not end the load.
  dir.Write("mixed.trgs", "Dsik {diskIncludeSubDirs=false;} typo;\n" + good);
  for (const char* name : {"whole.srcs", "marked.srcs", "mixed.trgs"}) {
    SCOPED_TRACE(name);
    CaughtShellLink shell;
    // A target list reads these texts although a source list wrote them, because disk items belong
    // to both.
    vRepTargeter list;
    EXPECT_TRUE(list.LoadFromFile(AnsiString(dir / name)));
    ASSERT_EQ(list.items.count, 3);
    EXPECT_EQ(list.items.GetItem(0)->name, "s0");
    EXPECT_EQ(list.items.GetItem(0)->GetTypeName(), "Disk");
    EXPECT_EQ(shell.lines, std::string(name) == "mixed.trgs"
                               ? std::vector<std::string>{"Unknown item type skipped: Dsik typo"}
                               : std::vector<std::string>{});
  }
}

TEST(TargetList, BothOwnKeysReadBackUnderTheirNames) {
  vRepTargeter list;
  EXPECT_EQ(list.name, "repTrg");
  EXPECT_EQ(list.typeTag, "RT");
  EXPECT_EQ(list.reportPath, "%REP_FOLDER%");
  EXPECT_EQ(list.templateName, "default");
  AddDisk(list, "copy", "/srv/www/stats");
  list.reportPath = "/home/me/reports";
  list.templateName = "blue";
  const AnsiString text = list.GetAsText();
  // The two keys are separate statements with a semicolon between them; the next test reads the
  // form without it.
  EXPECT_NE(text.Pos("diskTargetRepPath='/home/me/reports';activeReportTemplateName='blue';} repTrg;\n"), 0);

  vRepTargeter back;
  auto reader = ParseObjects(text);
  back.LoadItems(reader->FindObjectStruct("repTrg"));
  EXPECT_EQ(back.items.count, 1);
  EXPECT_EQ(back.reportPath, "/home/me/reports");
  EXPECT_EQ(back.templateName, "blue");
}

TEST(TargetList, ProjectsWrittenWithTheJoinedKeysStillRead) {
  const AnsiString old =
      "RT {\nDisk {\ndiskIncludeSubDirs=false;\n;} copy;\n"
      "diskTargetRepPath='%REP_FOLDER%'activeReportTemplateName='green';} repTrg;\n";
  vRepTargeter list;
  // The missing semicolon is put in before parsing; the parser is given only the repaired text.
  auto reader = ParseObjects(SeparateTargetListKeys(old));
  list.LoadItems(reader->FindObjectStruct("repTrg"));
  EXPECT_EQ(list.items.count, 1);
  EXPECT_EQ(list.reportPath, "%REP_FOLDER%");
  EXPECT_EQ(list.templateName, "green");

  // Texts already in two statements, and quoted look-alikes, pass unchanged.
  const AnsiString current = "diskTargetRepPath='a';activeReportTemplateName='b'";
  EXPECT_EQ(SeparateTargetListKeys(current), current);
  const AnsiString quoted = "x='diskTargetRepPath=''activeReportTemplateName=';";
  EXPECT_EQ(SeparateTargetListKeys(quoted), quoted);
}

TEST(TargetList, ListFileLoadEmptiesTheReportPathUntilTheNextListing) {
  TempFolder dir;
  // %REP_FOLDER% is resolved below this root. The temporary folder has no report folder in it, so
  // the listing at the end finds nothing.
  EnvScope root("ORVANTA_ROOT", dir.path());
  dir.Write("t.trgs", "Disk{diskIncludeSubDirs=false;} d;");
  vRepTargeter list;
  list.reportPath = "/somewhere";
  list.templateName = "blue";
  list.LoadFromFile(AnsiString(dir / "t.trgs"));
  EXPECT_EQ(list.items.count, 1);
  // A list file has no keys of the list's own, so the path is emptied and the template returns to
  // its default, where loading a source list from a project without its key keeps the folder.
  EXPECT_EQ(list.reportPath, "");
  EXPECT_EQ(list.templateName, "default");
  // Listing fills an empty report path with the default macro before it looks for files.
  list.ListFiles();
  EXPECT_EQ(list.reportPath, "%REP_FOLDER%");
  EXPECT_EQ(list.GetFileCount(), 0);
}

TEST(SourceList, ListFilesNamesEachFileOnceInFirstOccurrenceOrder) {
  TempFolder dir;
  dir.Write("a.log", "x");
  dir.Write("b.log", "x");
  vLogSourcer list;
  // The order b, a, b, b repeats a name both after another file and directly after itself; each
  // file keeps the place where it first appeared.
  AddDisk(list, "1", AnsiString(dir / "b.log"));
  AddDisk(list, "2", AnsiString(dir / "a.log"));
  AddDisk(list, "3", AnsiString(dir / "b.log"));
  AddDisk(list, "4", AnsiString(dir / "b.log"));
  EXPECT_TRUE(list.ListFiles());
  ASSERT_EQ(list.GetFileCount(), 2);
  EXPECT_EQ(list.GetFileName(0), AnsiString(dir / "b.log"));
  EXPECT_EQ(list.GetFileName(1), AnsiString(dir / "a.log"));
  // An index past the end or below zero gives an empty name.
  EXPECT_EQ(list.GetFileName(2), "");
  EXPECT_EQ(list.GetFileName(-1), "");
}

TEST(TargetList, ReportListingTakesTopFilesThenSubFoldersAndLeavesOutHashNames) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "rep/img");
  dir.Write("rep/index.html", "<html>");
  dir.Write("rep/#template.html", "x");
  // README is left out as well, because its name has no dot.
  dir.Write("rep/README", "no dot");
  dir.Write("rep/img/bar.gif", "GIF");
  vRepTargeter list;
  list.reportPath = AnsiString(dir / "rep");
  list.ListFiles();
  ASSERT_EQ(list.GetFileCount(), 2);
  // By name alone, img would come before index.html; the files of the folder itself are taken
  // before its sub-folders.
  EXPECT_EQ(list.GetFileName(0), AnsiString(dir / "rep/index.html"));
  EXPECT_EQ(list.GetFileName(1), AnsiString(dir / "rep/img/bar.gif"));
}

TEST(TargetList, DeliverAllTriesEveryTargetAndFailsWhenOneFailed) {
  CaughtShellLink shell;
  TempFolder dir;
  dir.Write("page.html", "x");
  vRepTargeter list;
  list.reportPath = AnsiString(dir.path());
  // One item fails, one throws and the last succeeds, so the last is reached only if the run
  // carries on after both kinds of failure.
  auto* first = new ScriptedItem(false);
  auto* second = new ScriptedItem(true, true);
  auto* third = new ScriptedItem(true);
  for (ScriptedItem* item : {first, second, third}) {
    // These items do not come from the factory, so the owner that DeliverReport reads must be set
    // by hand.
    item->owner = &list;
    list.items.Add(item);
  }
  EXPECT_FALSE(list.DeliverAll());
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(third->calls, 1);
  // The test never calls ListFiles, so the one file seen here shows that DeliverAll lists the
  // report before it delivers.
  EXPECT_EQ(third->seenFiles, 1);
  EXPECT_TRUE(shell.Has("connection refused"));

  vRepTargeter good;
  auto* ok = new ScriptedItem(true);
  ok->owner = &good;
  good.items.Add(ok);
  good.reportPath = AnsiString(dir.path());
  EXPECT_TRUE(good.DeliverAll());
}

TEST(SourceList, FetchAllTriesEverySource) {
  vLogSourcer list;
  // No sources at all counts as success, unlike an empty target list, which fails.
  EXPECT_TRUE(list.FetchAll());
  auto* bad = new ScriptedItem(false);
  auto* good = new ScriptedItem(true);
  list.items.Add(bad);
  list.items.Add(good);
  EXPECT_FALSE(list.FetchAll());
  EXPECT_EQ(bad->calls, 1);
  EXPECT_EQ(good->calls, 1);
  // Takes out the failing item, so the result now depends on the good one alone; do not use bad
  // after this.
  list.items.Delete(0);
  EXPECT_TRUE(list.FetchAll());
}

// A target list without an item that delivers (none at all, or one that
// only fetches) sends the report nowhere: a line says so and the result is
// false, so the run does not end as if delivered.
TEST(TargetList, ATargetListWithoutATargetDeliversNowhereAndFails) {
  CaughtShellLink shell;
  vRepTargeter none;
  EXPECT_FALSE(none.DeliverAll());
  vRepTargeter httpOnly;
  // HTTP items can only fetch, so this list has an item but no target.
  httpOnly.items.Add(CreateSourceProperties("HTTP", &httpOnly));
  EXPECT_FALSE(httpOnly.DeliverAll());
  // One line from each of the two lists.
  EXPECT_EQ(shell.lines, (std::vector<std::string>{"No target: the report was delivered nowhere",
                                                   "No target: the report was delivered nowhere"}));
}
