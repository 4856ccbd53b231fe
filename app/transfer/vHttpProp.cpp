#include "app/transfer/vHttpProp.h"

#include "QolnLib/services/StructTXTReader.h"
#include "app/analysis/vShellLink.h"

void vHttpProp::SetDefaults() {
  url = "http://www.your-site.example/logs/access_log.1.gz";
  // A folder that exists for every user here; a Windows drive path never would.
  localFolder = "%MY_DOCUMENTS%/MyLogFiles";
  userName = AnsiString();
  password = AnsiString();
}

AnsiString vHttpProp::GetSettingsText() {
  return MakeBlock("httpUrl='" + StoredRawValue(url) + "';\n" +
                   "httpUsername='" + StoredRawValue(userName) + "';\n" +
                   "httpPassword='" + StoredPasswordValue(password) + "';\n" +
                   "httpDiskFold='" + StoredEncodedValue(localFolder) + "';\n");
}

void vHttpProp::ReadSettings(StructTXTReader* object) {
  if (!object) return;
  OBJEQU_HOLDER& h = object->holder;
  url = h.GetValue("httpUrl");
  userName = h.GetValue("httpUsername");
  password = ReadPasswordValue(h.GetValue("httpPassword"));
  localFolder = ReadEncodedValue(h.GetValue("httpDiskFold"));
}

AnsiString vHttpProp::GetDescription(bool detail, TCanvas*, int) {
  return detail ? url : Tr("Download file:");
}

// TRANSFER NOT YET BUILT: the HTTP download comes with the HTTP client. Until
// then it reports that it is not available and fails.
bool vHttpProp::FetchLogs() {
  ShellMessage(Tr("Downloading files from HTTP") + " ...");
  ShellMessage(Tr("HTTP download not available"));
  ShellMessage(Tr("Downloading from HTTP failed."));
  return false;
}
