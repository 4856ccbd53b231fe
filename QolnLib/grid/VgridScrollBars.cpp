// The two optional external scroll bars: a range of 0 to 1000000 on which
// the sheet maps its first scrolled column (row), kept in step after input.
#include "QolnLib/grid/Vgrid.h"
#include "platform/vcl/ScrollBar.h"

namespace {

void Attach(TScrollBar* bar, TVGrid* grid, bool vertical) {
  bar->SetParams(0, 0, TVGrid::kScrollBarRange);
  bar->OnScroll = [grid, vertical](TObject* sender, TScrollCode code, int& position) {
    if (vertical)
      grid->ScrollBarVertScroll(sender, code, position);
    else
      grid->ScrollBarHorzScroll(sender, code, position);
  };
  bar->FreeNotification(grid);
}

}  // namespace

void TVGrid::SetScrollBarHorz(TScrollBar* bar) {
  scrollBarHorz_ = bar;
  if (bar) Attach(bar, this, false);
}

void TVGrid::SetScrollBarVert(TScrollBar* bar) {
  scrollBarVert_ = bar;
  if (bar) Attach(bar, this, true);
}

void TVGrid::ScrollBarHorzScroll(TObject*, TScrollCode code, int& position) {
  ScrollBarScroll(false, code, position);
}

void TVGrid::ScrollBarVertScroll(TObject*, TScrollCode code, int& position) {
  ScrollBarScroll(true, code, position);
}

void TVGrid::ScrollBarScroll(bool vertical, TScrollCode code, int& position) {
  vCellEngine* s = Sheet();
  if (!s) return;
  if (s->InplaceEdit) {
    // Scrolling ends the editing as Enter would, keeping the text; the
    // scroll itself is dropped.
    TMessage enter;
    enter.Msg = WM_KEYDOWN;
    enter.WParam = VK_RETURN;
    WMKeyDown(enter);
    return;
  }
  if (!Focused() && CanFocus()) {
    s->Focused = true;
    SetFocus();
  }
  s = Sheet();
  if (!s) return;
  vDirectionSet direction;
  bool byPage = false;
  switch (code) {
    case scLineUp: direction.Include(vertical ? vbUp : vbLeft); break;
    case scLineDown: direction.Include(vertical ? vbDown : vbRight); break;
    case scPageUp:
      direction.Include(vertical ? vbUp : vbLeft);
      byPage = true;
      break;
    case scPageDown:
      direction.Include(vertical ? vbDown : vbRight);
      byPage = true;
      break;
    case scTrack:
      // Each step of a thumb drag moves the first cell and repaints through
      // invalidation; no messages are pumped here, so nothing can delete
      // the sheet under the drag.
      UnderWriteLock([&] {
        s->SetFirstCellBySBPosition(position, vertical);
        s->Invalidate();
      });
      return;
    default: break;
  }
  UnderWriteLock([&] {
    const bool moved = s->ScrollWindow(direction, byPage);
    position = s->CalcSBPosition(vertical);
    if (moved) s->Invalidate();
  });
  if (Sheet()) SyncScrollPages();
}

void TVGrid::SyncBar(TScrollBar* bar, bool vertical, bool withPosition) {
  vCellEngine* s = Sheet();
  if (!bar || !s) return;
  if (withPosition) {
    bar->SetPosition(s->CalcSBPosition(vertical));
    if (bar->Focused()) SetFocus();
  }
  const int before = bar->PageSize();
  bar->SetPageSize(s->CalcSBPageSize(vertical, bar->Max(), bar->Min()));
  if (bar->PageSize() != before) bar->Invalidate();
}

void TVGrid::SyncScrollBars() {
  SyncBar(scrollBarHorz_, false, true);
  SyncBar(scrollBarVert_, true, true);
}

void TVGrid::SyncScrollPages() {
  SyncBar(scrollBarHorz_, false, false);
  SyncBar(scrollBarVert_, true, false);
}
