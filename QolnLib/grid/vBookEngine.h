// vBookEngine: the book of one grid: its sheets in order with unique names,
// one of them current, the display driver all of them draw with, the shared
// paint context and lock, the image source and the option bytes every
// in-place editor takes over. It reports to the host through its informed
// object (sheet deleting 17, sheet created 18, change 14, page changing 20,
// page change 19) and keeps a second book, a sheet lister's, in step.
//
//   vBookEngine.cpp        construction, sheets made, copied, deleted, named
//   vBookEngineView.cpp    size, painting, the current sheet's properties
//   vBookEngineLister.cpp  the sheet lister kept in step
//   vBookEngineStore.cpp   the book in a package file, rows refreshed by VName
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/CANVASCOMMONSET.h"
#include "QolnLib/display/VCLDisplayDriver.h"
#include "QolnLib/display/vMREWSynchronizer.h"
#include "QolnLib/display/vNamedImageSource.h"
#include "QolnLib/grid/vCellEngine.h"
#include "platform/rtl/AnsiString.h"

class FPACK;
class vVariableValueSourcer;

// A reader/writer lock with the depths its holder took it to.
class vClassWithCriticalSection {
public:
  std::unique_ptr<vMREWSynchronizer> Lock = std::make_unique<vMREWSynchronizer>();
  int32_t ReadDepth = 0;
  int32_t WriteDepth = 0;

  virtual ~vClassWithCriticalSection() = default;
};

class vBookEngine : public vNamedObject, public vClassWithCriticalSection {
public:
  // Generated names: this word and a number.
  static constexpr const char* kSheetNameStem = "Лист";

  CANVASCOMMONSET CanvasSet;
  std::unique_ptr<VCLDisplayDriver> DisplayDriver;
  // The in-place editor's switches 0 to 7: overwrite, multi-line, continuous
  // line, keep selection, allow grow text, no cursor advance, allow delete,
  // higher highlight wins. The book sets five; multi-line and keep selection
  // keep the editor's own defaults.
  uint8_t InplaceEditOptions[8] = {0, 0, 0, 0, 1, 0, 1, 1};
  vVariableValueSourcer* InformedObject = nullptr;  // not owned
  int32_t VisualWidth = 0;
  int32_t VisualHeight = 0;
  std::unique_ptr<vNamedImageSource> ImageSource;
  vBookEngine* SheetLister = nullptr;  // the book that lists this one's sheets; not owned
  vBookEngine* ListedBook = nullptr;   // in a lister's book: the book it lists; not owned
  FOBJLIST<vCellEngine> Sheets;
  vCellEngine* SelectedSheet = nullptr;
  zvar SelectedName;
  // Makes each new sheet; empty for plain sheets.
  std::function<std::unique_ptr<vCellEngine>()> SheetMaker;

  vBookEngine();
  ~vBookEngine() override;
  vBookEngine(const vBookEngine&) = delete;
  vBookEngine& operator=(const vBookEngine&) = delete;

  // True for a name the book can hold and store: not empty, without ";"
  // (which separates the stored sheet list) and without a double quote.
  static bool IsValidSheetName(const AnsiString& name);

  // The sheet of that name, made when there is none (or when replaceExisting
  // deletes the one there was); null for a name the book cannot hold.
  vCellEngine* CreateSheet(const AnsiString& name, bool select, bool listerLoading, bool insertAfterCurrent,
                           bool replaceExisting);
  // A new sheet of that name holding a copy of the current one; null without
  // a current sheet or for a name the book cannot hold.
  vCellEngine* CreateSheetCopy(const AnsiString& name, bool select, bool listerLoading, bool insertAfterCurrent,
                               bool replaceExisting);
  // Deletes the named sheet (empty: the current one) unless it is the last;
  // a neighbour becomes current.
  void DeleteSheet(const zvar& name);
  // "Лист" and the first free number from the sheet count on; an empty text
  // when every number up to 65534 is taken.
  zvar GetUniqueSheetName();
  void ApplyProperty(bool checkFirstCell);
  void SizeChanged(int width, int height);
  void Paint();
  void CheckBookProp(bool listerLoading);
  void ForceSelectedInSheetLister(const AnsiString& name);

  // Replaces the current pocket of pack by every sheet (with withData their
  // cells) and the list "sheetsList"; always true.
  bool SaveTo(FPACK& pack, bool withData);
  // Replaces the sheets by those "sheetsList" names, the first current;
  // false, the book untouched, when the list is missing or empty.
  bool LoadFrom(FPACK& pack, bool withData);
  // Stores values (";"-separated) into every row of the current sheet whose
  // VName is name, or only the first, and redraws those rows.
  void RefreshRowByVName(const zvar& name, const zvar& values, bool firstOnly);

  // The first sheet of exactly that name, or null.
  vCellEngine* FindSheet(const AnsiString& name);
  int SheetCount() const { return Sheets.count; }

private:
  // SelectedName becomes name and SelectedSheet the sheet it names.
  void Select(const AnsiString& name);
  bool Send(int code, void* sender);
  // cePageChanging to the current sheet's informed object; yes without one.
  static bool AllowsPageChange(vCellEngine* current);
  static void AnnouncePage(vCellEngine* sheet);
};
