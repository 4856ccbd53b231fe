// The control's event sink: each numbered event of the book and its sheets
// becomes calls of the control's published events, and what the handlers
// leave in the answer or the argument fields goes back to the sender.
#include "QolnLib/grid/VgridInformator.h"

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/grid/Vgrid.h"

TVGridEventInformator::~TVGridEventInformator() = default;

AnsiString TVGridEventInformator::GetVarValue(const AnsiString&, bool*, bool) { return AnsiString(); }

bool TVGridEventInformator::GetAnswer(AnsiString&) { return true; }

namespace {

// Button and shift of the VCL made from the sheet's last shift state; a
// state without a button passes the left one.
struct VclKeys {
  TMouseButton button = mbLeft;
  TShiftState shift;
  explicit VclKeys(const vCellEngine* sheet) {
    if (sheet) vShiftStateToVCL(sheet->ShiftState, button, shift);
  }
};

}  // namespace

bool TVGridEventInformator::SendCommandArg(int code, void* sender) {
  TVGrid* g = Owner;
  if (!g) return true;
  auto* sheet = static_cast<vCellEngine*>(sender);
  bool answer = true;
  const auto syncBars = [g] {
    if (g->Sheet()) g->SyncScrollBars();
  };
  const auto mouseCell = [&](const TVGridMouseCellEvent& cell, const TMouseEvent& plain) {
    if (!cell && !plain) return;
    const VclKeys k(sheet);
    if (cell) cell(g, sheet, k.button, k.shift, IntArg3, IntArg4, IntArg1, IntArg2);
    if (plain) plain(g, k.button, k.shift, IntArg3, IntArg4);
  };
  const auto keyCell = [&](const TVGridKeyCellEvent& handler) {
    if (!handler) return;
    const VclKeys k(sheet);
    WORD key = WORD(uint32_t(IntArg1) & 0xFFFF);
    handler(g, sheet, key, k.shift);
    IntArg1 = int32_t(key);
  };
  const auto beginning = [&](const TVGridSizingBeginEvent& handler, bool columns) {
    if (!handler) return;
    const VclKeys k(sheet);
    handler(g, sheet, k.button, k.shift, columns, answer, IntArg3, IntArg4, IntArg1, IntArg2);
  };
  const auto ending = [&](const TVGridMouseCellEvent& handler) {
    if (!handler) return;
    const VclKeys k(sheet);
    handler(g, sheet, k.button, k.shift, IntArg3, IntArg4, IntArg1, IntArg2);
  };
  switch (code) {
    case ceClickCell:
      if (g->OnClick) g->OnClick(g);
      if (g->OnClickCell) g->OnClickCell(g, sheet, IntArg1, IntArg2);
      break;
    case ceDblClickCell:
      if (g->OnDblClickCell) g->OnDblClickCell(g, sheet, IntArg1, IntArg2);
      break;
    case ceMouseUpCell: mouseCell(g->OnMouseUpCell, g->OnMouseUp); break;
    case ceMouseDownCell: mouseCell(g->OnMouseDownCell, g->OnMouseDown); break;
    case ceMouseMoveCell: {
      if (!g->OnMouseMoveCell && !g->OnMouseMove) break;
      const VclKeys k(sheet);
      if (g->OnMouseMoveCell) g->OnMouseMoveCell(g, sheet, k.button, k.shift, IntArg3, IntArg4, IntArg1, IntArg2);
      if (g->OnMouseMove) g->OnMouseMove(g, k.shift, IntArg3, IntArg4);
      break;
    }
    case ceKeyUpCell: keyCell(g->OnKeyUpCell); break;
    case ceKeyDownCell: keyCell(g->OnKeyDownCell); break;
    case ceSizingBeginCol: beginning(g->OnSizingBegin, true); break;
    case ceSizingBeginRow: beginning(g->OnSizingBegin, false); break;
    case ceSizingEnd: ending(g->OnSizingEnd); break;
    case ceMovingBeginRow: beginning(g->OnMovingBegin, false); break;
    case ceMovingBeginCol: beginning(g->OnMovingBegin, true); break;
    case ceMovingEnd: ending(g->OnMovingEnd); break;
    case ceChange:
      if (g->OnChange) g->OnChange(g, sheet);
      syncBars();
      break;
    case ceApplyEditText:
      if (g->OnApplyEditText) g->OnApplyEditText(g, sheet, TextArg, answer, IntArg1, IntArg2);
      break;
    case ceApplyClpText:
      if (g->OnApplyClpText) {
        // The sheet asks before it reads the clipboard: the handler sees no text.
        AnsiString none;
        g->OnApplyClpText(g, sheet, none, answer, IntArg1, IntArg2);
      }
      break;
    case cePageChange:
      if (g->OnPageChange) g->OnPageChange(g, sheet);
      syncBars();
      break;
    case cePageChanging:
      if (g->OnPageChanging) g->OnPageChanging(g, sheet, answer);
      break;
    case ceAllowChangeCell:
      if (g->OnAllowChangeCell) g->OnAllowChangeCell(g, sheet, answer, IntArg1, IntArg2);
      syncBars();
      break;
    case ceMouseWheelCell:
      if (g->OnMouseWheelCell) {
        // The sheet hands over only the pointer; no wheel amount reaches here.
        bool handled = false;
        const TPoint at(IntArg1, IntArg2);
        g->OnMouseWheelCell(g, sheet, VclKeys(sheet).shift, 0, at, handled);
        IntArg1 = handled ? 1 : 0;
      }
      syncBars();
      break;
    case ceGetWindowHandle: IntArg1 = int32_t(g->Handle()); break;
    case ceGetHost:
      // An address does not fit the 32-bit field: the control comes in PtrArg.
      PtrArg = g;
      break;
    default: break;
  }
  return answer;
}
