// Named actions, the aligned-panel hider, window shapes and RefreshWindow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Imager.h"
#include "QolnLib/controls/VclutilActions.h"
#include "QolnLib/controls/VclutilPanels.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Regions.h"

namespace {

using ctltest::Rgb;

// Sets up one action, "view", with three entries: "edit" governs two panels, "show" a third, and
// "plain" is linked to a control but has no settings. The names passed to OnAction are collected
// in called, and message boxes go to the scripted service instead of the screen.
class ActionTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // Looping over the addresses of the members lets one body create all four panels; the form
    // owns them.
    for (auto** c : {&edit1, &edit2, &panel, &other}) {
      *c = new TPanel(form.get());
      (*c)->SetParent(form.get());
    }
    TActionControl::ACTION* view = actions.AddAction("view");
    TActionControl::ENTRY* edit = view->AddEntry("edit");
    // A setting describes the state when switched on, and switching off applies its opposite.
    // "Enabled=True" therefore disables on off, and "Visible=false" below hides on on and shows on
    // off.
    edit->AddSettings("Enabled=True");
    edit->Link(edit1);
    edit->Link(edit2);
    TActionControl::ENTRY* show = view->AddEntry("show");
    show->AddSettings("Visible=false");
    show->Link(panel);
    view->AddEntry("plain")->Link(other);
    actions.OnAction = [this](const AnsiString& name) { called.push_back(std::string(name.c_str())); };
  }

  TPanel *edit1 = nullptr, *edit2 = nullptr, *panel = nullptr, *other = nullptr;
  TActionControl actions;
  std::vector<std::string> called;
  ScriptedUiService ui;
  // Declared after ui so that it is destroyed first, while the service it refers to still exists.
  UiServiceGuard guard{ui};
};

TEST_F(ActionTest, ActionsAndEntriesSwitchTheirControls) {
  // The cases run in order on the same controls, so each expectation includes what earlier ones
  // left behind. Switching the whole action raises an event, which gives counts 1 and 2; switching
  // a single entry raises none. An unknown entry, or an unknown action followed by an entry,
  // changes neither the controls nor the current names.
  struct Case {
    const char* text;
    bool on;
    bool enabled, visible;  // edit1 and edit2 enabled, panel visible afterwards
    const char* action;
    const char* entry;
    size_t events;
  } cases[] = {
      {"view", true, true, false, "view", "", 1},          {"view", false, false, true, "view", "", 2},
      {"view.show", true, false, false, "view", "show", 2}, {"'view'.\"edit\"", true, true, false, "view", "edit", 2},
      {"view.none", false, true, false, "view", "edit", 2}, {"other.edit", false, true, false, "view", "edit", 2},
  };
  for (const Case& c : cases) {
    actions.Do(c.text, c.on);
    EXPECT_EQ(edit1->Enabled(), c.enabled) << c.text;
    EXPECT_EQ(edit2->Enabled(), c.enabled) << c.text;
    EXPECT_EQ(panel->Visible(), c.visible) << c.text;
    EXPECT_EQ(actions.currentAction, c.action) << c.text;
    EXPECT_EQ(actions.currentEntry, c.entry) << c.text;
    EXPECT_EQ(called.size(), c.events) << c.text;
    // An entry without settings leaves its control alone.
    EXPECT_TRUE(other->Enabled());
    EXPECT_TRUE(other->Visible());
  }
  // Even "view.none" and "other.edit" pass without a message; the next test covers the names that
  // do bring one up.
  EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(ActionTest, AnUnknownActionIsReported) {
  for (const char* text : {"missing", ""}) {
    // Cleared on each pass so that the count of one box belongs to the current name.
    ui.Calls.clear();
    actions.Do(text, true);
    ASSERT_EQ(ui.Boxes().size(), 1u) << text;
    EXPECT_EQ(ui.Boxes()[0].Text, AnsiString("Неизвестная акция: ") + text);
    EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");
    // The unknown name is still stored as the current action, in contrast to "other.edit" above,
    // which left it alone.
    EXPECT_EQ(actions.currentAction, text);
  }
  EXPECT_TRUE(called.empty());
  // A name of three parts throws a plain C string, so a handler for std::exception would not catch
  // it.
  EXPECT_THROW(actions.Do("a.b.c", true), const char*);
}

// Three panels with a splitter between each two, aligned to one side.
class PanelHiderTest : public ctltest::FormTest, public ::testing::WithParamInterface<TAlign> {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 400, 300);
    hider.side = uint8_t(GetParam());
    // Placed in screen order first, then aligned all at once, so the alignment keeps that order.
    form->DisableAlign();
    // Even indexes are panels 50 pixels in size, odd ones splitters of 4. Stepping by 60 along
    // both axes gives the same order from left to right and from top to bottom, so one layout
    // serves all four sides.
    for (int i = 0; i < 5; ++i) {
      TControl* c = i % 2 == 0 ? static_cast<TControl*>(new TPanel(form.get())) : new TSplitter(form.get());
      c->SetParent(form.get());
      const int size = i % 2 == 0 ? 50 : 4;
      c->SetBounds(i * 60, i * 60, size, size);
      c->SetAlign(GetParam());
      hider.Add(c);
      controls.push_back(c);
    }
    form->EnableAlign();
    form->Show();
    Pump();
  }
  bool Horizontal() const { return GetParam() == alLeft || GetParam() == alRight; }
  // Only the coordinate along the docking direction tells the order: Left for the left and right
  // sides, Top for the other two.
  int Position(const TControl* c) const { return Horizontal() ? c->Left() : c->Top(); }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const TControl* c : controls) shown.push_back(c->Visible());
    return shown;
  }
  void ExpectScreenOrder() {
    for (size_t i = 1; i < controls.size(); ++i)
      EXPECT_LT(Position(controls[i - 1]), Position(controls[i])) << "control " << i;
  }

  vAlignedPanelHider hider;
  std::vector<TControl*> controls;
};

