// The project file: written and read back, old files, damaged files, the safe
// save and the easy-mode files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "app/analysis/vAModule.h"
#include "app/shell/ProjectFile.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "QolnLib/services/SixBit.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/Unprivileged.h"

namespace {

using shelltest::ReadBytes;
using shelltest::WriteBytes;

// Checks that a vAModule survives the way through its text form and a file on disk, and that a
// refused file leaves the module as it was. FillProject gives a module values of its own,
// GetProjectText turns a module into the text that SaveProjectFile writes, and LoadProjectFile
// reads such a text into another module. Damaged and old files are made by editing that text in
// memory and writing it with WriteBytes before the load. One comparison of GetProjectText before
// and after covers all four objects at once, so it serves as the test for "nothing changed".
class ProjectFile : public shelltest::TempFolder {};

// A project that differs from a new module in every part.
void FillProject(vAModule& m) {
  // ASSERT_NE leaves FillProject only, not the test that called it, so after a failed cast the
  // test goes on with a module that was not filled. The macro also needs the function to return
  // void.
  auto* disk = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &m.logSourcer));
  ASSERT_NE(disk, nullptr);
  disk->pathOrMasks = "/var/log/apache2/access.log";
  m.logSourcer.items.Add(disk);
  m.repTargeter.reportPath = "/srv/www/report";
  m.repTargeter.templateName = "blue";
  // The second text holds a semicolon, which brings the extra key posTexts into the written
  // filter. The test of cut values looks for that key and would not find it without such a text.
  m.filter.Item(2).SetIncludeTexts({"/index.html", "/a;b"});
  m.filter.Item(6).SetExcludeTexts({"10.0.0.1"});
  m.filter.Item(6).caseSens = false;
  // The bit number is the number of the filter slot: slots 2 and 6 give 4 + 64 = 68.
  m.filter.useFilterEnabFlag = (1 << 2) | (1 << 6);
  // Dates count days, so .25 is 06:00 and .5 is noon. Both fractions are exact in binary and short
  // in decimal, so they come back from the text unchanged.
  m.filter.customLoDate = 45000.25;
  m.filter.customHiDate = 45010.5;
  m.filter.SetTimeRangeMode(1);
  m.siteSettings.SetSiteURL("http://www.example.com/");
  // Quotes, braces and the semicolon are marks of the file format itself. The title is written
  // encoded, so none of them can end the value or the object early.
  m.siteSettings.title = "Stats \"of\" {site}; 1";
  m.siteSettings.maxPopularItems = 12;
  // The two numbers come out as x=3 and y=1, while the entry's name holds them the other way
  // round: repObj_1_3.
  m.siteSettings.GetRepObjSett(3, 1)->tableRowsCount = 25;
}

TEST_F(ProjectFile, TextHoldsTheFourObjectsEachFollowedBySemicolonLine) {
  vAModule m;
  const std::string text = GetProjectText(&m).str();
  const size_t ls = text.find("LS {");
  const size_t rt = text.find("} repTrg;\n;\n");
  const size_t filter = text.find("FILTER {\n");
  const size_t cfg = text.find("CFG {");
  EXPECT_EQ(ls, 0u);
  EXPECT_NE(text.find("} logSrc;\n;\nRT {"), std::string::npos);
  // A mark that is not found gives npos, the largest size_t. A missing end of the targets fails
  // here, a missing filter fails in the comparison with cfg, and a missing CFG is caught by the
  // search just above.
  EXPECT_LT(rt, filter);
  EXPECT_NE(text.find("} filter;\n;\nCFG {"), std::string::npos);
  EXPECT_LT(filter, cfg);
  // With a shorter text, size() - 10 would wrap round to a huge position and substr would throw
  // instead of reporting a failed check.
  ASSERT_GE(text.size(), 10u);
  EXPECT_EQ(text.substr(text.size() - 10), ";} cfg;\n;\n");
}

