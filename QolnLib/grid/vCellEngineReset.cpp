/*
 * Brings a sheet to its starting state, whether it is new or being renewed. Modes, positions and
 * links to other objects are cleared, and the arrays get their copy modes and clearing values
 * before the default cell size is set. ConfigureFrom comes last, so what it takes from a fresh
 * OBJEQU_HOLDER overrides the values set before it.
 */
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"

void vCellEngine::RenewGrid() {
  KeepMatrix = MouseCaptured = RowMoving = ColMoving = RawValues = false;
  FixedRows = FixedCols = TopRow = LeftCol = 0;

  // The size and flag arrays move as plain memory.
  for (auto* a : {&RowHeights, &ColWidths}) a->flags &= uint8_t(~ElementWiseCopy);
  const bool shown = false;
  for (auto* a : {&RowHidden, &ColHidden}) {
    a->flags &= uint8_t(~ElementWiseCopy);
    a->SetClearingValue(shown);
  }
  RowVNames.flags |= ElementWiseCopy;
  const AnsiString noName;
  RowVNames.SetClearingValue(noName);

  MarkedCells.SetSize(0);
  for (int i = 0; i < 3; ++i) MarkedCells.Add(vPoint<int>(-1, 0));

  UnlinkEditConfigurator();
  InformedObject = nullptr;
  Book = nullptr;
  // A sheet being made has no parser yet; one renewed later loses its own.
  DeleteParser();
  // The standard types are registered just when the table is empty, so renewing a sheet does not
  // register them twice.
  if (vCellObjectTypesArray.count == 0) RegisterVCellStandardObjects();

  PressInFixedRows = PressInFixedCols = Sizing = InvalidateAll = false;
  SortOrder = 0;
  SkipPopupMenu = false;
  UpdateMatrixTopRow = UpdateMatrixLeftCol = UpdateMatrixStride = UpdateMatrixRows = 0;
  RememberedXPos = RememberedYPos = -1;
  OwnObjectIndex = OwnObjectCol = -1;

  SetDefaultCellSize(20, 16);
  OBJEQU_HOLDER defaults;
  ConfigureFrom(defaults, true);
}
