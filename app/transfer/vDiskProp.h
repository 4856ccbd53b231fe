// A disk item: log files named by paths and masks (in the source list), or
// the folder into which the finished report is copied (in the target list).
#pragma once

#include <vector>

#include "app/transfer/vOneLogSource.h"
#include "app/transfer/vSourceFilesLister.h"

class vDiskProp : public vOneLogSource {
public:
  // One or more paths separated by ";", each a file or a folder whose last
  // name may hold "*" and "?"; folder macros allowed.
  AnsiString pathOrMasks;
  bool includeSubDirs = false;

  ~vDiskProp() override = default;

  void SetDefaults() override;
  vStoredFields StoredFields() override;
  AnsiString GetDescription(bool detail, TCanvas* canvas, int maxWidth) override;
  AnsiString GetTypeName() override { return "Disk"; }
  void ExchangeWithPage(TfrmLogLoc* form, bool toPage) override;
  // Copies the target list's report files, sub-folders included, into the folder.
  bool DeliverReport() override;
  // The folder a target delivers into: macros expanded, absolute (a relative
  // one counts from the current folder, the program's), no trailing "/";
  // empty when none is set.
  AnsiString TargetFolder();
  // ListDiskFiles: the full names of the files the pieces of the text name.
  // A piece that names one file (no wildcard) that is not there goes to
  // namedNotFound instead, with the reason.
  void ListFiles(vDualList<zvar>& list) override;
  std::vector<vNamedFileNotFound> namedNotFound;
  // The pieces of the text the listing searches, each expanded and made
  // absolute as the target folder is.
  std::vector<AnsiString> SearchedPaths();
  // Those pieces, "; " between them, each marked when sub-folders count.
  AnsiString DescribeSearch();

private:
  void AddDiskFile(const AnsiString& path);
};
