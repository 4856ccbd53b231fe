// An HTTP item: a log file downloaded from an address (source list only).
#pragma once

#include "app/transfer/vOneLogSource.h"

class vHttpProp : public vOneLogSource {
public:
  AnsiString url;
  AnsiString userName;
  AnsiString password;     // plain in memory; stored scrambled and encoded
  AnsiString localFolder;  // where the download goes

  ~vHttpProp() override = default;

  void SetDefaults() override;
  vStoredFields StoredFields() override;
  AnsiString GetDescription(bool detail, TCanvas* canvas, int maxWidth) override;
  AnsiString GetTypeName() override { return "HTTP"; }
  void ExchangeWithPage(TfrmLogLoc* form, bool toPage) override;
  // Every address into the local folder, named by the time-stamp prefix and
  // the address's last segment; after a failure the remaining addresses are
  // still asked for but nothing more is stored.
  bool FetchLogs() override;
};
