// Common controls: the page control with its tab sheets, the tree view with
// its nodes, the header control with its sections, and the date and time
// picker. Each holds its state, fires its events only for the user's
// actions (code that sets a value hears nothing), and paints itself in the
// classic 3-D look.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"
#include "platform/win32/Window.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DropDownWindow.h"
#include "platform/vcl/StdCtrls.h"  // TAlignment

class TImageList;

// The size of a one-line caption ("&" marks a hotkey) in a font, without any window.
TSize MeasureTabText(TFont* font, const AnsiString& text);

// ---------------------------------------------------------------- pages

class TPageControl;

class TTabSheet : public TWinControl {
  VCL_DECLARE_CLASS(TTabSheet, TWinControl)

public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return pageControl_; }
  // Moves the sheet to a page control (nullptr: takes it out).
  void SetPageControl(TPageControl* pageControl);
  // The position among the control's pages; -1 without one.
  int PageIndex() const;
  void SetPageIndex(int index);
  // The position among the shown tabs; -1 when its tab is hidden.
  int TabIndex() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool visible);
  int ImageIndex = -1;
  bool Highlighted = false;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

  void Dispatch(TMessage& message) override;

protected:
  void EraseBackground(HDC dc) override;

private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

// The tabs run along the top; the active sheet fills the area below them.
class TPageControl : public TCustomControl {
  VCL_DECLARE_CLASS(TPageControl, TCustomControl)

public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return int(pages_.size()); }
  // Throws EListError outside 0..PageCount()-1.
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return activePage_; }
  // A sheet of another control is refused (EInvalidOperation); nullptr shows none.
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  // An index outside the pages shows none.
  void SetActivePageIndex(int index);
  // The active page's position among the shown tabs; -1 for none.
  int TabIndex() const;
  void SetTabIndex(int index);
  // The page after (or before) current whose tab is shown, wrapping; nullptr when none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // As a user's Ctrl+Tab: OnChanging may refuse, OnChange follows.
  void SelectNextPage(bool goForward, bool checkTabVisible = true);

  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int height);
  // The rectangle of the tab at a position among the shown tabs.
  TRect TabRect(int tabIndex) const;
  // The position among the shown tabs under a client point; -1 for none.
  int IndexOfTabAt(int x, int y) const;
  // The area the active sheet fills.
  TRect DisplayRect() const;
  TImageList* Images = nullptr;
  bool HotTrack = false;
  bool MultiLine = false;
  TTabPosition TabPosition = tpTop;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

  void Dispatch(TMessage& message) override;

protected:
  virtual bool CanChange();
  virtual void Change();
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void BoundsChanged() override;
  void AdjustClientRect(TRect& rect) const override;

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  // A user's choice of page: OnChanging, the change, OnChange.
  bool ChangeActivePage(TTabSheet* page);
  void ShowPage(TTabSheet* page);
  void PlacePages();
  std::vector<TTabSheet*> VisibleTabs() const;

  std::vector<TTabSheet*> pages_;  // the sheets are owned by their owners
  TTabSheet* activePage_ = nullptr;
  int tabHeight_ = 0;  // 0: from the font
};

// ---------------------------------------------------------------- tree

class TTreeNodes;
class TCustomTreeView;

