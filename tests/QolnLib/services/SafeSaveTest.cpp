/*
 * Checks file replacement that leaves either the old content or the new, and the clearing of
 * temporaries. SaveFileSafely and ReplaceFileIfChanged handle one file; StagedCopies writes a
 * group of copies beside their targets with Add and puts them in place with Commit, or drops them
 * if it is destroyed first. Temporaries are named after the target, with .tmp, a process number
 * and a counter, so a later run can tell those of ended processes from those of live ones. Many
 * tests count the folder's entries at the end, since a stray temporary shows up there.
 */
#include "QolnLib/services/SafeSave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/StopSignals.h"
#include "tests/QolnLib/services/LeftoverSupport.h"
#include "tests/platform/rtl/TempFolder.h"

namespace {

// Keeps the permission bits and the set-id and sticky bits, without the file type. The structure
// starts zeroed, so a failed stat gives 0 and no random mode.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Counts direct entries of any kind, so a subfolder or a link adds one and its contents add
// nothing.
size_t FilesIn(const TempFolder& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
  return n;
}

}  // namespace

TEST(SaveFileSafely, ReplacesTheFileAndLeavesNoBackupOrTemporary) {
  TempFolder dir;
  dir.Write("settings.cfg", std::string(4000, 'o'));
  ASSERT_TRUE(SaveFileSafely(dir / "settings.cfg", "a=1;"));
  EXPECT_EQ(dir.Read("settings.cfg"), "a=1;");
  EXPECT_EQ(FilesIn(dir), 1u);
  // The length decides what is written, not a zero byte: three bytes go in and three come back.
  ASSERT_TRUE(SaveFileSafely(dir / "fresh.cfg", std::string("b\0c", 3)));
  EXPECT_EQ(dir.Read("fresh.cfg"), std::string("b\0c", 3));
  ASSERT_TRUE(SaveFileSafely(dir / "empty.cfg", ""));
  EXPECT_EQ(dir.Read("empty.cfg"), "");
  EXPECT_EQ(FilesIn(dir), 3u);
}

