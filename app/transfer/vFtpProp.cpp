#include "app/transfer/vFtpProp.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/common/vShellLink.h"
#include <memory>
#include <string>
#include <vector>

#include "QolnLib/core/zvar.h"
#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/Wildcard.h"
#include "app/transfer/vFtpStagedUpload.h"
#include "app/transfer/vRepTargeter.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/FtpClient.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PlainText.h"
#include "platform/rtl/StopSignals.h"

// The listing file is named for the process, so that two runs at once (a
// scheduled one beside the window) never read each other's listing.
vFtpProp::vFtpProp() {
  catalogFile = ExpandPathMacros("%APP_ROOT%") + "/$catalog." + AnsiString(std::to_string(getpid())) + ".txt";
}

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

vStoredFields vFtpProp::StoredFields() {
  return {vStoredField::Text("ftpRemoteServer", vStoredForm::Raw, server),
          vStoredField::Text("ftpFilePath", vStoredForm::Raw, remotePath),
          vStoredField::Text("ftpPort", vStoredForm::Port, port),
          vStoredField::Text("ftpUsername", vStoredForm::Raw, userName),
          vStoredField::Text("ftpPassword", vStoredForm::Password, password),
          vStoredField::Text("ftpDiskFold", vStoredForm::Encoded, localFolder),
          vStoredField::Flag("ftpPassive", passive, true)};
}

AnsiString vFtpProp::GetDescription(bool detail, TCanvas*, int) {
  return detail ? server : Tr("User Name: ") + userName;
}


namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string WithoutTrailingDelimiter(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// A listed name is stored as a file of the local folder, so it may name
// nothing but one entry there.
bool IsSafeListedName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// Why a transfer failed, as a line of its own; nothing when there is no
// reason to give (a Stop, which "User break." tells).
void TellReason(const AnsiString& reason) {
  if (!reason.IsEmpty()) ShellMessage(vFtpProp::Tr("Reason: ") + reason);
}

// Connect, then TYPE I (also after a failed Connect, which leaves requestOk
// clear); why the login failed, for a reason line: nothing when it did not,
// or when a Stop cut it short. The TYPE I after a failed Connect adds no
// reason of its own ("Not connected").
AnsiString LogIn(TFtpClient& client) {
  if (!client.Connect()) {
    const AnsiString why = vFtpProp::RequestFailure(client);
    client.TypeBinary();
    return why;
  }
  return client.TypeBinary() ? AnsiString() : vFtpProp::RequestFailure(client);
}

// The number the port text begins with, as the classic conversion reads it:
// leading blanks and a sign allowed, 0 without digits.
AnsiString PortText(const AnsiString& port) { return AnsiString(std::to_string(ClampedLeadingInt32(port.view()))); }

}  // namespace

void vFtpProp::SetupClient(TFtpClient* client) {
  client->HostName = server;
  client->UserName = userName;
  client->PassWord = password;
  client->Port = PortText(port);
  client->Passive = passive;
  client->OnRequestDone = [this](TFtpClient* sender, TFtpRequest request, int error) {
    FtpRequestDone(sender, request, error);
  };
  client->OnProgress = [this](TFtpClient* sender, int64_t count, bool& abort) { FtpProgress(sender, count, abort); };
  // Waiting requests keep the window alive, so Stop can be pressed.
  client->OnIdle = [] { ShellProgress(AnsiString(), -1); };
}

void vFtpProp::FtpRequestDone(TFtpClient*, TFtpRequest request, int error) {
  if (error != 0) {
    // A folder that exists already is what the upload wanted.
    requestOk = request == TFtpRequest::ftpMkd && error == 550 ? 1 : 0;
    return;
  }
  requestOk = 1;
  if (!IsFtpListing(request)) return;
  // One name a line, CR LF ended; the empty last line stays, as the
  // selection never takes it. Names may hold quotes, so quotes mean nothing.
  std::string text;
  ReadFileBytes(catalogFile, text);  // an unreadable listing lists nothing
  for (const std::string_view name : SplitCrLfLines(text)) listing.Add(new zvar(name));
}

void vFtpProp::FtpProgress(TFtpClient*, int64_t, bool& abort) {
  ShellProgress(statusText, -2);
  if (TransferStopRequested()) abort = true;
}

vFtpProp::CatalogMark::CatalogMark(const vFtpProp& item)
    : mark_(RemoveOnForcedEnd(item.catalogFile.str(), ForcedEndRemoval::quiet)) {}

vFtpProp::CatalogMark::~CatalogMark() { ForgetForcedEndMark(mark_); }