// A written project compared byte for byte with the file as its format gives
// it, object by object; only the encoded values are made by the encoders.
TEST_F(ProjectFile, AWrittenProjectIsTheFormatByteForByte) {
  vAModule m;
  // Both lists are emptied first, so that exactly one item is written to each, whatever a new
  // module starts with.
  m.logSourcer.items.DeleteAll();
  auto* source = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &m.logSourcer));
  source->pathOrMasks = "/var/log/site/*.log";
  // The name is written behind the item's closing brace, as "} s0;".
  source->name = "s0";
  m.logSourcer.items.Add(source);
  m.repTargeter.items.DeleteAll();
  auto* target = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &m.repTargeter));
  target->pathOrMasks = "/srv/www/stats";
  target->name = "t0";
  m.repTargeter.items.Add(target);
  m.repTargeter.templateName = "blue";
  vLogFilter& f = m.filter;
  f.Item(2).SetIncludeTexts({"/index.html"});
  f.Item(2).caseSens = false;
  f.useFilterEnabFlag = 1 << 2;
  // The range is set field by field and not through SetTimeRangeMode, so each number in the
  // expected text can be found in this list.
  f.timeRangeInd = 9;
  f.loDate = f.customLoDate = 45000.25;
  f.hiDate = f.customHiDate = 45010.5;
  f.nLast0 = 7;
  f.nLast1 = 2;
  f.nLast2 = 3;
  f.nLast3 = 4;
  f.zoneText = "";
  f.skipRobots = true;
  f.autoDetectTimeRange = false;
  vCustomSiteSettings& c = m.siteSettings;
  c.smallImageLimit = 4096;
  c.filterIndex = 1;
  // Half an hour as a part of a day is 0.0208333... It is written with nine decimals and without
  // the leading zero: .020833333.
  c.maxSessionTime = 0.5 / 24;
  c.isFirstWeekDayMonday = false;
  c.caseSensitiveKeywords = true;
  c.generateFilteredOutput = false;
  // This one is a number and not a flag, so the file holds 0 where its neighbours hold true or
  // false.
  c.skipCurrentYear = 0;
  c.truncateQuestionMark = true;
  c.skipLocalReferring = false;
  c.maxPopularItems = 12;
  c.SetSiteURL("https://www.example.com/");
  c.charSet = "utf-8";
  c.title = "Stats";
  c.repViewer = "firefox";
  c.filteredOutputPath = "%MY_DOCUMENTS%/filtered.log";
  c.mainTitle = "Main";
  c.GetRepObjSett(3, 1)->tableRowsCount = 25;
  ASSERT_TRUE(SaveProjectFile(m, Path("site.prj")));

  const auto enc = [](const char* text) { return EncodeMIMEStr(text).str(); };
  // The slot is given texts but no numbers, so posVal and negVal are both the encoding of an empty
  // array.
  vArray<int> none;
  const std::string noValues = Array2MIME(none).str();
  // Details that are easy to lose in a change: the plain path follows its encoded value behind
  // "///", the lists and the filter use single quotes while the site settings use double ones for
  // their texts, and the RepObj entry alone ends with CR LF.
  const std::string expected =
      // The source list, then the target list, each followed by a line ";".
      "LS {\n"
      "Disk {\n"
      "diskFilePathOrMask='" + enc("/var/log/site/*.log") + "';///var/log/site/*.log\n"
      "diskIncludeSubDirs=false;\n"
      ";} s0;\n"
      "diskTargetLogPath='%LOG_FOLDER%';} logSrc;\n"
      ";\n"
      "RT {\n"
      "Disk {\n"
      "diskFilePathOrMask='" + enc("/srv/www/stats") + "';///srv/www/stats\n"
      "diskIncludeSubDirs=false;\n"
      ";} t0;\n"
      "diskTargetRepPath='%REP_FOLDER%';activeReportTemplateName='blue';} repTrg;\n"
      ";\n"
      // The filter: its one used slot, an empty statement after it, the keys.
      "FILTER {\n"
      "OF {pos='" + enc("/index.html") + "';\n"
      "neg='" + enc("") + "';\n"
      "posVal='" + noValues + "';\n"
      "negVal='" + noValues + "';\n"
      "caseSens=false;\n"
      ";} f2;\n"
      ";\n"
      "timeRangeInd=9;\n"
      "useFilterEnabFlag=4;\n"
      "loDate=45000.25;\n"
      "hiDate=45010.5;\n"
      "customLoDate=45000.25;\n"
      "customHiDate=45010.5;\n"
      "nLast0=7;\n"
      "nLast1=2;\n"
      "nLast2=3;\n"
      "nLast3=4;\n"
      "zoneText='';\n"
      "skipRobots=true;\n"
      "autoDetectTimeRange=false;\n"
      "} filter;\n"
      ";\n"
      // The site settings: "CFG {" and the first key on one line.
      "CFG {smallImageLimit=4096;\n"
      "filterIndex=1;\n"
      "maxSessionTime=.020833333;\n"
      "isFirstWeekDayMonday=false;\n"
      "caseSensitiveKeywords=true;\n"
      "generateFilteredOutput=false;\n"
      "skipCurrentYear=0;\n"
      "truncateQuestionMark=true;\n"
      "skipLocalReferring=false;\n"
      "maxPopularItems=12;\n"
      "siteStr=\"" + enc("https://www.example.com/") + "\";\n"
      "charSet=\"utf-8\";\n"
      "title=\"" + enc("Stats") + "\";\n"
      "repViewer=\"" + enc("firefox") + "\";\n"
      "filteredOutputPath=\"" + enc("%MY_DOCUMENTS%/filtered.log") + "\";\n"
      "mainTitle=\"" + enc("Main") + "\";\n"
      "RepObj{tableRowsCount=25;x=3;y=1;}repObj_1_3;\r\n"
      ";} cfg;\n"
      ";\n";
  EXPECT_EQ(ReadBytes(Path("site.prj")), expected);

  // The key that shares its line with "CFG {" reads back like the others.
  vAModule back;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(back, Path("site.prj"), message)) << message.c_str();
  EXPECT_EQ(back.siteSettings.smallImageLimit, 4096);
  EXPECT_EQ(back.siteSettings.filterIndex, 1);
  // Comparing the two texts covers the remaining keys too. maxSessionTime was rounded to nine
  // decimals in the file, and what was read back is written as the same .020833333.
  EXPECT_EQ(GetSiteSettingsText(&back.siteSettings), GetSiteSettingsText(&m.siteSettings));
}

