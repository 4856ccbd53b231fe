// The roads: analyse, preview, build and send, fetch, the filtered output,
// and the busy state around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/shell/TfrmLogLoc.h"
#include "platform/rtl/FolderLock.h"
#include "platform/vcl/Buttons.h"
#include "tests/app/shell/RoadsTestSupport.h"

namespace shelltest {
namespace {

// Tests call the window's handlers directly through w and judge a run by what it leaves behind:
// files below the program folder, memo lines and flags such as sendingFailed. The handlers finish
// their work before returning, except for a started viewer or editor, which needs
// WaitForLastStart.
class Roads : public RoadsFixture {};

// Takes the text between "key=" and the next semicolon. For "hits=12;" and key "hits", at is 0 and
// end is 7, so the length is 7 - 0 - 4 - 1 = 2, giving "12". The first occurrence counts, even as
// the tail of a longer name. The fallback word can never equal a number turned into text.
std::string Figure(const std::string& page, const std::string& key) {
  const size_t at = page.find(key + "=");
  if (at == std::string::npos) return "missing";
  const size_t end = page.find(';', at);
  return page.substr(at + key.size() + 1, end - at - key.size() - 1);
}

TEST_F(Roads, BuildAndSendDeliversTheReportWithTheLogsFigures) {
  WriteLog();
  w->miBuildReportsAndSendClick(w);
  EXPECT_FALSE(w->sendingFailed);
  EXPECT_FALSE(w->IsBusy());
  const std::string page = ReadBytes(Path("out/report.html"));
  EXPECT_EQ(Figure(page, "hits"), std::to_string(truth.hits));
  // The stylesheet holds no figures, so its presence shows that delivery takes the template's
  // other files along with the rendered page.
  EXPECT_TRUE(fs::exists(dir / "out" / "style.css"));
  EXPECT_TRUE(MemoHas("Creating report using template: tiny"));
  EXPECT_TRUE(MemoHas("Done"));
  // This road writes no totals line and opens no preview.
  EXPECT_FALSE(MemoHasPrefix("Total log lines processed:"));
  EXPECT_EQ(w->commandLineExitCode, 0);
}

TEST_F(Roads, BuildAndSendWithoutLogFilesKeepsTheDeliveredReport) {
  fs::create_directories(dir / "out");
  // An earlier delivery with recognisable text; reading it back unchanged is how the test sees
  // that a failed run did not touch the target.
  WriteBytes(Path("out/report.html"), "the good report");
  w->miBuildReportsAndSendClick(w);
  EXPECT_EQ(ReadBytes(Path("out/report.html")), "the good report");
  EXPECT_TRUE(w->sendingFailed);
  EXPECT_TRUE(MemoHas("No log file found: no report was built and nothing was delivered."));
  EXPECT_FALSE(MemoHasPrefix("Creating report using template:"));
  EXPECT_FALSE(w->IsBusy());
  // This road has to end without asking for a file, unlike Analyse in the window, which offers the
  // dialog once.
  EXPECT_EQ(FileDialogs(), 0);
}

TEST_F(Roads, BuildAndSendWithNoLinePassingDeliversNothing) {
  WriteLog();
  fs::create_directories(dir / "out");
  WriteBytes(Path("out/report.html"), "the good report");
  // A custom range years before the log.
  w->aModule->filter.customLoDate = 40000;
  w->aModule->filter.customHiDate = 40001;
  w->aModule->filter.SetTimeRangeMode(9);
  w->aModule->filter.autoDetectTimeRange = false;
  // Set after SetTimeRangeMode, so these bounds stand whatever that call stored, and with
  // auto-detection already switched off.
  w->aModule->filter.loDate = 40000;
  w->aModule->filter.hiDate = 40001;
  w->miBuildReportsAndSendClick(w);
  // Here a log exists but the filter drops each of its lines. That gives other messages than a run
  // that finds no log, yet the same outcome for the target.
  EXPECT_EQ(w->aModule->info.linesProcessed, 0);
  EXPECT_TRUE(MemoHas("No lines processed. Check your date range and filter settings."));
  EXPECT_TRUE(MemoHas("No report was built and nothing was delivered."));
  EXPECT_FALSE(MemoHasPrefix("Creating report using template:"));
  EXPECT_EQ(ReadBytes(Path("out/report.html")), "the good report");
  EXPECT_TRUE(w->sendingFailed);
  EXPECT_TRUE(w->deliverySkipped);
}

// Another run holds the report folder; when the waiting line appears, the
// test does what is asked of it (the other run ends, or the user presses Stop).
class RoadsWhileAnotherRunStages : public Roads {
protected:
  // The base comes first because Path needs its folder. The lock is asserted: without it no wait
  // would begin, and the tests would pass or fail for the wrong reason.
  void SetUp() override {
    Roads::SetUp();
    WriteLog();
    ASSERT_EQ(other.TryLock(Path("rep_files")), TFolderLock::Outcome::Locked);
  }
  // The road blocks the test's own thread while it waits, so the test can only act from inside the
  // memo's change event. The handler copies act, because the parameter is gone by the time the
  // event fires. Install it before calling the road.
  void WhenWaiting(std::function<void()> act) {
    w->memoLog->OnChange = [this, act](TObject*) {
      const std::string last = Memo().empty() ? "" : Memo().back();
      // A prefix test, since the folder's path follows the fixed text. Other memo changes pass
      // through without effect.
      if (last.rfind(kWaiting, 0) == 0) act();
    };
  }
  // Has to match the road's message letter for letter, including the final space; otherwise act
  // never runs and nothing ends the wait.
  const std::string kWaiting = "Another run is using the report folder; waiting until it is done: ";
  // Stands in for the other run by holding the lock through an object of its own, separate from
  // the one the window uses.
  TFolderLock other;
};

TEST_F(RoadsWhileAnotherRunStages, BuildAndSendWaitsThenDeliversItsOwnReport) {
  // This page has no "hits=" in it, so delivering it by mistake would make Figure return "missing"
  // below.
  WriteBytes(Path("rep_files/report.html"), "the other run's page");
  WhenWaiting([this] { other.Unlock(); });
  w->miBuildReportsAndSendClick(w);
  EXPECT_TRUE(MemoHas(kWaiting + std::string(Path("rep_files").c_str())));
  EXPECT_TRUE(MemoHas("The other run is done; going on."));
  // Nothing was rendered before the wait ended.
  const std::vector<std::string> memo = Memo();
  // Memo lines stand in the order they were written, so comparing positions compares times. If the
  // line about the other run were absent, waited would be end() and the check would fail.
  const auto waited = std::find(memo.begin(), memo.end(), "The other run is done; going on.");
  const auto built = std::find(memo.begin(), memo.end(), "Creating report using template: tiny");
  EXPECT_LT(waited, built);
  EXPECT_FALSE(w->sendingFailed);
  EXPECT_EQ(Figure(ReadBytes(Path("out/report.html")), "hits"), std::to_string(truth.hits));
}

TEST_F(RoadsWhileAnotherRunStages, StopEndsTheWaitAndNothingIsBuiltOrDelivered) {
  WriteBytes(Path("rep_files/report.html"), "the other run's page");
  // Stop is pressed from within the waiting road itself. The lock stays held, so the road can
  // return only because of the stop.
  WhenWaiting([this] { w->sbStopAnalyzeClick(w); });
  w->miBuildReportsAndSendClick(w);
  EXPECT_TRUE(MemoHas("User break."));
  EXPECT_FALSE(MemoHasPrefix("Creating report using template:"));
  EXPECT_TRUE(w->deliverySkipped);
  EXPECT_EQ(ReadBytes(Path("rep_files/report.html")), "the other run's page");
  // The target folder was never created beforehand, so even an empty one would betray a delivery
  // that had begun.
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_FALSE(w->IsBusy());
}

TEST_F(RoadsWhileAnotherRunStages, ThePreviewWaitsToo) {
  // The analysis must not go on to its preview here: the lock is held and no handler is installed
  // yet to release it, so that preview would wait with nobody to end it.
  w->previewSuppressed = true;
  w->sbAnalyzeClick(w);
  w->previewSuppressed = false;
  WhenWaiting([this] { other.Unlock(); });
  w->miPreviewReportClick(w);
  EXPECT_TRUE(MemoHas("The other run is done; going on."));
  EXPECT_EQ(Figure(ReadBytes(Path("rep_files/report.html")), "hits"), std::to_string(truth.hits));
}

TEST_F(Roads, AMissingTemplateIsAFailedBuildAndNothingIsDelivered) {
  WriteLog();
  fs::create_directories(dir / "rep_files");
  // Both the staged and the delivered copy get old text, so the test can tell whether a failed
  // build damaged either of them.
  WriteBytes(Path("rep_files/report.html"), "last report");
  fs::create_directories(dir / "out");
  WriteBytes(Path("out/report.html"), "the good report");
  w->aModule->repTargeter.templateName = "gone";
  // The exit code is checked below, and a run from the window leaves it at 0, so the road has to
  // run as a command line run.
  w->commandLineRun = true;
  w->miBuildReportsAndSendClick(nullptr);
  w->commandLineRun = false;
  EXPECT_FALSE(MemoHas("Done"));
  EXPECT_TRUE(MemoHasPrefix("Report template not found: "));
  EXPECT_TRUE(MemoHas("The report could not be built."));
  EXPECT_EQ(ReadBytes(Path("rep_files/report.html")), "last report");
  EXPECT_EQ(ReadBytes(Path("out/report.html")), "the good report");
  EXPECT_TRUE(w->sendingFailed);
  EXPECT_EQ(w->commandLineExitCode, 5);
}

TEST_F(Roads, TemplateNamesThatArePathsAreRefused) {
  // "../templates/tiny" leads back to a real template folder and "tiny/.." to the templates folder
  // itself, so a check that the folder exists would not refuse them; the form of the name has to
  // decide.
  for (const char* name : {"../templates/tiny", "/etc", "tiny/..", ""}) {
    EXPECT_FALSE(w->BuildReport(name)) << name;
    EXPECT_FALSE(fs::exists(dir / "rep_files" / "report.html")) << name;
  }
  // The plain name comes last, because the loop relies on no report existing yet. Its success
  // shows that the refusals were due to the names and not to the setup.
  EXPECT_TRUE(w->BuildReport("tiny"));
  EXPECT_TRUE(fs::exists(dir / "rep_files" / "report.html"));
}

TEST_F(Roads, AnalyseWithoutLogFilesOffersBrowseOnceThenStops) {
  ui.Display = true;
  w->sbAnalyzeClick(w);
  EXPECT_EQ(FileDialogs(), 1);
  // One search before the dialog and one after it. The second also finds nothing, and the run then
  // stops instead of asking again.
  EXPECT_EQ(MemoCount("Found 0 log file(s)."), 2);
  EXPECT_TRUE(MemoHas("No lines processed. Check your date range and filter settings."));
  EXPECT_FALSE(fs::exists(dir / "rep_files" / "report.html"));
  EXPECT_FALSE(w->IsBusy());
}

TEST_F(Roads, AnalyseWithoutLogFilesInACommandLineRunOpensNoDialog) {
  w->commandLineRun = true;
  w->sbAnalyzeClick(nullptr);
  EXPECT_EQ(FileDialogs(), 0);
  // Without a dialog there is no second search, so the count is one where the window's run has
  // two.
  EXPECT_EQ(MemoCount("Found 0 log file(s)."), 1);
  EXPECT_TRUE(MemoHas("Searched for log files in: " + std::string(Path("logs").c_str()) + "/*.log"));
  EXPECT_TRUE(MemoHas("No log file found."));
  EXPECT_EQ(w->commandLineExitCode, 5);
  w->commandLineRun = false;
}

TEST_F(Roads, AnalyseWritesTheTotalsLineAndPreviewsUnlessSuppressed) {
  WriteLog();
  const AnsiString viewer = RecordingProgram("viewer.sh", "viewed");
  w->aModule->siteSettings.repViewer = viewer;
  ui.Display = true;
  w->previewSuppressed = false;
  w->sbAnalyzeClick(w);
  // The viewer is a separate process, so its record may only be read once it has finished.
  WaitForLastStart();
  EXPECT_EQ(ReadBytes(Path("viewed")), std::string(Path("rep_files").c_str()) + "/report.html\n");
  const std::string totalsStart =
      "Total log lines processed:" + std::to_string(w->aModule->info.linesProcessed) + " during ";
  bool totals = false;
  // The duration varies, so only the ends of the line are compared: the known start and the 8
  // characters of " seconds". The size check demands at least one character between them, so a
  // line without a duration does not count.
  for (const std::string& line : Memo())
    totals = totals || (line.rfind(totalsStart, 0) == 0 && line.size() > totalsStart.size() + 8 &&
                        line.compare(line.size() - 8, 8, " seconds") == 0);
  EXPECT_TRUE(totals);
  EXPECT_GT(w->aModule->info.linesProcessed, 0);
}

TEST_F(Roads, PreviewBeforeAnyAnalysisAnalysesFirstAndOpensOnce) {
  WriteLog();
  const AnsiString viewer = RecordingProgram("viewer.sh", "viewed");
  w->aModule->siteSettings.repViewer = viewer;
  ui.Display = true;
  w->previewSuppressed = false;
  w->miPreviewReportClick(w);
  WaitForLastStart();
  // A single search shows that the preview started one analysis and did not repeat it.
  EXPECT_EQ(MemoCount("Found 1 log file(s)."), 1);
  EXPECT_EQ(ReadBytes(Path("viewed")), std::string(Path("rep_files").c_str()) + "/report.html\n");
}

TEST_F(Roads, ViewerArgumentsAreWordsNeverShellCode) {
  WriteLog();
  w->sbAnalyzeClick(w);
  const AnsiString viewer = RecordingProgram("viewer.sh", "viewed");
  // The program is quoted and the rest are its arguments. A shell would end the command at the
  // semicolon and run touch, creating "pwned"; started directly, the viewer receives ";touch" and
  // the path as plain words, as the record below shows.
  w->aModule->siteSettings.repViewer = "\"" + viewer + "\" --flag ;touch " + Path("pwned");
  ui.Display = true;
  w->miPreviewReportClick(w);
  WaitForLastStart();
  EXPECT_EQ(ReadBytes(Path("viewed")),
            "--flag ;touch " + std::string(Path("pwned").c_str()) + " " + Path("rep_files").c_str() + "/report.html\n");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(Roads, WithoutADisplayNoViewerStartsAndAMessageLineSaysWhere) {
  WriteLog();
  w->sbAnalyzeClick(w);
  const AnsiString viewer = RecordingProgram("viewer.sh", "viewed");
  w->aModule->siteSettings.repViewer = viewer;
  ui.Display = false;
  w->miPreviewReportClick(w);
  EXPECT_TRUE(MemoHas("No display: the report viewer was not started. The report is " +
                      std::string(Path("rep_files").c_str()) + "/report.html"));
  EXPECT_FALSE(fs::exists(dir / "viewed"));
}

// A source whose listing throws, as a broken item would.
class ThrowingSource : public vOneLogSource {
public:
  // Throws a character pointer, not a std::exception, so a road that tidied up only in a handler
  // for standard exceptions would stay busy.
  void ListFiles(vDualList<zvar>&) override { throw "listing broke"; }
};

TEST_F(Roads, BusyStateEndsWhenAnExceptionEscapesARoad) {
  w->aModule->logSourcer.items.Add(new ThrowingSource);
  EXPECT_ANY_THROW(w->sbAnalyzeClick(w));
  EXPECT_FALSE(w->IsBusy());
  // The same broken source now goes through the second road, which must start normally after the
  // first failure and also end its busy state.
  EXPECT_ANY_THROW(w->miBuildReportsAndSendClick(w));
  EXPECT_FALSE(w->IsBusy());
  EXPECT_TRUE(w->sbAnalyze->Visible());
}

TEST_F(Roads, FetchFlagsAFailedDownload) {
  auto& list = w->aModule->logSourcer;
  // Leaves the HTTP source as the only one, so the flag can come from no other download.
  list.items.DeleteAll();
  auto* http = CreateSourceProperties("HTTP", &list);
  ASSERT_NE(http, nullptr);
  list.items.Add(http);  // no address: the fetch cannot succeed
  w->miGetLogsFromSourcesClick(w);
  EXPECT_TRUE(w->downloadFailed);
  EXPECT_FALSE(w->IsBusy());
}

// ---- filtered output ------------------------------------------------------

class FilteredOutput : public RoadsFixture {
protected:
  AnsiString editor;
  void SetUp() override {
    RoadsFixture::SetUp();
    // The program writes the arguments it receives to "edited", so that file shows both that the
    // editor started and which path it was given.
    editor = RecordingProgram("editor.sh", "edited");
    ::setenv("VISUAL", editor.c_str(), 1);
    ui.Display = true;
    fs::create_directories(dir / "rep_files");
    // Written with a backslash on purpose: the tests expect the editor to receive the path with a
    // forward slash.
    w->aModule->siteSettings.filteredOutputPath = "rep_files\\filtered.log";
  }
  // The environment belongs to the whole process, so VISUAL is removed here; otherwise later tests
  // would inherit an editor from this test's folder.
  void TearDown() override {
    ::unsetenv("VISUAL");
    RoadsFixture::TearDown();
  }
  // Makes a file of exactly the given size by writing only its last byte: for 15728640 it seeks to
  // 15728639 and puts one newline. The size must be at least 1, and the folder must exist.
  void WriteOutput(int64_t bytes) {
    std::ofstream out(Path("rep_files/filtered.log").c_str(), std::ios::binary | std::ios::trunc);
    out.seekp(bytes - 1);
    out.put('\n');
  }
};

TEST_F(FilteredOutput, AMissingFileGivesOneMessageLine) {
  w->miViewlastoutputClick(w);
  EXPECT_TRUE(MemoHas("File not exists."));
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(FilteredOutput, TheLimitSizeOpensInTheEditorOneByteMoreIsTooBig) {
  // 15728640 is 15 x 1024 x 1024, and a file of exactly that size still opens.
  WriteOutput(15728640);
  w->miViewlastoutputClick(w);
  WaitForLastStart();
  EXPECT_EQ(ReadBytes(Path("edited")), std::string(Path("rep_files").c_str()) + "/filtered.log\n");

  WriteOutput(15728641);
  w->miViewlastoutputClick(w);
  // The count covers both calls, so it also proves that the file at the limit raised no warning.
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "File is too big to view");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Warning");
}

TEST_F(FilteredOutput, CreateAndViewKeepsThePreviewSuppressionAsItWas) {
  WriteLog();
  w->aModule->siteSettings.generateFilteredOutput = true;
  // Starts as false, so a handler that suppresses the preview for its own analysis and forgets to
  // restore the flag is caught.
  w->previewSuppressed = false;
  w->miCreateandview1Click(w);
  WaitForLastStart();
  EXPECT_FALSE(w->previewSuppressed);
  EXPECT_FALSE(fs::exists(dir / "rep_files" / "report.html"));  // no preview was built
  EXPECT_TRUE(fs::exists(dir / "edited"));
}

// A filtered output where the report writes one of its files would be
// overwritten by that file and kept from the targets, which would keep their
// old copy; at a target's page or in the template it would be shown as a page
// of the site: "Build and send" is refused before anything is made, deleted
// or delivered. The filter tab's own offer stays allowed.
TEST_F(FilteredOutput, WhereTheReportWritesAFileItIsRefusedBeforeAnything) {
  WriteLog();
  w->aModule->siteSettings.generateFilteredOutput = true;
  const char* const report = "The filtered output file would be overwritten by the report: ";
  struct Case {
    const char* templateName;
    const char* output;
    // The message keeps the configured spelling apart from separators and the expanded root:
    // "rep_files\.\style.css" is reported as "/rep_files/./style.css". The comparison itself must
    // still see through "." and "..".
    const char* named;  // as the line names it, below the program folder
    const char* line;
  } cases[] = {
      {"tiny", "%APP_ROOT%/rep_files/report.html", "/rep_files/report.html", report},
      {"tiny", "rep_files\\.\\style.css", "/rep_files/./style.css", report},
      {"default", "rep_files/charts/t18_4_320x760.gif", "/rep_files/charts/t18_4_320x760.gif", report},
      {"tiny", "out/../out/report.html", "/out/../out/report.html",
       "The filtered output file is a file a report target receives: "},
      {"tiny", "templates/tiny/style.css", "/templates/tiny/style.css",
       "The filtered output file lies in the report template's folder: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // Cleared for each case, so a line from the case before can neither satisfy nor spoil the
    // checks.
    w->memoLog->Clear();
    w->aModule->repTargeter.templateName = c.templateName;
    w->aModule->siteSettings.filteredOutputPath = c.output;
    fs::create_directories(dir / "out");
    WriteBytes(Path("out/report.html"), "the good report");
    WriteBytes(Path("rep_files/report.html"), "last report");
    w->miBuildReportsAndSendClick(w);
    EXPECT_TRUE(MemoHas(c.line + dir.string() + c.named));
    EXPECT_TRUE(w->runRefused);
    EXPECT_TRUE(w->sendingFailed);
    // No search line means the refusal came before the logs were even looked for.
    EXPECT_FALSE(MemoHasPrefix("Found "));
    EXPECT_FALSE(MemoHasPrefix("Creating report using template:"));
    EXPECT_EQ(ReadBytes(Path("out/report.html")), "the good report");
    EXPECT_EQ(ReadBytes(Path("rep_files/report.html")), "last report");
    EXPECT_EQ(ReadBytes(Path("templates/tiny/style.css")), "body{}\n");
    EXPECT_FALSE(fs::exists(dir / "rep_files" / "charts"));
    // Building "tiny" would put its stylesheet here, so this must stay true for every case; the
    // accepted run therefore comes after the loop.
    EXPECT_FALSE(fs::exists(dir / "rep_files" / "style.css"));
    EXPECT_FALSE(w->IsBusy());
  }

  w->memoLog->Clear();
  w->aModule->repTargeter.templateName = "tiny";
  // The counterpart: the same folder with a name the report does not write. It is accepted, and
  // the refusal flags of the last case must be reset by the new run.
  w->aModule->siteSettings.filteredOutputPath = "rep_files/filtered.log";
  w->miBuildReportsAndSendClick(w);
  EXPECT_FALSE(w->runRefused);
  EXPECT_FALSE(w->sendingFailed);
  EXPECT_TRUE(MemoHas("Filtered output file:" + std::string(Path("rep_files/filtered.log").c_str())));
  EXPECT_NE(ReadBytes(Path("out/report.html")), "the good report");
}

// "Analyse" in the window with the filtered output named like the log it
// reads: the run does not start, the line says why, the log stays whole, and
// the filtered output is not shown in its place.
TEST_F(FilteredOutput, NamedLikeALogTheRunDoesNotStart) {
  WriteLog();
  const std::string bytes = ReadBytes(Path("logs/access.log"));
  UseSources(Path("logs/access.log"));
  w->aModule->siteSettings.generateFilteredOutput = true;
  // Leads to the same file as the source but is spelled differently, so comparing the two names as
  // text would miss it and the run would write over its own input.
  w->aModule->siteSettings.filteredOutputPath = "logs/../logs/access.log";
  w->miCreateandview1Click(w);
  // No editor is expected, but one started by mistake gets time to leave its record before the
  // check for "edited".
  WaitForLastStart();
  EXPECT_TRUE(MemoHas("The filtered output file is one of the logs to analyse: " + dir.string() +
                      "/logs/../logs/access.log"));
  EXPECT_FALSE(MemoHasPrefix("Found "));
  // Neither closing message may appear, because the run was refused and not merely empty.
  EXPECT_FALSE(MemoHasPrefix("No lines processed"));
  EXPECT_FALSE(MemoHasPrefix("Total log lines processed:"));
  EXPECT_EQ(ReadBytes(Path("logs/access.log")), bytes);
  EXPECT_FALSE(fs::exists(dir / "edited"));
  EXPECT_FALSE(w->IsBusy());
  EXPECT_EQ(w->commandLineExitCode, 0);  // a window's run has no exit status
}

}  // namespace
}  // namespace shelltest
