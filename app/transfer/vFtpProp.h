// An FTP item: log files downloaded from a server (source list) or the
// report uploaded to a server folder (target list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QolnLib/core/FOBJLIST.h"
#include "app/transfer/vOneLogSource.h"
#include "app/transfer/vSourceFilesLister.h"

class TFtpClient;
enum class TFtpRequest : uint8_t;

// One report file of an upload. Local names keep their case; only what goes
// to the server is lower case.
struct vFtpUpload {
  AnsiString local;
  std::string remote;
  std::string subFolder;
};

class vFtpProp : public vOneLogSource {
public:
  // Transfer state, never stored.
  FOBJLIST<zvar> listing;  // the last remote name listing
  AnsiString catalogFile;  // where the server's listing is written
  uint8_t requestOk = 0;   // outcome of the last completed request
  AnsiString statusText;   // the transfer's progress line

  AnsiString server;
  AnsiString remotePath;  // source: remote log file or mask; target: remote folder
  AnsiString port;        // a text, as typed
  AnsiString userName;
  AnsiString password;    // plain in memory; stored scrambled and encoded
  AnsiString localFolder; // where downloads go; folder macros allowed
  bool passive = false;
  // Of the last download: the remote files named whole (no "*" or "?") that
  // the server's listing did not hold, as addresses, each with the reason.
  std::vector<vNamedFileNotFound> namedNotFound;

  vFtpProp();
  ~vFtpProp() override = default;

  void SetDefaults() override;
  vStoredFields StoredFields() override;
  AnsiString GetDescription(bool detail, TCanvas* canvas, int maxWidth) override;
  AnsiString GetTypeName() override { return "FTP"; }
  void ExchangeWithPage(TfrmLogLoc* form, bool toPage) override;
  // Source: every file the remote paths' masks select, stored with the
  // time-stamp prefix. Target: the report folder with its sub-folders, names
  // in lower case below the remote folder.
  bool FetchLogs() override;
  bool DeliverReport() override;

  // While one lives, the catalog file is marked for a forced end to remove:
  // a run ended by a signal while a listing is slow leaves no listing in
  // the run-time tree.
  class CatalogMark {
  public:
    explicit CatalogMark(const vFtpProp& item);
    ~CatalogMark();
    CatalogMark(const CatalogMark&) = delete;
    CatalogMark& operator=(const CatalogMark&) = delete;

  private:
    int mark_;
  };

  // Server, login, port, mode and the two events below, bound to this item.
  void SetupClient(TFtpClient* client);
  void FtpRequestDone(TFtpClient* client, TFtpRequest request, int error);
  // Shows statusText; Stop abandons the running transfer.
  void FtpProgress(TFtpClient* client, int64_t byteCount, bool& abort);

  // The folder part of a remote path with its trailing delimiter.
  static AnsiString ExtractRemoteFolder(const AnsiString& remotePath);
  // True when the server reports exactly folder after entering it; reason,
  // when given, gets the server's reply or the connection error of a refusal.
  bool RemoteFolderExists(const AnsiString& folder, TFtpClient* client, AnsiString* reason = nullptr);
  // Creates every level of subFolder below remoteRoot; existing ones pass.
  bool CreateRemoteFolders(const AnsiString& remoteRoot, const AnsiString& subFolder, TFtpClient* client,
                           AnsiString* reason = nullptr);
  // Why the client's last request failed, for a person; empty after a
  // success, or when a Stop ended it ("User break." says why).
  static AnsiString RequestFailure(const TFtpClient& client);

  // The remote paths a download searched, as addresses ("ftp://server/path"),
  // "; " between them; empty before the item's first download.
  AnsiString DescribeSearch() const;
  // A remote path as an address that names the server.
  AnsiString Address(const std::string& remotePath) const;

private:
  // The upload's steps reach the item's texts and transfer state.
  friend class vFtpStagedUpload;

  bool fetched_ = false;  // a download ran
};
