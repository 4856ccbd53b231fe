// The program settings file as the main window reads and writes it.
#include "app/shell/TfrmMain.h"

#include "platform/vcl/Screen.h"

void TfrmMain::ReadProgramSettings() {
  progSettings.LoadFromFile(ProgramSettingsPath());
  if (!Screen || !progSettings.BoundsFit(Screen->Width(), Screen->Height())) return;
  progSettings.ApplyBounds(*this, Screen->Width(), Screen->Height());
  // The restored place holds: the window is not centred again when first shown.
  SetPosition(poDesigned);
}

void TfrmMain::SaveProgramSettings() {
  // An unattended run leaves the user's settings exactly as they were.
  if (commandLineRun) return;
  progSettings.StoreBounds(*this);
  progSettings.SaveToFile(ProgramSettingsPath());
}
