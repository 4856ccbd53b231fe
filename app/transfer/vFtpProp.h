// An FTP item: log files downloaded from a server (source list) or the
// report uploaded to a server folder (target list).
#pragma once

#include <cstdint>

#include "QolnLib/core/FOBJLIST.h"
#include "app/transfer/vOneLogSource.h"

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

  vFtpProp();
  ~vFtpProp() override = default;

  void SetDefaults() override;
  AnsiString GetSettingsText() override;
  void ReadSettings(StructTXTReader* object) override;
  AnsiString GetDescription(bool detail, TCanvas* canvas, int maxWidth) override;
  AnsiString GetTypeName() override { return "FTP"; }
  // Download and upload wait for the FTP client; until then they fail with a
  // message line.
  bool FetchLogs() override;
  bool DeliverReport() override;
};