class TTreeNode : public TPersistent {
  VCL_DECLARE_CLASS(TTreeNode, TPersistent)

public:
  TTreeNode(TTreeNodes* owner, TTreeNode* parent);
  ~TTreeNode() override;

  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& text);
  void* Data = nullptr;
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  int SelectedIndex = -1;
  int StateIndex = -1;

  TTreeNodes* Owner() const { return owner_; }
  TCustomTreeView* TreeView() const;
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return int(children_.size()); }
  // Throws EListError outside 0..Count()-1.
  TTreeNode* Item(int index) const;
  TTreeNode* operator[](int index) const { return Item(index); }
  int Index() const;
  int Level() const;
  // The position in the depth-first order of all nodes.
  int AbsoluteIndex() const;
  // Children exist, or the node is marked as having them (a button without children).
  bool HasChildren() const { return hasChildren_ || !children_.empty(); }
  void SetHasChildren(bool v);

  TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* getNextSibling() const;
  TTreeNode* getPrevSibling() const;
  // The next node in depth-first order, whether shown or not.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // The next node a user sees (parents expanded).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool IsVisible() const;
  bool HasAsParent(const TTreeNode* node) const;

  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v);
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  void SetSelected(bool v);
  bool Focused() const { return Selected(); }
  void MakeVisible();
  // Opens the in-place editor of the node's text (see TCustomTreeView); false
  // when the tree is read-only or OnEditing refuses.
  bool EditText();
  // Ends the node's editing: the typed text is kept unless cancel is set.
  void EndEdit(bool cancel);
  // The row of the node in the tree's client area (text only with textOnly).
  TRect DisplayRect(bool textOnly) const;
  // Frees the node with its children.
  void Delete();
  void DeleteChildren();

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  void Changed();

  TTreeNodes* owner_;
  TTreeNode* parent_;
  std::vector<TTreeNode*> children_;  // owned
  AnsiString text_;
  int imageIndex_ = -1;
  bool expanded_ = false;
  bool hasChildren_ = false;
};

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

class TTreeNodes : public TPersistent {
  VCL_DECLARE_CLASS(TTreeNodes, TPersistent)

public:
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;

  TCustomTreeView* Owner() const { return owner_; }
  // All nodes at every level.
  int Count() const;
  // The node at a depth-first position; throws EListError outside the nodes.
  TTreeNode* Item(int index) const;
  TTreeNode* operator[](int index) const { return Item(index); }
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  int RootCount() const { return int(roots_.size()); }

  // Last among sibling's siblings (the roots for nullptr).
  TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
  TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, void* data);
  TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& text);
  // Last (or first) child of parent (a root for nullptr).
  TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
  TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
  TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text);
  // Just before sibling (last root for nullptr).
  TTreeNode* Insert(TTreeNode* sibling, const AnsiString& text);
  TTreeNode* InsertObject(TTreeNode* sibling, const AnsiString& text, void* data);
  void Delete(TTreeNode* node);
  void Clear();
  void BeginUpdate() { ++updating_; }
  void EndUpdate();

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* AddNode(TTreeNode* relative, const AnsiString& text, void* data, TNodeAttachMode mode);
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
  void Changed();
  void Unlink(TTreeNode* node);

  TCustomTreeView* owner_;
  std::vector<TTreeNode*> roots_;  // owned
  int updating_ = 0;
  bool clearing_ = false;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
// Compare < 0 puts Node1 first; Data is the value given to CustomSort (0 otherwise).
using TTVCompareEvent = std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
// S is the typed text; the handler may change it.
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, AnsiString& S)>;

// When the tree keeps its nodes sorted: stText and stBoth also when nodes
// are added or renamed; every kind when set and by AlphaSort.
enum TSortType { stNone, stData, stText, stBoth };

enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
enum TCustomDrawStateFlag { cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot,
                            cdsMarked, cdsIndeterminate };
using TCustomDrawState = TSet<TCustomDrawStateFlag>;
// The handlers draw on Sender->Canvas(); DefaultDraw false leaves out the
// tree's own drawing (of the whole tree, or of the node). An item handler
// may instead set the canvas's font and brush, which the node is drawn with.
using TTVCustomDrawEvent = std::function<void(TCustomTreeView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawEvent =
    std::function<void(TCustomTreeView* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawItemEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                       bool& PaintImages, bool& DefaultDraw)>;

class TTreeLabelEdit;

enum THitTest { htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel, htOnRight,
                htOnStateIcon, htToLeft, htToRight };
using THitTests = TSet<THitTest>;

class TCustomTreeView : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomTreeView, TCustomControl)

