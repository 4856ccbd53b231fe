// The template renderer: lists a report template folder and turns it into a
// report folder, rendering or copying one file at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/speed/KeptThread.h"
#include "platform/rtl/AnsiString.h"

class ChartImageWriter;
class TfrmCirc;
class TfrmGrByH;
class TChart;
class vAModule;

// Include files' texts by path; nullopt for one found missing.
using IncludeTexts = std::map<std::string, std::optional<std::string>>;

class vRepRenderer {
public:
  // The forms the next chart is built on: free of any picture the image
  // writer still draws once FreeChartForm has run.
  TfrmCirc* pieForm = nullptr;    // owned (one of pieForms)
  TfrmGrByH* timeForm = nullptr;  // owned (one of timeForms)
  vAModule* module = nullptr;     // not owned
  TChart* currentChart = nullptr; // not owned
  FOBJLIST<zvar> files;           // full paths, in rendering order
  AnsiString templateFolder;      // without a trailing delimiter
  // Writes the GIF charts of a RenderAll beside the drawing, where a second
  // processor is there for it; absent otherwise.
  std::unique_ptr<ChartImageWriter> imageWriter;
  // Whether the image writer also draws the GIF charts: the pages' text goes
  // on while other processors draw, each chart on a form of its own (see
  // SaveChartImageLater).
  bool chartsDrawnByWriter = false;
  // Threads a RenderAll draws and writes its GIF charts on beside the pages:
  // -1 as many as this machine makes worthwhile, 0 none (each chart is drawn
  // and written at once, on the rendering thread).
  int chartThreads = -1;
  // Files in the output folder that a cleaning RenderAll leaves there (the
  // filtered output of the analysis, when it is written into the folder).
  std::vector<AnsiString> sparedFiles;
  // The texts the pages of a RenderAll got from the log (table rows' cells and
  // links), by template page: the template did not write them, so the check
  // of linked files passes over addresses among them.
  std::map<std::string, std::unordered_set<std::string>> logTexts;
  // The set of the page being rendered; null between pages.
  std::unordered_set<std::string>* pageLogTexts = nullptr;

  vRepRenderer();
  virtual ~vRepRenderer();
  vRepRenderer(const vRepRenderer&) = delete;
  vRepRenderer& operator=(const vRepRenderer&) = delete;

  // path is the template folder, a delimiter and a file mask ("*.*").
  virtual int SetTemplate(const AnsiString& path);
  // False when any file failed to render or copy; each failure has its
  // message line and the other files are still rendered.
  virtual bool RenderAll(const AnsiString& outputFolder, bool clean);
  // 1 on success, 0 on failure.
  virtual int RenderFile(const AnsiString& templateFile, const AnsiString& outputFile);
  // Points pieForm (pie) or timeForm at a form no picture is being drawn
  // from, taking a spare one, making one or helping the writer as needed.
  void FreeChartForm(bool pie);
  // Whether a file of the template is found missing for the first time this
  // render: each is named in one message line.
  bool FirstTimeMissing(const std::string& path) { return missingTold.insert(path).second; }

protected:
  // Whether the template file goes into the report as it is, rather than
  // rendered: it needs nothing of the analysis nor of the pages, so with
  // processors to spare a thread of its own copies it beside the pages.
  // None by default.
  virtual bool CopiedAsIs(const std::string& templateFile) const;
  // Copies such a file, on any thread: it touches nothing of the renderer.
  // False when it could not be written; *folderNotMade names the output's
  // folder when that could not be made.
  virtual bool CopyAsIs(const std::string& templateFile, const std::string& outputFile,
                        std::string* folderNotMade) const;
  // After a render: a message line for each file that a rendered page links
  // to within the report folder and that is not there. Addresses the pages
  // got from the log (logTexts) are not the template's and are passed over,
  // and so are the template's own files that did not render or copy (each
  // has its line already).
  void TellMissingLinkedFiles(const std::string& outputFolder);
  // A linked file not found: its path, and as shown (relative to the report
  // folder) with the page that links to it.
  struct MissingLink {
    std::string target;
    std::string shown;
    std::string page;
  };
  // The files the rendered pages link to that are not there now, in the
  // order the pages meet them; tells nothing, so it may run on a thread of
  // its own while nothing else reads or writes the list of files.
  std::vector<MissingLink> FindMissingLinkedFiles(const std::string& outputFolder);
  // A message line for each, once per file (missingTold); lookAgain passes
  // over those that are there by now.
  void TellMissing(const std::vector<MissingLink>& missing, bool lookAgain);
  // Files of the template found missing this render (includes, linked
  // files), each named in one message line.
  std::set<std::string> missingTold;
  // During a RenderAll, the include files read so far by path: each is read
  // once for all the pages (most share their top and end). Null otherwise.
  IncludeTexts* includesRead = nullptr;

private:
  // The files of a RenderAll copied as they are on a thread of their own,
  // from the start of the rendering on, when processors are to spare.
  class AsIsCopies {
  public:
    AsIsCopies(vRepRenderer& renderer, const std::function<std::string(const std::string&)>& outputOf);
    AsIsCopies(const AsIsCopies&) = delete;
    AsIsCopies& operator=(const AsIsCopies&) = delete;
    // Whether the file at this index of the list is copied here.
    bool Copying(int index) const;
    // Waits for the copies and tells each that failed; false when any did.
    bool Finish();

  private:
    struct Copy {
      int index;
      std::string file;
      std::string output;
      bool copied = false;
      std::string folderNotMade;
      std::string error;
    };
    const vRepRenderer& renderer_;
    std::vector<Copy> copies_;
    // Last: its end waits for the copies, before they go.
    KeptThreadLease thread_;
  };

  // Every form made; a chart handed to the writer keeps its form until drawn.
  std::vector<std::unique_ptr<TfrmCirc>> pieForms;
  std::vector<std::unique_ptr<TfrmGrByH>> timeForms;
};

// The files of a template that a render takes, in rendering order, appended
// to files as full paths: path is the template folder, a delimiter and a file
// mask ("*.*"); names beginning with "#" are never taken. Returns the folder,
// without a trailing delimiter.
AnsiString ListTemplateFiles(const AnsiString& path, FOBJLIST<zvar>& files);

// Whether a template file is a page, rendered (".htm" or ".html", in any
// case), rather than copied as it is.
bool IsPageName(std::string_view name);

// A name from a template that must stay inside the folder it is read from or
// written to: not empty, relative, and without a ".." step. "\" counts as "/".
bool IsContainedName(std::string_view name);
