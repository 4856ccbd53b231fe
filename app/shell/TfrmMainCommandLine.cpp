// The unattended run: command-line words and files, then download, analysis,
// report and delivery; the tray icon turns it into interactive use.
#include "app/shell/TfrmMain.h"

bool TfrmMain::ProcessCommandLine() { return false; }
void TfrmMain::ti1MouseDown(TObject*) {}