TEST_P(PanelHiderTest, HidingAPanelHidesOneSplitterAndShowingPutsThemBack) {
  ExpectScreenOrder();
  TControl* middle = controls[2];
  hider.Show(middle, false, false);
  // The splitter that no longer separates two panels goes: the one away from the side.
  const bool leading = GetParam() == alLeft || GetParam() == alTop;
  // Indexes 1 and 3 are the splitters around the hidden panel 2. With left or top alignment the
  // side lies before index 0, so splitter 3 goes; with right or bottom it lies past index 4, so
  // splitter 1 goes.
  const std::vector<bool> hidden = leading ? std::vector<bool>{true, true, false, false, true}
                                           : std::vector<bool>{true, false, false, true, true};
  EXPECT_EQ(Shown(), hidden);

  hider.Show(middle, true, false);
  EXPECT_EQ(Shown(), std::vector<bool>(5, true));
  // Visibility alone is not enough: a control shown again could be aligned into another place,
  // leaving a splitter beside the wrong panel.
  ExpectScreenOrder();

  // Without the splitter pass, or with splitters not managed, the splitters stay as they are.
  hider.Show(middle, false, true);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, true, true}));
  // This switches splitter handling off for the whole hider, even though the call below passes
  // false as before. Panel 2 is still hidden from the previous step, so only index 4 may change.
  hider.hideSplitters = 0;
  hider.Show(controls[4], false, false);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, true, false}));
}

TEST_P(PanelHiderTest, CheckSplitterHideAsksWhetherASplitterSeparatesTwoPanels) {
  // Every control visible: both splitters separate panels.
  EXPECT_FALSE(hider.CheckSplitterHide(1, GetParam(), false));
  EXPECT_FALSE(hider.CheckSplitterHide(3, GetParam(), false));
  EXPECT_EQ(Shown(), std::vector<bool>(5, true));
  // Inverted, a splitter in its place answers true and is hidden for Show to place it.
  EXPECT_TRUE(hider.CheckSplitterHide(1, GetParam(), true));
  EXPECT_FALSE(controls[1]->Visible());
  // Any other side changes nothing.
  EXPECT_TRUE(hider.CheckSplitterHide(3, alClient, false));
  EXPECT_TRUE(controls[3]->Visible());
}

INSTANTIATE_TEST_SUITE_P(Sides, PanelHiderTest, ::testing::Values(alLeft, alTop, alRight, alBottom),
                         [](const ::testing::TestParamInfo<TAlign>& info) {
                           // Only the four sides listed above get here, so the default branch
                           // stands for alBottom.
                           switch (info.param) {
                             case alLeft: return std::string("Left");
                             case alTop: return std::string("Top");
                             case alRight: return std::string("Right");
                             default: return std::string("Bottom");
                           }
                         });

// Gives each test a visible 200 x 150 panel whose window region is set by the helpers and read
// back through Shape.
class WindowShapeTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    host = new TPanel(form.get());
    host->SetParent(form.get());
    host->SetBounds(10, 10, 200, 150);
    host->SetBevelOuter(bvNone);
    form->Show();
    Pump();
  }
  // The window's shape, or 0 when it has none.
  HRGN Shape() {
    // GetWindowRgn copies into a region that must already exist, hence the empty one made first.
    // On success the caller owns the handle and has to delete it; without a shape it is deleted
    // here.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(host->Handle(), r) == ERROR) {
      DeleteObject(r);
      return 0;
    }
    return r;
  }
  TPanel* host = nullptr;
};

