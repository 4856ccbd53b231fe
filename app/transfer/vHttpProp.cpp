#include "app/transfer/vHttpProp.h"

#include "QolnLib/services/StructTXTReader.h"
#include "app/common/vShellLink.h"

#include <memory>
#include <string>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/PathMacros.h"
#include "app/transfer/vTransferShared.h"
#include "platform/inet/HttpCli.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/MemoryStream.h"

void vHttpProp::SetDefaults() {
  url = "http://www.your-site.example/logs/access_log.1.gz";
  // A folder that exists for every user here; a Windows drive path never would.
  localFolder = "%MY_DOCUMENTS%/MyLogFiles";
  userName = AnsiString();
  password = AnsiString();
}

vStoredFields vHttpProp::StoredFields() {
  return {vStoredField::Text("httpUrl", vStoredForm::Raw, url),
          vStoredField::Text("httpUsername", vStoredForm::Raw, userName),
          vStoredField::Text("httpPassword", vStoredForm::Password, password),
          vStoredField::Text("httpDiskFold", vStoredForm::Encoded, localFolder)};
}

AnsiString vHttpProp::GetDescription(bool detail, TCanvas*, int) {
  return detail ? url : Tr("Download file:");
}

namespace {

// The address's last path segment: the text after its last "/", "\" or ":",
// so a stored name never holds a folder part.
AnsiString LastSegment(const AnsiString& address) {
  const std::string& text = address.str();
  const size_t cut = text.find_last_of("/\\:");
  return AnsiString(cut == std::string::npos ? text : text.substr(cut + 1));
}

AnsiString WithoutTrailingDelimiter(AnsiString folder) {
  while (folder.Length() > 1 && (folder.str().back() == '/' || folder.str().back() == '\\'))
    folder.str().pop_back();
  return folder;
}

}  // namespace

bool vHttpProp::FetchLogs() {
  auto client = std::make_unique<THttpCli>();
  client->Username = userName;
  client->Password = password;
  client->OnIdle = [] { ShellProgress(AnsiString(), -1); };
  bool failed = false;
  ShellMessage(Tr("Downloading files from HTTP") + " ...");

  FOBJLIST<zvar> addresses;
  zvar(url).SplitByCharQuoted(addresses, ';');
  for (int32_t i = 0; i < addresses.count; ++i) {
    const AnsiString address = addresses.GetItem(i)->AsAnsiString();
    if (address.IsEmpty()) continue;
    const AnsiString fileName = LastSegment(address);
    client->URL = address;
    ShellMessage(address);
    TMemoryStream stream;
    client->RcvdStream = &stream;
    // Each address stands alone: one that fails neither keeps the others'
    // answers from being stored nor goes unnamed among them.
    bool fetched = true;
    try {
      client->Get();
    } catch (...) {
      fetched = false;
      ShellMessage(Tr("Failed downloading: code ") + AnsiString(std::to_string(client->StatusCode)) +
                   ", " + client->ReasonPhrase + ": " + address);
    }
    client->RcvdStream = nullptr;
    if (!fetched) {
      failed = true;
      continue;
    }
    // The folder may name a macro, as the item's default does; a relative one
    // counts from the current folder, the program's.
    const AnsiString folderText = WithoutTrailingDelimiter(ExpandFileName(ExpandPathMacros(localFolder)));
    const AnsiString storedPath = AddTimeStampPrefix(folderText + "/" + fileName);
    const zvar folder(folderText);
    bool saved = QOLNS::DirExists(folder) || ForceDirs(folder);
    if (saved) {
      stream.SetPosition(0);
      saved = stream.SaveToFile(storedPath);
    }
    // A folder or file that cannot be written fails this item only.
    if (!saved) {
      failed = true;
      ShellMessage(Tr("Failed downloading: ") + address + Tr(" to ") + storedPath);
    }
  }

  AnsiString closing;
  if (failed && TransferStopRequested())
    closing = Tr("User break.");
  else if (failed)
    closing = Tr("Downloading from HTTP failed.");
  else
    closing = Tr("Downloading from HTTP finished.");
  ShellMessage(closing);
  ShellProgress(closing, 100);
  return !failed;
}