TEST(SaveFileSafely, AFailedSaveLeavesTheOldFile) {
  TempFolder dir;
  // Missing parent folders are not created for the caller; the save fails.
  EXPECT_FALSE(SaveFileSafely(dir / "no/such/x.cfg", "x"));
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(SaveFileSafely(dir / "folder", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  // On this platform the text would be a legal relative file name, so without a refusal a file of
  // that odd name would appear in the current folder.
  EXPECT_FALSE(SaveFileSafely("C:\\x.cfg", "x"));
  EXPECT_EQ(FilesIn(dir), 1u);
}

// The third argument forces 0600, also over an existing file that was 0644. Without it a replaced
// file passes its mode on, here 0640; a temporary's default mode must not leak through.
TEST(SaveFileSafely, ModesOfPrivateAndReplacedFiles) {
  TempFolder dir;
  dir.Write("pw.cfg", "old");
  chmod((dir / "pw.cfg").c_str(), 0644);
  ASSERT_TRUE(SaveFileSafely(dir / "pw.cfg", "secret", true));
  EXPECT_EQ(ModeOf(dir / "pw.cfg"), 0600u);
  ASSERT_TRUE(SaveFileSafely(dir / "new-pw.cfg", "secret", true));
  EXPECT_EQ(ModeOf(dir / "new-pw.cfg"), 0600u);
  dir.Write("kept.cfg", "old");
  chmod((dir / "kept.cfg").c_str(), 0640);
  ASSERT_TRUE(SaveFileSafely(dir / "kept.cfg", "new"));
  EXPECT_EQ(ModeOf(dir / "kept.cfg"), 0640u);
}

TEST(ReplaceFileIfChanged, WritesOnlyChangesAndReplacesInOneStep) {
  struct Case {
    const char* what;
    const char* old;  // null: no file before
    std::string bytes;
    bool leftAsItIs;
  };
  // The two seven-letter words show that equal size is not enough to skip the write; the bytes
  // have to be compared.
  const Case cases[] = {
      {"same bytes", "russian", "russian", true},
      {"same size, other bytes", "russian", "ukraine", false},
      {"longer", "russian", "russian ", false},
      {"shorter", "russian", "russ", false},
      {"empty stays empty", "", "", true},
      {"emptied", "russian", "", false},
      {"new file", nullptr, "english", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    struct stat before {};
    if (c.old) {
      dir.Write("active.txt", c.old);
      chmod((dir / "active.txt").c_str(), 0640);
      stat((dir / "active.txt").c_str(), &before);
    }
    ASSERT_TRUE(ReplaceFileIfChanged(dir / "active.txt", c.bytes));
    EXPECT_EQ(dir.Read("active.txt"), c.bytes);
    struct stat after {};
    stat((dir / "active.txt").c_str(), &after);
    // The inode number tells a file left alone from one replaced by an equal one. The old file
    // still exists while its replacement is written beside it, so the two cannot share a number.
    // Without an old file there is nothing to compare, hence the test of c.old.
    EXPECT_EQ(c.old && after.st_ino == before.st_ino, c.leftAsItIs);
    if (c.old) {
      EXPECT_EQ(ModeOf(dir / "active.txt"), 0640u);
    }
    EXPECT_EQ(FilesIn(dir), 1u);  // no temporary left beside it
  }
}

TEST(ReplaceFileIfChanged, AFailureLeavesWhatWasThere) {
  TempFolder dir;
  EXPECT_FALSE(ReplaceFileIfChanged(dir / "no/such/active.txt", "x"));
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(ReplaceFileIfChanged(dir / "folder", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_FALSE(ReplaceFileIfChanged("C:\\active.txt", "x"));
  EXPECT_FALSE(ReplaceFileIfChanged(AnsiString(), "x"));
  EXPECT_EQ(FilesIn(dir), 1u);
  // A link is replaced by a file of its own; what it pointed to stays.
  dir.Write("elsewhere", "russian");
  // The bytes seen through the link already match, yet the link must go: equal content counts as
  // unchanged just for a regular file.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "active.txt");
  ASSERT_TRUE(ReplaceFileIfChanged(dir / "active.txt", "russian"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "active.txt"));
  EXPECT_EQ(dir.Read("active.txt"), "russian");
  EXPECT_EQ(dir.Read("elsewhere"), "russian");
}

// A save clears what a killed save of the same file left beside it, also when
// the bytes were already there; another file's leftovers and a live run's stay.
TEST(SaveFileSafely, ASaveRemovesTheLeftoversOfKilledSavesOfThatFile) {
  using Save = bool (*)(const AnsiString&, std::string_view);
  const Save saves[] = {
      [](const AnsiString& name, std::string_view bytes) { return SaveFileSafely(name, bytes); },
      [](const AnsiString& name, std::string_view bytes) { return ReplaceFileIfChanged(name, bytes); },
  };
  for (const Save save : saves) {
    TempFolder dir;
    const std::string dead = std::to_string(EndedProcessId());
    // The parent process started this test and is normally still waiting for it, which makes its
    // number a handy live one.
    const std::string live = std::to_string(getppid());
    dir.Write("a.cfg", "same");
    for (const std::string& name : {"a.cfg.tmp" + dead + "_0", "a.cfg.tmp" + dead + "_1", "a.cfg.tmp" + live + "_0",
                                    "b.cfg.tmp" + dead + "_0"})
      dir.Write(name, "half");
    ASSERT_TRUE(save(dir / "a.cfg", "same"));
    EXPECT_EQ(dir.Read("a.cfg"), "same");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // Both temporaries of the ended process are gone, whatever their counter. The one for b.cfg
    // stays although its process has ended too, because a save looks after its own file name
    // alone.
    EXPECT_EQ(names, (std::vector<std::string>{"a.cfg", "a.cfg.tmp" + live + "_0", "b.cfg.tmp" + dead + "_0"}));
  }
}

TEST(SafeFileToRead, FallsBackToTheBackupOnlyWhenTheFileIsMissing) {
  TempFolder dir;
  const AnsiString name = dir / "list.lst";
  // With neither file present the plain name comes back, so the caller's open fails on the name it
  // asked for.
  EXPECT_EQ(SafeFileToRead(name), name);
  dir.Write("list.lst.bak", "old");
  EXPECT_EQ(SafeFileToRead(name), name + ".bak");
  dir.Write("list.lst", "new");
  EXPECT_EQ(SafeFileToRead(name), name);
}

TEST(StagedCopies, TargetsChangeOnlyAtTheCommitAndUncommittedCopiesGo) {
  TempFolder dir;
  dir.Write("a.src", "new a");
  dir.Write("b.src", "new b");
  dir.Write("a.html", "old a");
  chmod((dir / "a.html").c_str(), 0640);
  {
    // This object lives in a block of its own so that its destructor runs without a Commit.
    StagedCopies copies;
    std::string error;
    ASSERT_TRUE(copies.Add(dir / "a.src", dir / "a.html", error));
    ASSERT_TRUE(copies.Add(dir / "b.src", dir / "b.html", error));
    // Written beside, not yet in place.
    EXPECT_EQ(dir.Read("a.html"), "old a");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.html"));
    // Two sources, the old a.html and two staged copies make 5; after the block the copies are
    // gone and 3 remain.
    EXPECT_EQ(FilesIn(dir), 5u);
  }
  // Never committed: the copies are gone and the targets are as they were.
  EXPECT_EQ(FilesIn(dir), 3u);
  EXPECT_EQ(dir.Read("a.html"), "old a");

  StagedCopies copies;
  std::string error;
  ASSERT_TRUE(copies.Add(dir / "a.src", dir / "a.html", error));
  ASSERT_TRUE(copies.Add(dir / "b.src", dir / "b.html", error));
  int failures = 0;
  EXPECT_TRUE(copies.Commit([&](const AnsiString&, const AnsiString&, const std::string&) { ++failures; }));
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(dir.Read("a.html"), "new a");
  EXPECT_EQ(dir.Read("b.html"), "new b");
  // The staged copy takes over the mode of the target it replaces.
  EXPECT_EQ(ModeOf(dir / "a.html"), 0640u);
  // Both staged copies have become the targets themselves: two sources and two pages.
  EXPECT_EQ(FilesIn(dir), 4u);
}

TEST(StagedCopies, AFailureIsNamedAndTheOtherCopiesStillGoInPlace) {
  TempFolder dir;
  dir.Write("a.src", "new a");
  dir.Write("b.src", "new b");
  StagedCopies copies;
  std::string error;
  // A refused Add reports through error and leaves the object usable; the copies added afterwards
  // are still committed.
  EXPECT_FALSE(copies.Add(dir / "missing.src", dir / "m.html", error));
  EXPECT_EQ(error, std::strerror(ENOENT));
  ASSERT_TRUE(copies.Add(dir / "a.src", dir / "a.html", error));
  ASSERT_TRUE(copies.Add(dir / "b.src", dir / "b.html", error));
  // A folder takes the first target's name before the commit.
  std::filesystem::create_directories(dir / "a.html/inside");
  std::vector<std::string> failed;
  // Commit calls this for a copy that could not be put in place and goes on with the others; its
  // result is false if one failed.
  EXPECT_FALSE(copies.Commit([&](const AnsiString& source, const AnsiString& target, const std::string& why) {
    failed.push_back(source.str() + " > " + target.str() + ": " + why);
  }));
  EXPECT_EQ(failed,
            std::vector<std::string>{(dir / "a.src") + " > " + (dir / "a.html") + ": " + std::strerror(EISDIR)});
  EXPECT_EQ(dir.Read("b.html"), "new b");
  // a.src, b.src, the folder and b.html: no copy is left beside.
  EXPECT_EQ(FilesIn(dir), 4u);
}

// The first copy into each folder clears the leftovers of killed deliveries
// there, whatever file they were for.
TEST(StagedCopies, TheFoldersCopiedIntoLoseTheLeftoversOfEndedRuns) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "web/img");
  std::filesystem::create_directories(dir / "other");
  const std::string dead = std::to_string(EndedProcessId());
  const std::string live = std::to_string(getppid());
  dir.Write("page.src", "page");
  // Four cases: a leftover of an ended process in each of the two folders that receive copies, one
  // of a live process, and one in a folder that receives none. The first two must go and the
  // others stay.
  for (const std::string& name : {"web/gone.html.tmp" + dead + "_0", "web/img/bar.gif.tmp" + dead + "_3",
                                  "web/live.html.tmp" + live + "_0", "other/not.html.tmp" + dead + "_0"})
    dir.Write(name, "half");
  StagedCopies copies;
  std::string error;
  // The leftovers belong to gone.html and bar.gif, which are not copied here: clearing goes by
  // folder, unlike the single-file saves, which go by name.
  ASSERT_TRUE(copies.Add(dir / "page.src", dir / "web/a.html", error));
  ASSERT_TRUE(copies.Add(dir / "page.src", dir / "web/b.html", error));
  ASSERT_TRUE(copies.Add(dir / "page.src", dir / "web/img/c.html", error));
  EXPECT_TRUE(copies.Commit([](const AnsiString&, const AnsiString&, const std::string&) {}));
  EXPECT_TRUE(copies.LeftoverFailures().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / ("web/gone.html.tmp" + dead + "_0")));
  EXPECT_FALSE(std::filesystem::exists(dir / ("web/img/bar.gif.tmp" + dead + "_3")));
  EXPECT_TRUE(std::filesystem::exists(dir / ("web/live.html.tmp" + live + "_0")));
  EXPECT_TRUE(std::filesystem::exists(dir / ("other/not.html.tmp" + dead + "_0")));
  EXPECT_EQ(dir.Read("web/img/c.html"), "page");
}

TEST(StagedCopies, ATargetThatHoldsTheSameBytesIsLeftAsItIs) {
  const std::string big(100000, 'g');
  struct Case {
    const char* what;
    std::string source;
    std::string target;  // empty: a link to a file with the source's bytes
    bool leftAsItIs;
  };
  // The long rows hold 100000 bytes. In the differing one, 99999 equal bytes are followed by h
  // instead of g, so a comparison that stops early would wrongly keep the target.
  const Case cases[] = {
      {"same bytes", "same", "same", true},
      {"same size, other bytes", "same", "sane", false},
      {"other size", "same", "same ", false},
      {"same long bytes", big, big, true},
      {"long, last byte differs", big, big.substr(1) + "h", false},
      {"empty", "", "", true},
      {"a link to the same bytes", "same", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("page.src", c.source);
    // An empty target asks for a link, except when the source is empty too: that row means a real
    // empty file.
    if (c.target.empty() && !c.source.empty()) {
      dir.Write("elsewhere", c.source);
      std::filesystem::create_symlink(dir / "elsewhere", dir / "page.html");
    } else {
      dir.Write("page.html", c.target);
    }
    struct stat before {};
    // lstat looks at the link itself. With stat, the number would be that of the file behind it,
    // and replacing the link would be judged wrongly.
    lstat((dir / "page.html").c_str(), &before);
    StagedCopies copies;
    std::string error;
    ASSERT_TRUE(copies.Add(dir / "page.src", dir / "page.html", error));
    EXPECT_TRUE(copies.Commit([](const AnsiString&, const AnsiString&, const std::string&) {}));
    EXPECT_EQ(dir.Read("page.html"), c.source);
    struct stat after {};
    lstat((dir / "page.html").c_str(), &after);
    EXPECT_EQ(after.st_ino == before.st_ino, c.leftAsItIs);
    // Holds for the link row as well, where a regular file has taken the link's place.
    EXPECT_TRUE(S_ISREG(after.st_mode));
  }
}

// A source that is no regular file (a pipe in the report folder) is refused
// at once, where an open would wait for a writer for ever.
TEST(StagedCopies, APipeIsRefusedWithoutWaiting) {
  TempFolder dir;
  // Nobody ever opens this pipe for writing, so a plain blocking open for reading would hang the
  // test.
  ASSERT_EQ(mkfifo((dir / "page.src").c_str(), 0600), 0);
  dir.Write("page.html", "old");
  StagedCopies copies;
  std::string error;
  EXPECT_FALSE(copies.Add(dir / "page.src", dir / "page.html", error));
  EXPECT_EQ(error, std::strerror(EINVAL));
  EXPECT_EQ(dir.Read("page.html"), "old");
  // The pipe and the old page; the refused Add has staged nothing.
  EXPECT_EQ(FilesIn(dir), 2u);
}

// A run that a stop signal does not reach in time (here it blocks while its
// copies are staged) is ended, and its staged copies go with it: every
// target keeps its old file and nothing is left beside them.
TEST(StagedCopies, AForcedEndRemovesTheStagedCopies) {
  TempFolder dir;
  dir.Write("a.src", "new a");
  dir.Write("b.src", "new b");
  dir.Write("a.html", "old a");
  // fork copies unwritten stdio buffers into the child, which could print them a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child builds the state to be cleaned: two staged copies, a stop request it never
    // honours, and a read that never returns.
    StagedCopies copies;
    std::string error;
    if (!copies.Add(dir / "a.src", dir / "a.html", error) || !copies.Add(dir / "b.src", dir / "b.html", error))
      _exit(97);
    TStopSignals signals;
    // Gives a requested stop 100 milliseconds before the process is ended by force.
    signals.EndUnhonouredStop(std::chrono::milliseconds(100), {});
    raise(SIGTERM);
    int fds[2];
    if (pipe(fds) != 0) _exit(98);
    char byte;
    // The child holds the writing end open itself and never writes, so read meets neither data nor
    // an end of file.
    for (;;) (void)!read(fds[0], &byte, 1);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  // Polls for about a minute, 6000 times 10 milliseconds, so that a child that never ends fails
  // the test and does not hang it.
  for (int i = 0; i < 6000 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    // SIGKILL cannot be caught, so the following wait is sure to return and no child outlives the
    // test.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the run was never ended";
  ASSERT_TRUE(WIFEXITED(status));
  // 143 is 128 plus 15, the number of SIGTERM. The process exits with this status by itself, which
  // gives it the chance to remove its copies; WIFEXITED above would be false for a death by
  // signal.
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(dir.Read("a.html"), "old a");
  EXPECT_FALSE(std::filesystem::exists(dir / "b.html"));
  // The two sources and the old a.html.
  EXPECT_EQ(FilesIn(dir), 3u);
}