public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return items_.get(); }
  TTreeNode* Selected() const { return selected_; }
  // Selecting in code runs no OnChanging and no OnChange.
  void SetSelected(TTreeNode* node);
  TTreeNode* TopItem() const { return topItem_; }
  void SetTopItem(TTreeNode* node);
  // The node on the row at client y (any x); nullptr for none.
  TTreeNode* GetNodeAt(int x, int y) const;
  THitTests GetHitTestInfoAt(int x, int y) const;
  void FullExpand();
  void FullCollapse();
  int VisibleCount() const;

  bool ShowLines = true;
  bool ShowButtons = true;
  bool ShowRoot = true;
  bool HideSelection = true;
  bool ReadOnly = false;
  bool AutoExpand = false;
  bool RowSelect = false;
  int Indent() const { return indent_; }
  void SetIndent(int indent);
  TImageList* Images = nullptr;
  int RowHeight() const;

  // Milliseconds between a user's change of the selected node and OnChange;
  // a further change within them starts the wait again, so stepping quickly
  // through nodes reports only where it stopped. 0: at once.
  int ChangeDelay() const { return changeDelay_; }
  void SetChangeDelay(int ms) { changeDelay_ = std::max(0, ms); }
  // A right press on a node selects it, as a left press does.
  bool RightClickSelect = false;
  TSortType SortType() const { return sortType_; }
  void SetSortType(TSortType type);
  // Sorts the roots (and with recurse every level) by OnCompare, or else by
  // text, case-blind; equal nodes keep their order.
  bool AlphaSort(bool recurse = true);
  // The same with data handed to OnCompare.
  bool CustomSort(int data, bool recurse = true);
  // The label editor is open (F2 on the selected node, or EditText).
  bool IsEditing() const { return editing_ != nullptr; }
  TTreeNode* EditingNode() const { return editing_; }

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;
  TTVCompareEvent OnCompare;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  // Asked before a node's picture is drawn: the handler may set the node's
  // ImageIndex (SelectedIndex for the selected node).
  TTVExpandedEvent OnGetImageIndex;
  TTVExpandedEvent OnGetSelectedIndex;
  TTVCustomDrawEvent OnCustomDraw;
  TTVCustomDrawItemEvent OnCustomDrawItem;
  TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
  TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
  void DblClick() override;
  virtual bool CanChange(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  virtual bool CanExpand(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);

private:
  friend class TTreeNode;
  friend class TTreeNodes;
  friend class TTreeLabelEdit;
  // A user's choice of node: OnChanging may refuse; OnChange follows.
  void UserSelect(TTreeNode* node);
  void NodeGoing(TTreeNode* node);
  // Expansion by the user or by code through the node, with the events.
  void DoExpand(TTreeNode* node, bool expand);
  int RowOf(const TTreeNode* node) const;
  TTreeNode* NodeAtRow(int row) const;
  int NodeLeft(const TTreeNode* node) const;
  void KeepTopValid();
  void PaintItem(TCanvas* canvas, TTreeNode* node, int y);
  void PaintNode(TCanvas* canvas, TTreeNode* node, int y, bool paintImages);
  TRect ButtonRect(const TTreeNode* node, int y) const;
  // OnChange now, with any delayed one dropped; or after ChangeDelay.
  void ChangeNow(TTreeNode* node);
  void ChangeSoon(TTreeNode* node);
  // Sorting: one list of siblings, or all of them.
  int CompareNodes(TTreeNode* a, TTreeNode* b, int data);
  void SortSiblings(std::vector<TTreeNode*>& siblings, int data, bool recurse);
  void SortAfterChange(TTreeNode* parent, bool renamed);
  bool StartEditing(TTreeNode* node);
  void FinishEditing(bool cancel);

  std::unique_ptr<TTreeNodes> items_;
  TTreeNode* selected_ = nullptr;
  TTreeNode* topItem_ = nullptr;
  int indent_ = 19;
  int changeDelay_ = 0;
  bool changePending_ = false;
  TSortType sortType_ = stNone;
  TTreeNode* editing_ = nullptr;
  TTreeLabelEdit* editor_ = nullptr;  // a child control, made at the first edit
};

