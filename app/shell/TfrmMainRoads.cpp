// The commands that do the program's work: analyse, preview, build and send,
// fetch the logs, the filtered output.
#include "app/shell/TfrmMain.h"

int TfrmMain::AnalyseSources(bool) { return 0; }
void TfrmMain::BuildReport(const AnsiString&) {}
void TfrmMain::sbAnalyzeClick(TObject*) {}
void TfrmMain::miPreviewReportClick(TObject*) {}
void TfrmMain::miBuildReportsAndSendClick(TObject*) {}
void TfrmMain::sbSendToTargsClick(TObject*) {}
void TfrmMain::miGetLogsFromSourcesClick(TObject*) {}