TEST_F(ProjectFile, WrittenAndReadBackGivesTheSameProject) {
  vAModule a;
  FillProject(a);
  const AnsiString file = Path("site.prj");
  ASSERT_TRUE(SaveProjectFile(a, file));
  // Saving also makes the file the module's current project, as loading does further down.
  EXPECT_EQ(a.projectFileName, file);
  EXPECT_EQ(ReadBytes(file), GetProjectText(&a).str());

  vAModule b;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(b, file, message)) << message.c_str();
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_EQ(b.projectFileName, file);
  // The count is asserted before the first entry is followed; an empty list would have no entry to
  // look into.
  ASSERT_EQ(b.logSourcer.items.count, 1);
  auto* disk = dynamic_cast<vDiskProp*>(b.logSourcer.items.first->item);
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->pathOrMasks, AnsiString("/var/log/apache2/access.log"));
  EXPECT_EQ(b.repTargeter.reportPath, AnsiString("/srv/www/report"));
  EXPECT_EQ(b.repTargeter.templateName, AnsiString("blue"));
  ASSERT_EQ(b.filter.Item(2).pos.count, 2);
  EXPECT_FALSE(b.filter.Item(6).caseSens);
  EXPECT_EQ(b.filter.timeRangeInd, 1);
  EXPECT_EQ(b.filter.useFilterEnabFlag, a.filter.useFilterEnabFlag);
  EXPECT_EQ(b.siteSettings.GetSiteURL(), AnsiString("http://www.example.com/"));
  EXPECT_EQ(b.siteSettings.title, a.siteSettings.title);
  EXPECT_EQ(b.siteSettings.maxPopularItems, 12);
  EXPECT_EQ(b.siteSettings.GetRepObjSett(3, 1)->tableRowsCount, 25);
  // A field that the writer left out would be missing from both texts and this comparison would
  // still pass. That is why the fields are also checked one by one above.
  EXPECT_EQ(GetProjectText(&b), GetProjectText(&a));
}

