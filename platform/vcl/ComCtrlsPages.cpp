// TPageControl and TTabSheet.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdPaint.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Input.h"

namespace {

// Added on both sides in TabRect, so a caption 30 pixels wide gets a tab 42 wide.
constexpr int kTabPad = 6;     // on each side of a tab's caption
constexpr int kSheetInset = 4;  // between the frame and the sheet

}  // namespace

// Measures one line of text in pixels without drawing it: DT_CALCRECT makes DrawTextA only work
// out the rectangle. The tree view sizes its node texts with this as well.
TSize MeasureTabText(TFont* font, const AnsiString& text) {
  // A memory context of its own: measuring must not make the control's window early.
  static HDC dc = CreateCompatibleDC(0);
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.SetFont(font);
  RECT r{0, 0, 0, 0};
  DrawTextA(canvas.RequiredState(TCanvas::kFontValid), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  // The canvas lets go of the context before it is destroyed, since the static context serves the
  // next call too.
  canvas.SetHandle(0);
  return TSize(r.right - r.left, r.bottom - r.top);
}

// ---------------------------------------------------------------- TTabSheet

VCL_DEFINE_CLASS(TTabSheet)
void TTabSheet::RegisterProperties(TPropertyRegistrar<TTabSheet>& r) {
  // Form translation finds tab captions through this.
  r.String("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
  r.Integer("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::ImageIndex).SetDefault(-1);
  r.Integer("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex);
  r.Boolean("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).SetDefault(true);
  r.Event("OnHide");
  r.Event("OnShow");
}

// A sheet starts hidden. ShowPage makes it visible when it becomes the active page.
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetColor(clBtnFace);
  controlStyle_ << csAcceptsControls;
  SetVisible(false);
}

// The sheet takes itself out of the control's list, which would otherwise keep a pointer to a
// deleted sheet. If it was the active one, RemovePage brings up a neighbour.
TTabSheet::~TTabSheet() {
  Destroying();
  if (pageControl_) pageControl_->RemovePage(this);
}

// Moves the sheet between page controls, or detaches it when given null. RemovePage comes first
// because it clears pageControl_, and the parent is set before InsertPage, which places the sheet
// and may show it at once.
void TTabSheet::SetPageControl(TPageControl* pageControl) {
  if (pageControl_ == pageControl) return;
  if (pageControl_) pageControl_->RemovePage(this);
  SetParent(pageControl);
  if (pageControl) pageControl->InsertPage(this);
}

// Position among all pages, hidden tabs included, or -1 without a page control.
int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Moves the sheet within the page order, with the index clamped to the valid range. The index
// counts positions after the sheet has been taken out: in A, B, C, moving A to 2 leaves B, C and
// then appends A. The active page stays the same.
void TTabSheet::SetPageIndex(int index) {
  if (!pageControl_) return;
  auto& pages = pageControl_->pages_;
  index = std::clamp(index, 0, int(pages.size()) - 1);
  pages.erase(pages.begin() + PageIndex());
  pages.insert(pages.begin() + index, this);
  pageControl_->Invalidate();
}

// Position among the visible tabs, which differs from PageIndex once a tab is hidden: in A, B, C
// with B hidden, C has page index 2 but tab index 1. A hidden tab gives -1.
int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  const auto tabs = pageControl_->VisibleTabs();
  return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

// Affects the tab only. Hiding the tab of the active sheet leaves that sheet active and on show,
// and TPageControl::TabIndex then returns -1.
void TTabSheet::SetTabVisible(bool visible) {
  if (tabVisible_ == visible) return;
  tabVisible_ = visible;
  if (pageControl_) pageControl_->Invalidate();
}

void TTabSheet::EraseBackground(HDC dc) {
  if (!dc) return;
  HBRUSH brush = CreateSolidBrush(ColorToColorRef(Color()));
  RECT r{0, 0, ClientWidth(), ClientHeight()};
  ::FillRect(dc, &r, brush);
  // The brush is made anew for each erase, so it has to be freed here or GDI objects would pile
  // up.
  DeleteObject(brush);
}

void TTabSheet::Dispatch(TMessage& message) {
  TWinControl::Dispatch(message);
  // The tab shows the caption, grey while the sheet is disabled: the control
  // repaints when either changes.
  if ((message.Msg == CM_TEXTCHANGED || message.Msg == CM_ENABLEDCHANGED) && pageControl_)
    pageControl_->Invalidate();
}

// ---------------------------------------------------------------- TPageControl

VCL_DEFINE_CLASS(TPageControl)
void TPageControl::RegisterProperties(TPropertyRegistrar<TPageControl>& r) {
  r.Object("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  r.Boolean("HotTrack", &TPageControl::HotTrack, &TPageControl::HotTrack).SetDefault(false);
  r.Boolean("MultiLine", &TPageControl::MultiLine, &TPageControl::MultiLine).SetDefault(false);
  r.Integer("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight).SetDefault(0);
  r.Enumeration("TabPosition", &TPageControl::TabPosition, &TPageControl::TabPosition,
                {"tpTop", "tpBottom", "tpLeft", "tpRight"})
      .SetDefault(tpTop);
  r.Event("OnChange");
  r.Event("OnChanging");
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 289, 193);
  SetColor(clBtnFace);
  SetTabStop(true);
  controlStyle_ << csAcceptsControls;
  controlStyle_ >> csClickEvents;
}

// Clears the back pointers of the sheets, so that a sheet destroyed later does not call RemovePage
// on a control that is gone.
TPageControl::~TPageControl() {
  Destroying();
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return pages_[size_t(index)];
}

// Called by SetPageControl, whose early return keeps a sheet from being listed twice. The sheet is
// hidden and placed before it may be shown.
void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->pageControl_ = this;
  page->SetVisible(false);
  PlacePages();
  // The first sheet shows itself, as a new page control has nothing else to show.
  if (!activePage_) ShowPage(page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  const int index = int(it - pages_.begin());
  pages_.erase(it);
  page->pageControl_ = nullptr;
  if (activePage_ == page) {
    // Cleared before ShowPage, so that the departing sheet is not treated as the old page and gets
    // neither hidden nor an OnHide. The sheet that moved into its position follows, or the last
    // one: removing page 2 of three leaves two pages, and min(2, 1) picks page 1.
    activePage_ = nullptr;
    if (!ComponentState().Contains(csDestroying) && !pages_.empty())
      ShowPage(pages_[size_t(std::min(index, PageCount() - 1))]);
  }
  Invalidate();
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> tabs;
  for (TTabSheet* p : pages_)
    if (p->TabVisible()) tabs.push_back(p);
  return tabs;
}

// Switches the active sheet without asking OnChanging or raising OnChange; ChangeActivePage wraps
// it with those for user actions. activePage_ is set before OnShow and OnHide run, so handlers see
// the new state. The new sheet is brought up before the old one is hidden. Null leaves no sheet on
// show.
void TPageControl::ShowPage(TTabSheet* page) {
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  activePage_ = page;
  if (page) {
    PlacePages();
    page->SetVisible(true);
    page->BringToFront();
    if (page->OnShow) page->OnShow(page);
  }
  if (old) {
    old->SetVisible(false);
    if (old->OnHide) old->OnHide(old);
  }
  Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->PageControl() != this)
    throw EInvalidOperation("Tab sheet " + page->Name() + " is not in this page control");
  ShowPage(page);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

// An index out of range clears the active page, unlike SetTabIndex, which ignores one.
void TPageControl::SetActivePageIndex(int index) {
  ShowPage(index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr);
}

int TPageControl::TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }

void TPageControl::SetTabIndex(int index) {
  const auto tabs = VisibleTabs();
  if (index >= 0 && index < int(tabs.size())) ShowPage(tabs[size_t(index)]);
}

// Steps round the page list from current and wraps at both ends. When current is not listed, the
// start is chosen so that the first step lands on page 0 going forward or on the last page going
// back. The last of the n steps comes back to a listed current, so that may be the result when no
// other page qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  const int n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), current);
  int start = it == pages_.end() ? (goForward ? n - 1 : 0) : int(it - pages_.begin());
  int i = start;
  for (int step = 0; step < n; ++step) {
    // Adding n - 1 steps back without a negative remainder: with three pages, going back from 0
    // gives (0 + 2) % 3 = 2.
    i = (i + (goForward ? 1 : n - 1)) % n;
    TTabSheet* page = pages_[size_t(i)];
    if (!checkTabVisible || page->TabVisible()) return page;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
  if (page && page != activePage_) ChangeActivePage(page);
}

bool TPageControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

// The route for clicks and keys. OnChanging may refuse, in which case nothing has changed yet;
// OnChange follows once the new sheet is up. Returns whether the page was switched.
bool TPageControl::ChangeActivePage(TTabSheet* page) {
  if (page == activePage_) return false;
  if (!CanChange()) return false;
  ShowPage(page);
  Change();
  return true;
}

// Zero means that TabRect derives the height from the font. The sheets are placed again because
// their top edge depends on it.
void TPageControl::SetTabHeight(int height) {
  tabHeight_ = std::max(0, height);
  PlacePages();
  Invalidate();
}

// Tabs stand side by side from x = 2, each as wide as its caption plus padding. Captions 30 and 40
// wide give tabs from 2 to 44 and from 44 to 96. The index counts visible tabs, and an unknown one
// gives an empty rectangle, which callers take as no tab row.
TRect TPageControl::TabRect(int tabIndex) const {
  const auto tabs = VisibleTabs();
  if (tabIndex < 0 || tabIndex >= int(tabs.size())) return TRect();
  const int h = tabHeight_ > 0 ? tabHeight_ : MeasureTabText(Font(), "Wg").cy + 6;
  int x = 2;
  for (int i = 0; i < int(tabs.size()); ++i) {
    const int w = MeasureTabText(Font(), tabs[size_t(i)]->Caption()).cx + 2 * kTabPad;
    if (i == tabIndex) return TRect(x, 2, x + w, 2 + h);
    x += w;
  }
  return TRect();
}

// The active tab is tested with its enlarged outline, which overlaps its neighbours by two pixels.
// The first match wins, so the overlap on the left goes to the tab before it and the one on the
// right to the active tab.
int TPageControl::IndexOfTabAt(int x, int y) const {
  const int n = int(VisibleTabs().size());
  for (int i = 0; i < n; ++i) {
    TRect r = TabRect(i);
    if (TabIndex() == i) r = TRect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom);  // the raised active tab
    if (r.Contains(TPoint(x, y))) return i;
  }
  return -1;
}

TRect TPageControl::DisplayRect() const {
  TRect r(0, 0, Width(), Height());
  AdjustClientRect(r);
  return r;
}

// Works from the control's own size and ignores the rectangle passed in. At 289 by 193 with tabs
// ending at y = 22, the sheet area runs from (4, 26) to (285, 189). The max calls keep the size
// from going negative in a very small control.
void TPageControl::AdjustClientRect(TRect& rect) const {
  const TRect tab = TabRect(0);
  const int top = tab.IsEmpty() ? 0 : tab.Bottom;
  rect = TRect(kSheetInset, top + kSheetInset, std::max(kSheetInset, Width() - kSheetInset),
               std::max(top + kSheetInset, Height() - kSheetInset));
}

// Hidden sheets are placed too, so they already fit when they are shown.
void TPageControl::PlacePages() {
  const TRect r = DisplayRect();
  for (TTabSheet* page : pages_) page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPageControl::BoundsChanged() {
  TCustomControl::BoundsChanged();
  PlacePages();
}

void TPageControl::Paint() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  PaintSolid(canvas, TRect(0, 0, Width(), Height()), Color());
  const auto tabs = VisibleTabs();
  const TRect first = TabRect(0);
  const int bodyTop = first.IsEmpty() ? 0 : first.Bottom;
  PaintEdge(canvas, TRect(0, bodyTop, Width(), Height()), EDGE_RAISED, BF_RECT | BF_SOFT);
  const int active = TabIndex();
  for (int i = 0; i < int(tabs.size()); ++i) {
    TRect r = TabRect(i);
    // One pixel deeper than the other tabs, to cover the top edge of the frame painted before, so
    // that the active tab opens into its sheet.
    if (i == active) r = TRect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1);
    PaintSolid(canvas, r, Color());
    PaintEdge(canvas, r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    canvas->Font()->SetColor(Font()->Color());
    TRect text(r.Left + 1, r.Top + (i == active ? 1 : 2), r.Right - 1, r.Bottom);
    PaintControlText(canvas, tabs[size_t(i)]->Caption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                     Enabled() && tabs[size_t(i)]->Enabled());
    if (i == active && Focused()) {
      TRect focus(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 2);
      canvas->DrawFocusRect(focus);
    }
  }
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const int index = IndexOfTabAt(x, y);
  if (index < 0) return;
  if (CanFocus() && !Focused()) SetFocus();
  // Switches through ChangeActivePage, so OnChanging can still refuse the click.
  ChangeActivePage(VisibleTabs()[size_t(index)]);
}

// The inherited call runs first, so a handler that sets the key to 0 stops the page change. Keys
// used here are set to 0 in turn.
void TPageControl::KeyDown(WORD& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == VK_TAB && shift.Contains(ssCtrl)) {
    SelectNextPage(!shift.Contains(ssShift));
    key = 0;
  } else if (key == VK_RIGHT || key == VK_LEFT) {
    SelectNextPage(key == VK_RIGHT);
    key = 0;
  }
}

void TPageControl::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY && (message.WParam == VK_LEFT || message.WParam == VK_RIGHT)) {
    // Claims the left and right arrows for the control, so that they arrive in KeyDown instead of
    // moving the focus in the form.
    message.Result = 1;
    return;
  }
  // Ctrl+Tab anywhere on the pages turns the page.
  if (message.Msg == CM_CHILDKEY && message.WParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
    SelectNextPage(!(GetKeyState(VK_SHIFT) & 0x8000));
    message.Result = 1;
    return;
  }
  // The active tab's focus frame comes and goes with the focus.
  if (message.Msg == WM_SETFOCUS || message.Msg == WM_KILLFOCUS) Invalidate();
  TCustomControl::Dispatch(message);
}