class TTreeView : public TCustomTreeView {
  VCL_DECLARE_CLASS(TTreeView, TCustomTreeView)

public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// The edit a tree view lays over the text of the node being renamed.
class TTreeLabelEdit : public TCustomEdit {
  VCL_DECLARE_CLASS(TTreeLabelEdit, TCustomEdit)

public:
  explicit TTreeLabelEdit(TComponent* owner) : TCustomEdit(owner) {}
  void Dispatch(TMessage& message) override;

protected:
  // Enter keeps the text, Escape drops it; losing the focus keeps it.
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  void DoExit() override;

private:
  friend class TCustomTreeView;
  TCustomTreeView* tree_ = nullptr;
};

// ---------------------------------------------------------------- header

class THeaderSections;
class TCustomHeaderControl;

class THeaderSection : public TPersistent {
  VCL_DECLARE_CLASS(THeaderSection, TPersistent)

public:
  explicit THeaderSection(THeaderSections* owner) : owner_(owner) {}

  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& text);
  int Width() const { return width_; }
  // Kept within MinWidth..MaxWidth; setting a limit leaves the width as it is.
  void SetWidth(int width);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int v);
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int v);
  // The edges in the control's client coordinates.
  int Left() const;
  int Right() const { return Left() + width_; }
  int Index() const;
  TAlignment Alignment = taLeftJustify;
  bool AllowClick = true;
  int ImageIndex = -1;

private:
  void Changed();
  THeaderSections* owner_;
  AnsiString text_;
  int width_ = 50;
  int minWidth_ = 0;
  int maxWidth_ = 10000;
};

class THeaderSections : public TPersistent {
  VCL_DECLARE_CLASS(THeaderSections, TPersistent)

public:
  explicit THeaderSections(TCustomHeaderControl* header) : header_(header) {}
  ~THeaderSections() override;
  TCustomHeaderControl* HeaderControl() const { return header_; }

  int Count() const { return int(items_.size()); }
  // Throws EListError outside 0..Count()-1.
  THeaderSection* Items(int index) const;
  THeaderSection* operator[](int index) const { return Items(index); }
  THeaderSection* Add();
  THeaderSection* Insert(int index);
  void Delete(int index);
  void Clear();
  int IndexOf(const THeaderSection* section) const;

private:
  friend class THeaderSection;
  void Changed();
  TCustomHeaderControl* header_;
  std::vector<std::unique_ptr<THeaderSection>> items_;
};

class TCustomHeaderControl;
using TSectionNotifyEvent = std::function<void(TCustomHeaderControl* HeaderControl, THeaderSection* Section)>;
enum TSectionTrackState { tsTrackBegin, tsTrackMove, tsTrackEnd };
using TSectionTrackEvent = std::function<void(TCustomHeaderControl* HeaderControl, THeaderSection* Section,
                                              int Width, TSectionTrackState State)>;

// Sections side by side; a click on one runs OnSectionClick, dragging the
// divider at a section's right edge resizes it (OnSectionTrack while
// dragging, OnSectionResize when the width changed).
class TCustomHeaderControl : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomHeaderControl, TCustomControl)

public:
  explicit TCustomHeaderControl(TComponent* owner);
  ~TCustomHeaderControl() override;

  THeaderSections* Sections() const { return sections_.get(); }
  // The section under a client x; -1 for none.
  int SectionAt(int x) const;
  // The section whose right-edge divider is at a client x; -1 for none.
  int DividerAt(int x) const;
  bool HotTrack = false;

  TSectionNotifyEvent OnSectionClick;
  TSectionNotifyEvent OnSectionResize;
  TSectionTrackEvent OnSectionTrack;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  friend class THeaderSections;
  std::unique_ptr<THeaderSections> sections_;
  int pressed_ = -1;   // section held down for a click
  int tracking_ = -1;  // section being resized
  int trackStartX_ = 0;
  int trackStartWidth_ = 0;
};