TEST_F(ProjectFile, OldProjectWithJoinedTargetKeysStillReads) {
  vAModule a;
  FillProject(a);
  std::string text = GetProjectText(&a).str();
  const std::string joined = "diskTargetRepPath='/srv/www/report';activeReportTemplateName=";
  const size_t at = text.find(joined);
  // Without this check, a change in the written form would make replace throw on npos instead of
  // saying that the searched text is gone.
  ASSERT_NE(at, std::string::npos);
  // Only the semicolon between the two keys goes: ...report';active... becomes ...report'active...
  // The reader has to take the closing quote as the end of the value.
  text.replace(at, joined.size(), "diskTargetRepPath='/srv/www/report'activeReportTemplateName=");
  WriteBytes(Path("old.prj"), text);

  vAModule b;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(b, Path("old.prj"), message)) << message.c_str();
  EXPECT_EQ(b.repTargeter.reportPath, AnsiString("/srv/www/report"));
  EXPECT_EQ(b.repTargeter.templateName, AnsiString("blue"));
  // The site settings come last in the file, so this value shows that reading went on correctly
  // behind the joined keys.
  EXPECT_EQ(b.siteSettings.maxPopularItems, 12);
}

TEST_F(ProjectFile, DamagedOrForeignFileChangesNothingAndSaysWhy) {
  vAModule a;
  FillProject(a);
  const std::string good = GetProjectText(&a).str();
  const std::string damaged[] = {
      good.substr(0, good.size() / 2),              // cut off inside the filter
      good.substr(0, good.find("} cfg;")),          // the last object never closed
      "LS {\nDISK { path='/x; } d;\n;} logSrc;\n",  // a quote that never ends
      "someKey=1;\nother=2;\n",                     // holds none of the four objects
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text.substr(0, 60));
    vAModule m;
    // The module is filled before the load, so a reader that reset or half replaced a part before
    // finding the damage would change the text compared below.
    FillProject(m);
    m.projectFileName = "/p/current.prj";
    const AnsiString before = GetProjectText(&m);
    WriteBytes(Path("bad.prj"), text);
    AnsiString message;
    EXPECT_FALSE(LoadProjectFile(m, Path("bad.prj"), message));
    EXPECT_FALSE(message.IsEmpty());
    // Pos counts from 1 and gives 0 when the text is not found.
    EXPECT_NE(message.Pos(Path("bad.prj")), 0);
    EXPECT_EQ(GetProjectText(&m), before);
    EXPECT_EQ(m.projectFileName, AnsiString("/p/current.prj"));
    EXPECT_EQ(ReadBytes(Path("bad.prj")), text);
  }
}

// The text with the quoted value of the first key after `from` changed.
std::string WithValue(std::string text, const std::string& from, const std::string& key,
                      const std::function<void(std::string&)>& change) {
  // Both `from` and the key must occur in the text. The "=" keeps "pos" from matching "posTexts".
  const size_t at = text.find(key + "=", text.find(from));
  const size_t open = at + key.size() + 1;
  // The closing quote is searched as the same character as the opening one, so the function works
  // for '...' and "..." alike. In pos='abc' the quotes are at 4 and 8, and the value has 8 - 4 - 1
  // = 3 characters.
  const size_t close = text.find(text[open], open + 1);
  std::string value = text.substr(open + 1, close - open - 1);
  change(value);
  return text.replace(open + 1, close - open - 1, value);
}

