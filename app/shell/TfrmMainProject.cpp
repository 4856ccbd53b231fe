// Project commands on the main window: new, open, save, ask to save, caption.
#include "app/shell/TfrmMain.h"

bool TfrmMain::OpenProject(const AnsiString&) { return false; }
void TfrmMain::ShowProject() {}
void TfrmMain::UpdateCaption() {}
