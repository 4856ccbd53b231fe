// The target list: where a finished report goes. ListFiles lists the report
// folder; DeliverAll hands it to every target item.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"
#include "app/transfer/vCustomPropCollection.h"
#include "app/transfer/vSourceFilesLister.h"

class vRepTargeter : public vCustomPropCollection, public vSourceFilesLister {
public:
  // The report template folder's name, stored as "activeReportTemplateName".
  AnsiString templateName;
  // The folder whose files are delivered, stored as "diskTargetRepPath".
  AnsiString reportPath;
  // The report files found by the last ListFiles, full paths.
  vDualList<zvar> fileList;
  // Files that may lie in the report folder but are no part of the report
  // (the filtered output of the last analysis): the report build leaves them
  // where they are and no target receives them.
  std::vector<AnsiString> notReportFiles;
  // Where the last DeliverAll put the whole report: one text per target that
  // succeeded (a disk target's folder, else the item's main value).
  std::vector<AnsiString> deliveredTo;
  // The line that says a target got the whole report though a stop came.
  static AnsiString DeliveredBeforeStopLine(const AnsiString& place);
  // Where a target that succeeded holds the report, for that line: a disk
  // target's folder, else the item's main value.
  static AnsiString DeliveryPlace(vOneLogSource& item);

  // As the application creates it: "repTrg", "RT", "%REP_FOLDER%", "default".
  vRepTargeter();
  ~vRepTargeter() override = default;

  // Two statements, so that each value reads back under its own key.
  vStoredFields OwnStoredFields() override;
  // An empty or absent template name reads as "default".
  void ReadOwnSettings(StructTXTReader* object) override;
  // Every file of the report folder and its sub-folders that "*.*" matches,
  // the top folder's first; names beginning with "#" and notReportFiles are
  // left out.
  bool ListFiles() override;
  int GetFileCount() override { return fileList.count; }
  AnsiString GetFileName(int index) override;

  // The report path expanded, without a trailing delimiter.
  AnsiString GetReportFolder();
  // Disk, FTP and mail items deliver; an HTTP item does not.
  bool IsItsKind(std::string_view typeName) const override;
  // Lists the report once, then every item delivers, whatever the others
  // did; true when all succeeded. A list without an item that delivers says
  // the report went nowhere and fails: the report the site shows is not
  // this run's.
  bool DeliverAll();

private:
  void AddReportFile(const AnsiString& path);
  // The files and folders of notReportFiles that are there, by identity.
  std::vector<std::pair<uint64_t, uint64_t>> notReportIds_;
};

// Older projects wrote the target list's two keys as one statement
// ("diskTargetRepPath='a'activeReportTemplateName='b'"), which reads as
// neither key. The project reader passes the project text through this
// before parsing it, so that both keys read again.
AnsiString SeparateTargetListKeys(const AnsiString& text);