// No writer makes an encoded value that is cut short or holds a foreign
// symbol: a target folder that lost its end would be made and delivered to.
// Such a project is damaged, loads nothing, and the message names the key.
// The line ends a decoder skips are neither counted nor refused.
TEST_F(ProjectFile, AValueCutShortOrHoldingAForeignSymbolLoadsNothing) {
  vAModule a;
  FillProject(a);
  // The case for the target folder needs a disk item behind "RT {", and FillProject adds one to
  // the sources only.
  auto* target = dynamic_cast<vDiskProp*>(CreateSourceProperties("Disk", &a.repTargeter));
  ASSERT_NE(target, nullptr);
  target->pathOrMasks = "/srv/www/reports/truncated-target-folder";
  a.repTargeter.items.Add(target);
  a.siteSettings.filteredOutputPath = "%APP_ROOT%/rep_files/filtered.log";
  const std::string good = GetProjectText(&a).str();
  // The value must have at least seven characters; with fewer, the position would wrap round and
  // erase would throw.
  const auto cut = [](std::string& v) { v.erase(v.size() - 7); };
  // The length stays as it was, so a reader that looked at the length alone would accept this
  // value.
  const auto foreign = [](std::string& v) { v[v.size() / 2] = '#'; };
  struct Case {
    const char* what;
    const char* object;
    const char* key;
    std::function<void(std::string&)> change;
  };
  // The object's opening tells where the search starts. diskFilePathOrMask occurs among the
  // sources and again among the targets, and would otherwise be changed in the sources both times.
  const Case cases[] = {
      {"a source mask cut short", "LS {", "diskFilePathOrMask", cut},
      {"a target folder cut short", "RT {", "diskFilePathOrMask", cut},
      {"a filter text cut short", "FILTER {", "pos", cut},
      {"a filter's texts holding \";\" cut short", "FILTER {", "posTexts", cut},
      {"the filtered output's path cut short", "CFG {", "filteredOutputPath", cut},
      {"a target folder with a foreign symbol", "RT {", "diskFilePathOrMask", foreign},
      {"the site address with a foreign symbol", "CFG {", "siteStr", foreign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = WithValue(good, c.object, c.key, c.change);
    ASSERT_NE(text, good);
    WriteBytes(Path("cut.prj"), text);
    vAModule m;
    m.projectFileName = "/p/current.prj";
    const AnsiString before = GetProjectText(&m);
    AnsiString message;
    EXPECT_FALSE(LoadProjectFile(m, Path("cut.prj"), message));
    // The whole message is compared, so the key must be the exact one: for a damaged posTexts it
    // names posTexts and not pos.
    EXPECT_EQ(message.str(), "The project file is damaged, nothing was loaded (the value of " + std::string(c.key) +
                                 " is damaged): " + Path("cut.prj").str());
    EXPECT_EQ(GetProjectText(&m), before);
    EXPECT_EQ(m.projectFileName, AnsiString("/p/current.prj"));
  }

  // A CR LF in the middle and an LF at the end are added to a good value. The load must succeed
  // and give the same path as without them.
  WriteBytes(Path("lines.prj"), WithValue(good, "RT {", "diskFilePathOrMask", [](std::string& v) {
               v.insert(v.size() / 2, "\r\n");
               v += "\n";
             }));
  vAModule m;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(m, Path("lines.prj"), message)) << message.c_str();
  ASSERT_EQ(m.repTargeter.items.count, 1);
  EXPECT_EQ(dynamic_cast<vDiskProp*>(m.repTargeter.items.first->item)->pathOrMasks,
            AnsiString("/srv/www/reports/truncated-target-folder"));
}