TEST_F(WindowShapeTest, RectanglesMakeTheUnionTheWindowsShape) {
  vArray<vRect<int>> rects;
  rects.Add(vRect<int>(10, 10, 60, 40));
  rects.Add(vRect<int>(40, 20, 100, 80));
  MakeTransparentFormExcludeRects(host, rects, true);
  HRGN shape = Shape();
  ASSERT_NE(shape, HRGN(0));
  // 50, 30 lies in both rectangles and must stay inside, which a union gives and an exclusive-or
  // would not. 59, 39 and 99, 79 are the last pixels inside, since right and bottom edges are
  // exclusive; 100, 50 is just past one. 70, 15 and 20, 60 lie within the bounding box but in
  // neither rectangle.
  struct Point {
    int x, y;
    bool inside;
  } points[] = {{10, 10, true}, {59, 39, true}, {99, 79, true}, {50, 30, true}, {70, 15, false},
                {20, 60, false}, {100, 50, false}, {9, 10, false}};
  for (const Point& p : points) EXPECT_EQ(PtInRegion(shape, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
  RECT box{};
  GetRgnBox(shape, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 80);
  DeleteObject(shape);
  // Outside the shape the pointer passes through to the form.
  const TPoint outside = host->ClientToScreen(TPoint(20, 60));
  EXPECT_NE(WindowFromPoint(POINT{outside.x, outside.y}), host->Handle());

  vArray<vRect<int>> none;
  // An empty list takes the shape away altogether. An empty region instead would leave nothing of
  // the window to see or click.
  MakeTransparentFormExcludeRects(host, none, true);
  EXPECT_EQ(Shape(), HRGN(0));
}

TEST_F(WindowShapeTest, VisibleChildrenMakeTheShapeAndAnImagersBorderRoundsIt) {
  auto* plain = new TPanel(form.get());
  plain->SetParent(host);
  plain->SetBounds(10, 10, 40, 20);
  auto* hidden = new TPanel(form.get());
  hidden->SetParent(host);
  hidden->SetBounds(10, 100, 40, 20);
  hidden->SetVisible(false);
  auto* imager = new TImager(form.get());
  imager->SetParent(host);
  imager->SetBounds(100, 10, 60, 60);
  imager->SetBorderWidth(20);
  MakeTransparentFormExcludeControls(host, false);
  HRGN shape = Shape();
  ASSERT_NE(shape, HRGN(0));
  // 20, 110 lies in the hidden panel, which adds nothing, and 75, 20 in the gap between the two
  // visible children. For the imager, which covers 100 to 159 by 10 to 69, the corners 100, 10 and
  // 159, 69 are cut off, while the middle of its top edge, 130, 10, belongs to the shape.
  struct Point {
    int x, y;
    bool inside;
  } points[] = {{10, 10, true},  {49, 29, true},  {20, 110, false}, {130, 40, true},
                {100, 10, false}, {159, 69, false}, {130, 10, true},  {75, 20, false}};
  for (const Point& p : points) EXPECT_EQ(PtInRegion(shape, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
  DeleteObject(shape);

  // With no visible child left, the window goes back to having no shape.
  for (TControl* c : {static_cast<TControl*>(plain), static_cast<TControl*>(imager)}) c->SetVisible(false);
  MakeTransparentFormExcludeControls(host, false);
  EXPECT_EQ(Shape(), HRGN(0));
}

TEST_F(WindowShapeTest, RefreshWindowInvalidatesEveryWindowInside) {
  auto* inner = new TPanel(form.get());
  inner->SetParent(host);
  auto* innermost = new TPanel(form.get());
  innermost->SetParent(inner);
  form->Update();
  // Pending painting has to be finished first, otherwise the later checks would succeed without
  // RefreshWindow doing anything. The first loop confirms that nothing is left to paint.
  UpdateWindowTree(form->Handle());
  RECT r{};
  for (TWinControl* c : {static_cast<TWinControl*>(host), static_cast<TWinControl*>(inner),
                         static_cast<TWinControl*>(innermost)})
    EXPECT_FALSE(GetUpdateRect(c->Handle(), &r, FALSE));
  RefreshWindow(host->Handle());
  for (TWinControl* c : {static_cast<TWinControl*>(host), static_cast<TWinControl*>(inner),
                         static_cast<TWinControl*>(innermost)})
    EXPECT_TRUE(GetUpdateRect(c->Handle(), &r, FALSE));
  // The refresh goes down through both nested levels but not up to the parent.
  EXPECT_FALSE(GetUpdateRect(form->Handle(), &r, FALSE));
}

}  // namespace