bool vFtpProp::FetchLogs() {
  const CatalogMark mark(*this);
  bool failed = false;
  fetched_ = true;
  namedNotFound.clear();
  auto client = std::make_unique<TFtpClient>();
  SetupClient(client.get());
  try {
    const AnsiString title = Tr("Downloading files from FTP");
    ShellMessage(title + " " + server + " ...");
    FOBJLIST<zvar> paths;
    zvar(remotePath).SplitByCharQuoted(paths, ';');
    for (int32_t p = 0; p < paths.count; ++p) {
      std::string path = paths.GetItem(p)->AsAnsiString().str();
      if (path.empty()) continue;
      for (char& c : path)
        if (c == '\\') c = '/';
      const size_t cut = path.rfind('/');
      const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
      const std::string mask = cut == std::string::npos ? path : path.substr(cut + 1);
      client->HostDirName = AnsiString(folder);

      ShellProgress(Tr("Getting list of files..."), -2);
      listing.DeleteAll();
      DeleteFile(catalogFile);
      client->DisplayFileFlag = false;
      try {
        client->HostFileName = AnsiString();
        client->LocalFileName = catalogFile;
        client->Binary = false;
        client->List();
      } catch (...) {
        failed = true;
        break;
      }
      if (requestOk == 0) {
        failed = true;
        ShellMessage(Tr("FTP file list failed."));
        TellReason(RequestFailure(*client));
        break;
      }

      ShellProgress("Ok.", -2);
      const AnsiString loginFailure = LogIn(*client);
      if (requestOk == 0) {
        failed = true;
        TellReason(loginFailure);
      }
      ShellProgress(title, 5);

      // A log named whole that the server does not have would leave its
      // hits out of the report without a word, as a missing disk log would.
      if (!mask.empty() && !HasWildcards(mask)) {
        bool listed = false;
        for (int32_t i = 0; !listed && i < listing.count; ++i) listed = listing.GetItem(i)->AsAnsiString().str() == mask;
        if (!listed) namedNotFound.push_back({Address(folder + "/" + mask), Tr("not on the FTP server")});
      }

      const std::string localFolder = WithoutTrailingDelimiter(ExpandPathMacros(this->localFolder).str());
      bool refused = false;
      for (int32_t i = 0; !failed && !mask.empty() && i < listing.count; ++i) {
        const std::string line = listing.GetItem(i)->AsAnsiString().str();
        if (line.empty() || !MatchWildcard(std::string_view(mask), std::string_view(line))) continue;
        if (!IsSafeListedName(line)) {
          // The other names are still fetched; the item fails at the end.
          ShellMessage(Tr("Refused file name from the server: ") + AnsiString(Printable(line)));
          refused = true;
          continue;
        }
        ShellProgress(title + " : " + AnsiString(line), -2);
        statusText = AnsiString(line);
        const AnsiString remoteFile(folder + "/" + line);
        ShellMessage(remoteFile);
        const AnsiString localPath(localFolder + "/" + line);
        const zvar localDir(localFolder);
        if (!QOLNS::DirExists(localDir)) ForceDirs(localDir);
        requestOk = 0;
        client->HostFileName = remoteFile;
        client->LocalFileName = AddTimeStampPrefix(localPath);
        bool raised = false;
        AnsiString why;
        try {
          client->Get();
        } catch (const Exception& e) {
          raised = true;
          why = e.Message;
        } catch (...) {
          raised = true;
        }
        if (raised) {
          ShellMessage(Tr("Failed downloading: ") + remoteFile + Tr(" to ") + localPath);
          TellReason(why);
          failed = true;
          break;
        }
        if (requestOk == 0) {
          failed = true;
          TellReason(RequestFailure(*client));
        }
      }
      if (refused) failed = true;
      client->Quit();
      if (failed) break;
    }
  } catch (...) {
    failed = true;
  }

  AnsiString closing;
  if (failed && TransferStopRequested())
    closing = Tr("User break.");
  else if (failed)
    closing = Tr("Downloading from FTP failed.");
  else
    closing = Tr("Downloading from FTP finished.");
  ShellMessage(closing);
  ShellProgress(closing, 100);
  DeleteFile(catalogFile);
  return !failed;
}

AnsiString vFtpProp::ExtractRemoteFolder(const AnsiString& remotePath) {
  std::string path = remotePath.str();
  for (char& c : path)
    if (c == '\\') c = '/';
  const size_t cut = path.rfind('/');
  return AnsiString(cut == std::string::npos ? std::string() : path.substr(0, cut + 1));
}

AnsiString vFtpProp::Address(const std::string& remotePath) const {
  std::string path = remotePath;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.starts_with('/')) path.insert(0, 1, '/');
  const AnsiString portText = PortText(port);
  return AnsiString("ftp://") + server + (portText == "21" ? AnsiString() : ":" + portText) + AnsiString(path);
}

AnsiString vFtpProp::DescribeSearch() const {
  AnsiString text;
  if (!fetched_) return text;
  FOBJLIST<zvar> paths;
  zvar(remotePath).SplitByCharQuoted(paths, ';');
  for (int32_t p = 0; p < paths.count; ++p) {
    const std::string path = paths.GetItem(p)->AsAnsiString().str();
    if (path.empty()) continue;
    if (!text.IsEmpty()) text += "; ";
    text += Address(path);
  }
  return text;
}