TEST_F(ProjectFile, MissingFileLoadsNothingButBecomesTheProjectName) {
  vAModule m;
  FillProject(m);
  const AnsiString before = GetProjectText(&m);
  AnsiString message;
  // A file that does not exist counts as a new project: the result is true and there is no
  // message. A caller cannot tell from the result alone whether anything was read.
  EXPECT_TRUE(LoadProjectFile(m, Path("new.prj"), message));
  EXPECT_TRUE(message.IsEmpty());
  EXPECT_EQ(m.projectFileName, Path("new.prj"));
  EXPECT_EQ(GetProjectText(&m), before);
}

// An empty file, or one that cannot be read, would run the program's
// defaults; it is refused like a damaged one, saying why and naming the file.
TEST_F(ProjectFile, EmptyOrUnreadableFileIsRefusedAndSaysWhy) {
  struct Case {
    const char* name;
    const char* file;
    std::string message;
  };
  // The words in brackets are the system's own text for the error, so the two unreadable cases can
  // be told apart.
  const Case cases[] = {
      {"empty", "empty.prj", "The project file is empty, nothing was loaded: "},
      {"blank lines", "blank.prj", "The project file is empty, nothing was loaded: "},
      {"tabs and CR LF line ends", "blank-crlf.prj", "The project file is empty, nothing was loaded: "},
      {"a comment alone", "comment.prj", "The project file is empty, nothing was loaded: "},
      {"a folder", "folder.prj", "The project file cannot be read, nothing was loaded (Is a directory): "},
      {"no read permission", "locked.prj",
       "The project file cannot be read, nothing was loaded (Permission denied): "},
  };
  WriteBytes(Path("empty.prj"), "");
  WriteBytes(Path("blank.prj"), "\n\n   \n");
  WriteBytes(Path("blank-crlf.prj"), "\t \r\n\r\n  \t\r\n ");
  WriteBytes(Path("comment.prj"), "// nothing here yet\n");
  std::filesystem::create_directory(Path("folder.prj").c_str());
  vAModule saved;
  FillProject(saved);
  // The locked file holds a complete project, so its refusal can come from the permission alone
  // and not from the content.
  ASSERT_TRUE(SaveProjectFile(saved, Path("locked.prj")));
  testsupport::HandToUnprivileged(dir);
  ASSERT_EQ(::chmod(Path("locked.prj").c_str(), 0), 0);
  // The modes bind an ordinary user only.
  testsupport::RunUnprivileged([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      vAModule m;
      FillProject(m);
      m.projectFileName = "/p/current.prj";
      const AnsiString before = GetProjectText(&m);
      AnsiString message;
      EXPECT_FALSE(LoadProjectFile(m, Path(c.file), message));
      EXPECT_EQ(message.str(), c.message + Path(c.file).str());
      EXPECT_EQ(GetProjectText(&m), before);
      EXPECT_EQ(m.projectFileName, AnsiString("/p/current.prj"));
    }
  });
}

TEST_F(ProjectFile, OnlyReportObjectEntriesEndWithCarriageReturn) {
  vAModule m;
  FillProject(m);
  const std::string text = GetProjectText(&m).str();
  EXPECT_NE(text.find("RepObj{tableRowsCount=25;x=3;y=1;}repObj_1_3;\r\n"), std::string::npos);
  size_t crs = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r') {
      ++crs;
      // For a CR as the last character, text[i + 1] is the terminating zero, which may be read in
      // a std::string and fails the comparison.
      EXPECT_EQ(text[i + 1], '\n');
    }
  // FillProject sets one report object, so one entry and one CR are expected.
  EXPECT_EQ(crs, 1u);
}