class THeaderControl : public TCustomHeaderControl {
  VCL_DECLARE_CLASS(THeaderControl, TCustomHeaderControl)

public:
  explicit THeaderControl(TComponent* owner) : TCustomHeaderControl(owner) {}
};

// ---------------------------------------------------------------- date and time

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

class TMonthCalendarWindow;

// A date or a time in a field. Up and Down change the part with the focus
// (day, month, year / hour, minute, second), Left and Right move between the
// parts, digits type into the part; every change by the user runs OnChange.
// A year typed with one or two digits is the one among the hundred years from
// 50 years back ("24" is 2024, "87" 1987); three or four digits stand as typed.
// A date picker's arrow button (or F4, Alt+Down) drops down a month calendar
// in which a click on a day, or Return, sets the date and keeps the time.
class TDateTimePicker : public TCustomControl {
  VCL_DECLARE_CLASS(TDateTimePicker, TCustomControl)

public:
  explicit TDateTimePicker(TComponent* owner);
  ~TDateTimePicker() override;

  TDateTimeKind Kind() const { return kind_; }
  void SetKind(TDateTimeKind kind);
  // The whole value; Date is its day, Time its time of day.
  TDateTime DateTime() const { return value_; }
  void SetDateTime(TDateTime value);
  TDateTime Date() const { return DateOf(value_); }
  // Keeps the time of day.
  void SetDate(TDateTime date);
  TDateTime Time() const { return TimeOf(value_); }
  // Keeps the day.
  void SetTime(TDateTime time);
  // 0: no bound. A value outside the bounds is brought inside.
  TDateTime MinDate() const { return minDate_; }
  void SetMinDate(TDateTime d);
  TDateTime MaxDate() const { return maxDate_; }
  void SetMaxDate(TDateTime d);
  TDTDateFormat DateFormat = dfShort;
  bool ShowCheckbox = false;
  bool Checked = true;
  // The part with the focus: 0 .. 2.
  int FieldIndex() const { return field_; }
  // The text the field shows.
  AnsiString DisplayText() const;
  // The arrow button (date kind) or the up and down buttons (time kind) at the right.
  TRect ButtonRect() const;
  // The drop-down calendar of the date kind; the time kind never drops down.
  bool DroppedDown() const { return calendar_ != nullptr; }
  void SetDroppedDown(bool down);
  // The open calendar (nullptr when closed), for painting and tests.
  TMonthCalendarWindow* CalendarWindow() const { return calendar_.get(); }

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

  void Dispatch(TMessage& message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;
  void DoExit() override;
  virtual void Change();

private:
  friend class TMonthCalendarWindow;
  // A day chosen in the calendar: it closes, and the date changes with the time kept.
  void CalendarChoose(TDateTime day);
  // The keys of an open calendar.
  void CalendarKey(WORD key, TShiftState shift);

  // value clamped to the bounds; true when it differs from the one held.
  bool Store(TDateTime value);
  void StepField(int delta);
  void TypeDigit(int digit);
  // Moves the focus to a part, ending any typing.
  void SelectField(int index);
  TDateTime Clamp(TDateTime value) const;

  TDateTimeKind kind_ = dtkDate;
  TDateTime value_;
  TDateTime minDate_;
  TDateTime maxDate_;
  int field_ = 0;
  int typed_ = -1;  // the number typed into the part so far, -1 for none
  int typedDigits_ = 0;
  // The last digit completed a part and moved on by itself: a separator typed
  // next belongs to that same step.
  bool advanced_ = false;
  // The day last typed, kept while the month and year are typed after it, so
  // a day longer than the month shown at first is not cut to that month.
  int typedDay_ = 0;
  std::unique_ptr<TMonthCalendarWindow> calendar_;
};

// The dropped-down month calendar of a date picker: a popup window under the
// field with the month and year between two arrows, the weekday heads and six
// weeks of days from Sunday on. It never takes activation, so the picker keeps
// the focus and its keys move the hot day; it holds the mouse, so a click
// anywhere else closes it. The month shown is always the hot day's.
class TMonthCalendarWindow : public TDropDownWindow {
public:
  explicit TMonthCalendarWindow(TDateTimePicker* picker);

