// The source list: where the log files come from. Its items name them on
// disk (ListFiles) or fetch them from servers (FetchAll).
#pragma once

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vSourceFilesLister.h"

class vLogSourcer : public vCustomPropCollection, public vSourceFilesLister {
public:
  // Stored as the list's own key "diskTargetLogPath"; folder macros allowed.
  AnsiString logFolder;
  // The log files found by the last ListFiles, full paths.
  vDualList<zvar> fileList;

  // As the application creates it: "logSrc", "LS", "%LOG_FOLDER%".
  vLogSourcer();
  ~vLogSourcer() override = default;

  AnsiString GetTargetFolder() override;
  vStoredFields OwnStoredFields() override;
  // An empty or absent key keeps the folder.
  void ReadOwnSettings(StructTXTReader* object) override;
  // Every item's names in list order, each name once (first occurrence kept;
  // letter case counts).
  bool ListFiles() override;
  int GetFileCount() override { return fileList.count; }
  AnsiString GetFileName(int index) override;
  // The named files not found (disk items, and FTP items at their last
  // download), each name once.
  std::vector<vNamedFileNotFound> NamedFilesNotFound() override { return namedNotFound_; }
  // The disk items' pieces that name one file each.
  std::vector<AnsiString> NamedFiles() override;

  // Disk, FTP and HTTP items name or fetch logs; a mail item does not.
  bool IsItsKind(std::string_view typeName) const override;

  // Every item fetches, whatever the others did; true when all succeeded.
  bool FetchAll();

  // The paths and masks the disk items search, expanded, and the remote
  // paths the FTP items downloaded from, "; " between them, for a run that
  // found nothing; empty when no item names any.
  AnsiString DescribeSearch();

private:
  std::vector<vNamedFileNotFound> namedNotFound_;
};