TEST_F(ProjectFile, AbsentObjectLeavesItsPartAsItWas) {
  vAModule m;
  FillProject(m);
  const std::string filterOnly = "FILTER {\ntimeRangeInd=0;\n} filter;\n;\n";
  WriteBytes(Path("part.prj"), filterOnly);
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(m, Path("part.prj"), message)) << message.c_str();
  EXPECT_EQ(m.filter.timeRangeInd, 0);
  // The filter object is present, so its part is replaced as a whole: slot 2 held two texts
  // before, and the file names none.
  EXPECT_EQ(m.filter.Item(2).pos.count, 0);
  EXPECT_EQ(m.repTargeter.templateName, AnsiString("blue"));
  EXPECT_EQ(m.siteSettings.maxPopularItems, 12);
  EXPECT_EQ(m.logSourcer.items.count, 1);
}

TEST_F(ProjectFile, ProjectWithPasswordIsPrivate) {
  vAModule m;
  auto* ftp = dynamic_cast<vFtpProp*>(CreateSourceProperties("FTP", &m.logSourcer));
  ASSERT_NE(ftp, nullptr);
  ftp->password = "secret";
  m.logSourcer.items.Add(ftp);
  const AnsiString file = Path("ftp.prj");
  // A file with mode 0644 is there first. The save must end with 0600 and not take over the mode
  // of the file it replaces.
  WriteBytes(file, "old");
  ::chmod(file.c_str(), 0644);
  ASSERT_TRUE(SaveProjectFile(m, file));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type, which st_mode holds together with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadBytes(file).find("secret"), std::string::npos);
}

TEST_F(ProjectFile, SaveDropsBakAfterGoodWriteAndReaderFallsBackToBak) {
  vAModule a;
  FillProject(a);
  const AnsiString file = Path("site.prj");
  // Something has to be there already, or the save would have no earlier file to move to ".bak".
  WriteBytes(file, "previous");
  ASSERT_TRUE(SaveProjectFile(a, file));
  EXPECT_FALSE(shelltest::fs::exists((file + ".bak").c_str()));

  // A save cut off between its renames leaves only the ".bak".
  shelltest::fs::rename(file.c_str(), (file + ".bak").c_str());
  vAModule b;
  AnsiString message;
  ASSERT_TRUE(LoadProjectFile(b, file, message)) << message.c_str();
  EXPECT_EQ(GetProjectText(&b), GetProjectText(&a));
  // The project keeps its own name, not the one with ".bak", so the next save goes to the proper
  // file.
  EXPECT_EQ(b.projectFileName, file);
}

TEST_F(ProjectFile, EasyModeFilesHoldTheFilterAndTheSiteSettings) {
  vAModule a;
  FillProject(a);
  const AnsiString folder = Path("projects");
  ASSERT_TRUE(SaveEasyModeFiles(a, folder));
  EXPECT_EQ(ReadBytes(folder + "/emode.filt"), GetFilterText(&a.filter).str());
  EXPECT_EQ(ReadBytes(folder + "/emode.cfg"), GetSiteSettingsText(&a.siteSettings).str());

  vAModule b;
  ASSERT_TRUE(LoadSiteSettingsFile(b.siteSettings, folder + "/emode.cfg"));
  EXPECT_EQ(b.siteSettings.GetSiteURL(), AnsiString("http://www.example.com/"));
  EXPECT_EQ(b.siteSettings.GetRepObjSett(3, 1)->tableRowsCount, 25);
  ASSERT_TRUE(LoadFilterFromFile(b.filter, folder + "/emode.filt"));
  EXPECT_EQ(GetFilterText(&b.filter), GetFilterText(&a.filter));

  vAModule c;
  c.siteSettings.maxPopularItems = 9;
  // A missing file gives false here, unlike in LoadProjectFile, where it starts a new project.
  EXPECT_FALSE(LoadSiteSettingsFile(c.siteSettings, folder + "/missing.cfg"));
  // The filter's file can be read but holds no site settings, which is refused as well. The 9 set
  // above shows that neither call fell back to defaults.
  EXPECT_FALSE(LoadSiteSettingsFile(c.siteSettings, folder + "/emode.filt"));
  EXPECT_EQ(c.siteSettings.maxPopularItems, 9);
}

}  // namespace