AnsiString vFtpProp::RequestFailure(const TFtpClient& client) {
  if (client.LastError == ftpErrAborted && TransferStopRequested()) return AnsiString();
  return client.FailureReason();
}

bool vFtpProp::RemoteFolderExists(const AnsiString& folder, TFtpClient* client, AnsiString* reason) {
  client->LocalFileName = AnsiString();
  client->HostFileName = AnsiString();
  client->HostDirName = folder;
  AnsiString why;
  if (!client->Cwd()) why = RequestFailure(*client);
  // A PWD that fails must not answer with an older folder.
  client->DirResult = AnsiString();
  if (!client->Pwd() && why.IsEmpty()) why = RequestFailure(*client);
  const bool exists = client->DirResult.str() == folder.str();
  if (!exists && reason) *reason = why;
  return exists;
}

bool vFtpProp::CreateRemoteFolders(const AnsiString& remoteRoot, const AnsiString& subFolder, TFtpClient* client,
                                   AnsiString* reason) {
  std::string sub = subFolder.str();
  for (char& c : sub)
    if (c == '\\') c = '/';
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= sub.size()) {
    size_t end = sub.find('/', start);
    if (end == std::string::npos) end = sub.size();
    if (end > start) levels.push_back(sub.substr(start, end - start));
    start = end + 1;
  }
  if (!RemoteFolderExists(remoteRoot, client, reason) || requestOk == 0) return false;
  std::string grown;
  for (const std::string& level : levels) {
    grown = grown.empty() ? level : grown + "/" + level;
    client->HostFileName = AnsiString(grown);
    client->Mkd();
    if (requestOk == 0) {
      if (reason) *reason = RequestFailure(*client);
      return false;
    }
  }
  return true;
}

bool vFtpProp::DeliverReport() {
  bool failed = false;
  auto client = std::make_unique<TFtpClient>();
  try {
    SetupClient(client.get());
  } catch (...) {
    failed = true;
  }
  const AnsiString title = Tr("Uploading files to FTP");
  ShellMessage(title + " " + server + " ...");
  ShellProgress(title, 0);

  vRepTargeter* targets = dynamic_cast<vRepTargeter*>(owner);
  const std::string expandedRoot = ExpandPathMacros(remotePath).str();
  std::string remoteRoot = expandedRoot;
  if (!remoteRoot.empty() && remoteRoot.back() == '/') remoteRoot.pop_back();
  if (expandedRoot.empty() || expandedRoot == "/") failed = true;
  const std::string folderKey = targets ? WithoutTrailingDelimiter(Lower(targets->GetReportFolder().str())) + "/" : std::string();

  // Why a login failed is worth a line: an unreachable server or a refused
  // password gets no other. A Stop needs none: "User break." says it.
  const AnsiString loginFailure = LogIn(*client);
  if (requestOk == 0) failed = true;
  TellReason(loginFailure);

  // A refused folder says why, as a refused login does.
  AnsiString folderFailure;
  if (!failed && !RemoteFolderExists(AnsiString(remoteRoot), client.get(), &folderFailure)) {
    ShellMessage(Tr("Error: destination directory not exists on the ftp server:"));
    ShellMessage(AnsiString(remoteRoot));
    failed = true;
  }

  if (!failed) {
    std::vector<vFtpUpload> uploads;
    std::vector<std::string> subFolders;
    const int count = targets ? targets->GetFileCount() : 0;
    for (int i = 0; i < count; ++i) {
      vFtpUpload u;
      u.local = targets->GetFileName(i);
      std::string relative = Lower(u.local.str());
      for (char& c : relative)
        if (c == '\\') c = '/';
      if (relative.starts_with(folderKey))
        relative.erase(0, folderKey.size());
      else
        relative = Lower(ExtractFileName(u.local).str());
      u.remote = remoteRoot + "/" + relative;
      const size_t cut = relative.rfind('/');
      if (cut != std::string::npos) u.subFolder = relative.substr(0, cut);
      if (!u.subFolder.empty() && std::find(subFolders.begin(), subFolders.end(), u.subFolder) == subFolders.end())
        subFolders.push_back(u.subFolder);
      uploads.push_back(std::move(u));
    }

    ShellProgress(Tr("Creating folders..."), -2);
    for (const std::string& sub : subFolders) {
      if (!CreateRemoteFolders(AnsiString(remoteRoot), AnsiString(sub), client.get(), &folderFailure)) {
        failed = true;
        break;
      }
    }

    if (!failed) failed = !vFtpStagedUpload(*this, *client, remoteRoot).Run(uploads);
  }
  TellReason(folderFailure);

  client->Quit();
  AnsiString closing;
  if (failed && TransferStopRequested())
    closing = Tr("User break.");
  else if (failed)
    closing = Tr("Uploading to FTP failed.");
  else
    closing = Tr("Uploading to FTP finished.");
  ShellMessage(closing);
  ShellProgress(closing, 100);
  return !failed;
}
