// Easy mode, edits applied at idle time, the modified flag, dropped files,
// closing and keys of the main window.
#include "app/shell/TfrmMain.h"

bool TfrmMain::SetEasyMode(bool, bool) { return true; }
bool TfrmMain::IsEasyMode() { return false; }
void TfrmMain::SetModified(bool modified) { projectModified = modified; }
bool TfrmMain::IsModified() { return projectModified; }
void TfrmMain::ListItemSelected(TfrmLogLoc*) {}
void TfrmMain::AcceptDroppedFiles(bool) {}