  // The day marked: the picker's day when the calendar opens.
  TDateTime HotDate() const { return hot_; }
  // A day outside the picker's bounds is brought inside them.
  void SetHotDate(TDateTime day);
  // The same day months later (or earlier), cut to the month's length.
  void StepMonth(int months);
  int ShownYear() const;
  int ShownMonth() const;
  // Client rectangles: a shown day's cell (empty when it is not shown) and the two arrows.
  TRect DayRect(TDateTime day) const;
  TRect PrevMonthRect() const;
  TRect NextMonthRect() const;
  // The day in the cell at a client point; false outside the days.
  bool DayAt(int x, int y, TDateTime& day) const;

protected:
  void Paint(HDC dc) override;
  void Close() override;
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  // The Sunday on or before the shown month's first day: the first cell.
  TDateTime FirstCell() const;
  bool InBounds(TDateTime day) const;
  TRect CellRect(int index) const;

  TDateTimePicker* picker_;
  TDateTime hot_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int titleHeight_ = 0;
  int headHeight_ = 0;
  bool pressed_ = false;  // a press on a day is being held
};

// ---------------------------------------------------------------- up-down

enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Two arrow buttons that step Position by Increment between Min and Max
// (past one end to the other with Wrap). With an Associate (a control of the
// same parent) the up-down sits at its side, narrowing it, and keeps its text
// equal to Position: setting Associate or a new Position writes the text (so
// an edit's OnChange runs), and a button press first reads the number the
// text holds, so a typed number counts. With ArrowKeys, Up and Down pressed in
// the associate press the buttons. A press asks OnChanging, moves, writes the
// text and then runs OnClick with the button.
class TCustomUpDown : public TCustomControl {
  VCL_DECLARE_CLASS(TCustomUpDown, TCustomControl)

public:
  explicit TCustomUpDown(TComponent* owner);
  ~TCustomUpDown() override;

  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* control);
  int Min() const { return min_; }
  void SetMin(int v);
  int Max() const { return max_; }
  void SetMax(int v);
  // The associate's number when it holds a valid one in range, else the last position set.
  int Position() const;
  void SetPosition(int v);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool v) { wrap_ = v; }
  bool ArrowKeys() const { return arrowKeys_; }
  void SetArrowKeys(bool v) { arrowKeys_ = v; }
  // Positions of 1000 and more are written with the thousands separator.
  bool Thousands() const { return thousands_; }
  void SetThousands(bool v);
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation v);
  TUDAlignButton AlignButton() const { return alignButton_; }
  void SetAlignButton(TUDAlignButton v);

  // The press of a button, as the user makes it.
  void Press(TUDBtnType button);

  // These replace the plain OnClick of a control.
  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

protected:
  virtual bool CanChange();
  virtual void ButtonClick(TUDBtnType button);
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  AnsiString PositionText(int v) const;
  void WriteAssociate();
  void PlaceBesideAssociate();
  void Unhook();
  TUDBtnType ButtonAt(int x, int y) const;

  TWinControl* associate_ = nullptr;
  TWndMethod associateProc_;  // the associate's own window procedure while hooked
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  bool arrowKeys_ = true;
  bool thousands_ = true;
  TUDOrientation orientation_ = udVertical;
  TUDAlignButton alignButton_ = udRight;
  int pressed_ = -1;  // the button held down, -1 for none
};

class TUpDown : public TCustomUpDown {
  VCL_DECLARE_CLASS(TUpDown, TCustomUpDown)

public:
  explicit TUpDown(TComponent* owner) : TCustomUpDown(owner) {}
};
