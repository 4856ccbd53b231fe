#include "app/transfer/vFtpProp.h"

#include <algorithm>
#include <cctype>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/analysis/vShellLink.h"

vFtpProp::vFtpProp() { catalogFile = ExpandPathMacros("%APP_ROOT%") + "/$catalog.txt"; }

void vFtpProp::SetDefaults() {
  server = "ftp.your-site.example";
  remotePath = "/logs/access_log.1.gz";
  port = "21";
  userName = AnsiString();
  password = AnsiString();
  passive = true;
  // A folder that exists for every user here; a Windows drive path never would.
  localFolder = "%MY_DOCUMENTS%/MyLogFiles";
}

namespace {
// A port of digits stands bare as it always has; anything else is quoted so
// that it cannot end the statement.
AnsiString StoredPort(const AnsiString& port) {
  const std::string_view v = port.view();
  if (!v.empty() && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return port;
  return "'" + StoredRawValue(port) + "'";
}
}  // namespace

AnsiString vFtpProp::GetSettingsText() {
  return MakeBlock("ftpRemoteServer='" + StoredRawValue(server) + "';\n" +
                   "ftpFilePath='" + StoredRawValue(remotePath) + "';\n" +
                   "ftpPort=" + StoredPort(port) + ";\n" +
                   "ftpUsername='" + StoredRawValue(userName) + "';\n" +
                   "ftpPassword='" + StoredPasswordValue(password) + "';\n" +
                   "ftpDiskFold='" + StoredEncodedValue(localFolder) + "';\n" +
                   "ftpPassive=" + (passive ? "true" : "false") + ";\n");
}

void vFtpProp::ReadSettings(StructTXTReader* object) {
  if (!object) return;
  OBJEQU_HOLDER& h = object->holder;
  server = h.GetValue("ftpRemoteServer");
  remotePath = h.GetValue("ftpFilePath");
  port = h.GetValue("ftpPort");
  userName = h.GetValue("ftpUsername");
  password = ReadPasswordValue(h.GetValue("ftpPassword"));
  localFolder = ReadEncodedValue(h.GetValue("ftpDiskFold"));
  passive = h.GetAsBoolE("ftpPassive,true");
}

AnsiString vFtpProp::GetDescription(bool detail, TCanvas*, int) {
  return detail ? server : Tr("User Name: ") + userName;
}

// TRANSFERS NOT YET BUILT: the FTP download and upload come with the FTP
// client. Until then both report that they are not available and fail, so
// that "Get from sources" and "Build and send report" do not claim success.
bool vFtpProp::FetchLogs() {
  ShellMessage(Tr("Downloading files from FTP") + " " + server + " ...");
  ShellMessage(Tr("FTP download not available"));
  ShellMessage(Tr("Downloading from FTP failed."));
  return false;
}

bool vFtpProp::DeliverReport() {
  ShellMessage(Tr("Uploading files to FTP") + " " + server + " ...");
  ShellMessage(Tr("FTP upload not available"));
  ShellMessage(Tr("Uploading to FTP failed."));
  return false;
}
