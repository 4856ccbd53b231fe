/*
 * Drives forms and controls with simulated mouse and keyboard input and checks which handlers run,
 * in what order, and where windows, focus and colours end up. The usual path is to add controls to
 * the fixture's form, hook handlers that write to a log or counter, show the form, send input
 * through sim and pump the messages before checking. Input state, timers and Application are
 * shared by the whole process, so the fixture resets them around each test. Mouse input is given
 * in the client coordinates of the target window, while handlers receive it relative to their own
 * control.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/HintWindow.h"
#include "platform/win32/Paint.h"
#include "platform/win32/WindowSurface.h"

using namespace controltest;

namespace {

class ControlTest : public ControlFixture {
protected:
  // The base goes first, so the form is made under a freshly reset Application.
  void SetUp() override {
    ControlFixture::SetUp();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 400, 300);
  }
  void TearDown() override {
    // The form is freed before the base empties the queue, so a message left behind by its
    // destruction is dropped too.
    form.reset();
    ControlFixture::TearDown();
  }
  // Pumps after showing, so that messages caused by the show are handled before a test sends its
  // own input.
  void ShowForm() {
    form->Show();
    ProcessPendingMessages();
  }
  std::unique_ptr<TForm> form;
  // Handlers on the form's controls write here. TearDown frees the form while this vector still
  // exists.
  std::vector<std::string> log;
};

TEST_F(ControlTest, WindowIsMadeOnDemandWithTheParentsWindow) {
  auto* swatch = Add<TSwatch>(form.get(), 10, 20, 50, 40);
  EXPECT_FALSE(form->HandleAllocated());
  EXPECT_FALSE(swatch->HandleAllocated());
  // Asking for the handle makes the window, and the parent's window with it, since a child window
  // needs its parent.
  HWND h = swatch->Handle();
  ASSERT_TRUE(IsWindow(h));
  EXPECT_TRUE(form->HandleAllocated());
  EXPECT_EQ(GetParent(h), form->Handle());
  EXPECT_EQ(FindControl(h), swatch);
  // The window follows the control's bounds, and the bounds the window's.
  swatch->SetBounds(15, 25, 60, 45);
  // GetWindowRect answers in screen coordinates, so the form's client origin is subtracted to get
  // back to the control's 15.
  RECT r;
  GetWindowRect(h, &r);
  POINT origin{0, 0};
  ClientToScreen(form->Handle(), &origin);
  EXPECT_EQ(r.left - origin.x, 15);
  EXPECT_EQ(r.bottom - r.top, 45);
  // This moves the window behind the control's back. The control must take over left 5, top 6,
  // right 5 + 70 = 75 and bottom 6 + 80 = 86.
  MoveWindow(h, 5, 6, 70, 80, TRUE);
  EXPECT_EQ(swatch->BoundsRect(), TRect(5, 6, 75, 86));
}

TEST_F(ControlTest, ClickFiresOnClickOfTheControlUnderThePointerOnly) {
  auto* left = Add<TSwatch>(form.get(), 10, 10, 50, 50);
  auto* right = Add<TSwatch>(form.get(), 100, 10, 50, 50);
  auto* patch = Add<TPatch>(form.get(), 200, 10, 50, 50);
  left->OnClick = [&](TObject*) { log.push_back("left"); };
  right->OnClick = [&](TObject*) { log.push_back("right"); };
  patch->OnClick = [&](TObject*) { log.push_back("patch"); };
  patch->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    log.push_back("patch down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y) +
                  (s.Contains(ssShift) ? " shift" : ""));
  };
  ShowForm();
  sim.Click(right->Handle(), 5, 5);
  // The patch has no window, so the click goes to the form. The patch stands at 200,10 and
  // therefore sees 210,20 as 10,10.
  sim.Click(form->Handle(), 210, 20, MouseButton::Left, kModShift);
  ProcessPendingMessages();
  // The left swatch stays silent, and the patch hears the press before its click, which comes with
  // the release.
  EXPECT_EQ(log, (std::vector<std::string>{"right", "patch down 0 10,10 shift", "patch"}));
}

TEST_F(ControlTest, DisabledControlsTakeNoInput) {
  auto* swatch = Add<TSwatch>(form.get(), 10, 10, 50, 50);
  auto* patch = Add<TPatch>(form.get(), 100, 10, 50, 50);
  int clicks = 0, keys = 0, formDowns = 0;
  swatch->OnClick = [&](TObject*) { ++clicks; };
  patch->OnClick = [&](TObject*) { ++clicks; };
  swatch->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keys; };
  form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++formDowns; };
  ShowForm();
  // The focus is given before the swatch is disabled, as SetFocus throws on a disabled control.
  swatch->SetFocus();
  swatch->SetEnabled(false);
  patch->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(swatch->Handle()));
  // The point 20,20 lies in the swatch, which spans 10 to 60, and 110,20 in the patch, which spans
  // 100 to 150 across.
  sim.Click(form->Handle(), 20, 20);
  sim.Click(form->Handle(), 110, 20);
  // Posted straight to the swatch's window, past the choice of the focused window, so the control
  // itself has to refuse the key.
  PostMessage(swatch->Handle(), WM_KEYDOWN, 'A', 0);
  ProcessPendingMessages();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(keys, 0);
  // The form under a disabled windowless control gets the press itself.
  EXPECT_EQ(formDowns, 2);
  EXPECT_FALSE(swatch->CanFocus());
  EXPECT_THROW(swatch->SetFocus(), EInvalidOperation);
}

TEST_F(ControlTest, KeysGoToTheFocusedControlAndKeyPreviewFirst) {
  auto* a = Add<TSwatch>(form.get(), 10, 10, 50, 50);
  auto* b = Add<TSwatch>(form.get(), 100, 10, 50, 50);
  // Makes a handler that logs under the given name. The pointer is copied into the handler, which
  // works because the names are string literals.
  auto record = [&](const char* who) {
    return [this, who](TObject*, WORD& key, TShiftState s) {
      log.push_back(std::string(who) + " down " + std::to_string(key) + (s.Contains(ssCtrl) ? " ctrl" : ""));
    };
  };
  a->OnKeyDown = record("a");
  b->OnKeyDown = record("b");
  b->OnKeyPress = [&](TObject*, TKeyChar& k) { log.push_back("b press " + std::to_string(uint32_t(k))); };
  b->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { log.push_back("b up " + std::to_string(key)); };
  ShowForm();
  b->SetFocus();
  ProcessPendingMessages();
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(form->ActiveControl(), b);
  // The key code is that of the capital, 88, but without Shift the character is a small x, 120.
  // Ctrl+C gives the control character 3.
  sim.KeyPress('X');
  sim.KeyPress('C', kModCtrl);
  ProcessPendingMessages();
  // The modifier is a key of its own.
  const std::vector<std::string> plain = {"b down 88",      "b press 120", "b up 88", "b down 17 ctrl",
                                          "b down 67 ctrl", "b press 3",   "b up 67", "b up 17"};
  EXPECT_EQ(log, plain);

  // The form sees keys first and can swallow them.
  log.clear();
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
    log.push_back("form down " + std::to_string(key));
    // The key is passed by reference, and zero means that it has been dealt with.
    if (key == 'Q') key = 0;
  };
  sim.KeyPress('Q');
  sim.KeyPress('W');
  ProcessPendingMessages();
  // For Q the line "b down 81" is missing, but the press 113 and the key up still arrive: only the
  // key down was swallowed. W passes through whole.
  EXPECT_EQ(log, (std::vector<std::string>{"form down 81", "b press 113", "b up 81", "form down 87", "b down 87",
                                           "b press 119", "b up 87"}));
}

TEST_F(ControlTest, TypedTextArrivesAsCodePoints) {
  auto* a = Add<TSwatch>(form.get(), 10, 10, 50, 50);
  std::u32string typed;
  a->OnKeyPress = [&](TObject*, TKeyChar& k) { typed += k; };
  ShowForm();
  a->SetFocus();
  // The three characters take one, two and three bytes in UTF-8. Each must arrive as a single key
  // press, so six bytes give three calls.
  sim.Type("Aé€");
  ProcessPendingMessages();
  EXPECT_EQ(typed, U"Aé€");
}

TEST_F(ControlTest, TabMovesFocusInTabOrderSkippingWhatCannotTakeIt) {
  auto* a = Add<TSwatch>(form.get(), 10, 10, 30, 30);
  auto* b = Add<TSwatch>(form.get(), 50, 10, 30, 30);
  auto* panel = Add<TWinControl>(form.get(), 10, 100, 200, 100);
  auto* inner = Add<TSwatch>(panel, 10, 10, 30, 30);
  auto* off = Add<TSwatch>(form.get(), 90, 10, 30, 30);
  auto* c = Add<TSwatch>(form.get(), 130, 10, 30, 30);
  // The control keeps its place in the tab order but is no longer a stop.
  off->SetTabStop(false);
  b->SetTabOrder(0);  // b, a, panel(inner), off, c
  EXPECT_EQ(b->TabOrder(), 0);
  EXPECT_EQ(a->TabOrder(), 1);
  for (TSwatch* s : {a, b, inner, c}) {
    std::string name = s == a ? "a" : s == b ? "b" : s == inner ? "inner" : "c";
    // The name is captured by value, because the loop's string is gone when the handler runs.
    s->OnEnter = [this, name](TObject*) { log.push_back("enter " + name); };
    s->OnExit = [this, name](TObject*) { log.push_back("exit " + name); };
  }
  ShowForm();
  // The form gives the focus to the first control in tab order when shown.
  EXPECT_TRUE(b->Focused());
  // Showing the form has already logged that b was entered.
  log.clear();
  // The walk starts after b and ends on it, which shows the wrap from the last control to the
  // first. The panel is not a stop itself, but the swatch inside it is.
  const std::vector<TWinControl*> forward = {a, inner, c, b};
  for (TWinControl* expected : forward) {
    sim.KeyPress(VK_TAB);
    ProcessPendingMessages();
    EXPECT_TRUE(expected->Focused()) << "expected " << expected->TabOrder();
  }
  // The control that loses the focus hears of it before the next one is entered.
  EXPECT_EQ(log, (std::vector<std::string>{"exit b", "enter a", "exit a", "enter inner", "exit inner", "enter c",
                                           "exit c", "enter b"}));
  // The focus is on b, the first in order, so going backwards wraps to c.
  sim.KeyPress(VK_TAB, kModShift);
  ProcessPendingMessages();
  EXPECT_TRUE(c->Focused());
  // Hidden and disabled controls are passed over.
  inner->SetEnabled(false);
  a->SetVisible(false);
  // The first Tab wraps from c to b. The second passes the hidden a, the disabled inner and off,
  // which is no stop, and lands on c again.
  sim.KeyPress(VK_TAB);
  sim.KeyPress(VK_TAB);
  ProcessPendingMessages();
  EXPECT_TRUE(c->Focused());
}

TEST_F(ControlTest, AControlThatWantsTabKeepsIt) {
  class TTabTaker : public TSwatch {
  public:
    using TSwatch::TSwatch;
    void Dispatch(TMessage& m) override {
      // The control is asked before Tab is used for moving the focus. A nonzero result claims the
      // key, which then arrives as an ordinary key down.
      if (m.Msg == CM_WANTSPECIALKEY && m.WParam == VK_TAB) {
        m.Result = 1;
        return;
      }
      TSwatch::Dispatch(m);
    }
  };
  auto* taker = Add<TTabTaker>(form.get(), 10, 10, 30, 30);
  auto* other = Add<TSwatch>(form.get(), 50, 10, 30, 30);
  std::vector<WORD> keys;
  taker->OnKeyDown = [&](TObject*, WORD& k, TShiftState) { keys.push_back(k); };
  ShowForm();
  sim.KeyPress(VK_TAB);
  ProcessPendingMessages();
  EXPECT_TRUE(taker->Focused());
  EXPECT_FALSE(other->Focused());
  EXPECT_EQ(keys, (std::vector<WORD>{VK_TAB}));
}

TEST_F(ControlTest, MouseEnterAndLeaveCarryKeysAndPosition) {
  class TWatcher : public TPatch {
  public:
    using TPatch::TPatch;
    std::vector<std::string> seen;
    void Dispatch(TMessage& m) override {
      // Position and mouse keys are taken from the message itself, so the test sees what the
      // control is told and not the pointer's present state.
      if (m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE)
        seen.push_back(std::string(m.Msg == CM_MOUSEENTER ? "enter " : "leave ") + std::to_string(m.XPos()) + "," +
                       std::to_string(m.YPos()) + ((m.WParam & MK_LBUTTON) ? " left" : ""));
      TPatch::Dispatch(m);
    }
  };
  auto* w = Add<TWatcher>(form.get(), 50, 50, 40, 40);
  ShowForm();
  sim.MoveTo(form->Handle(), 10, 10);
  sim.MoveTo(form->Handle(), 60, 70);
  sim.Press();
  // The patch ends at x = 90, so 100,75 is outside it while the button is still down.
  sim.MoveTo(form->Handle(), 100, 75);
  sim.Release();
  ProcessPendingMessages();
  // The press captures the pointer for the patch, so the move outside still reaches it.
  EXPECT_EQ(w->seen, (std::vector<std::string>{"enter 10,20"}));
  sim.MoveTo(form->Handle(), 120, 80);
  ProcessPendingMessages();
  // The leave comes with the first move after the release. Its position, 120 - 50 = 70 and 80 - 50
  // = 30, lies outside the patch but is still counted from its corner.
  EXPECT_EQ(w->seen, (std::vector<std::string>{"enter 10,20", "leave 70,30"}));
}

TEST_F(ControlTest, WindowProcCanBeReplacedToSubclass) {
  auto* a = Add<TSwatch>(form.get(), 10, 10, 50, 50);
  int clicks = 0;
  a->OnClick = [&](TObject*) { ++clicks; };
  // The old procedure is kept so that the replacement can pass on what it does not handle itself.
  TWndMethod old = a->WindowProc;
  std::vector<UINT> seen;
  a->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONUP) seen.push_back(m.Msg);
    // The click is fired on the button's release, so dropping this message is enough to suppress
    // it.
    if (m.Msg == WM_LBUTTONUP) return;  // swallowed: no click
    old(m);
  };
  ShowForm();
  sim.Click(a->Handle(), 5, 5);
  ProcessPendingMessages();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(a->Perform(CM_HITTEST, 0, 0), HTCLIENT);
  // The replacement refers to locals of this test, while the control lives on until TearDown. The
  // old procedure must be back before they go.
  a->WindowProc = old;
}

TEST_F(ControlTest, AlignedChildrenShareTheClientAreaAndAnchorsFollowResizes) {
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  auto* top = Add<TSwatch>(form.get(), 0, 0, 10, 30);
  auto* bottom = Add<TSwatch>(form.get(), 0, 0, 10, 20);
  auto* left = Add<TSwatch>(form.get(), 0, 0, 40, 10);
  auto* client = Add<TSwatch>(form.get(), 0, 0, 10, 10);
  top->SetAlign(alTop);
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  client->SetAlign(alClient);
  EXPECT_EQ(form->ClientWidth(), 300);
  // Top and bottom take the full width first. Left gets the height between them, 30 to 180, and
  // client the rest from x = 40.
  EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 300, 30));
  EXPECT_EQ(bottom->BoundsRect(), TRect(0, 180, 300, 200));
  EXPECT_EQ(left->BoundsRect(), TRect(0, 30, 40, 180));
  EXPECT_EQ(client->BoundsRect(), TRect(40, 30, 300, 180));

  client->SetAlign(alNone);
  // The right edge is at 270 of 300 and the lower edge at 170 of 200, so both gaps are 30.
  client->SetBounds(250, 150, 20, 20);
  client->SetAnchors(TAnchors{akRight, akBottom});
  // The width changes before the form is shown and the height after, so the layout is checked in
  // both states.
  form->SetClientWidth(400);
  ShowForm();
  form->SetClientHeight(260);
  EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 400, 30));
  EXPECT_EQ(bottom->BoundsRect(), TRect(0, 240, 400, 260));
  // The gaps of 30 are kept: 400 - 30 = 370 and 260 - 30 = 230. The size stays 20 by 20, as the
  // opposite sides are not anchored.
  EXPECT_EQ(client->BoundsRect(), TRect(350, 210, 370, 230));
  // Hiding an aligned control gives its room to the others.
  top->SetVisible(false);
  // The bar at the bottom still holds 240 to 260, so left now runs from 0 to 240.
  EXPECT_EQ(left->BoundsRect(), TRect(0, 0, 40, 240));
}

TEST_F(ControlTest, FontAndColourComeFromTheParentUntilSetOwn) {
  auto* a = Add<TSwatch>(form.get(), 10, 10, 50, 50);
  auto* patch = Add<TPatch>(form.get(), 100, 10, 50, 50);
  // The patch is made with a colour of its own, so following the parent has to be switched on.
  patch->SetParentColor(true);
  EXPECT_EQ(patch->Color(), clBtnFace);
  form->Font()->SetSize(14);
  form->SetColor(clYellow);
  EXPECT_EQ(a->Font()->Size(), 14);
  EXPECT_TRUE(a->ParentFont());
  EXPECT_EQ(patch->Color(), clYellow);
  // A change to the control's own font object ends the link to the parent, so the later size 20
  // reaches only the patch.
  a->Font()->SetSize(9);
  EXPECT_FALSE(a->ParentFont());
  form->Font()->SetSize(20);
  EXPECT_EQ(a->Font()->Size(), 9);
  EXPECT_EQ(patch->Font()->Size(), 20);
}

TEST_F(ControlTest, TextChangesReachTheWindowAndSendTextChanged) {
  class TTextWatcher : public TSwatch {
  public:
    using TSwatch::TSwatch;
    int changes = 0;
    void Dispatch(TMessage& m) override {
      if (m.Msg == CM_TEXTCHANGED) ++changes;
      TSwatch::Dispatch(m);
    }
  };
  auto* w = Add<TTextWatcher>(form.get(), 10, 10, 50, 50);
  w->SetCaption("one");
  // Caption and text are one value, and setting it to what it already is sends no second notice.
  w->SetText("one");
  EXPECT_EQ(w->changes, 1);
  EXPECT_EQ(GetWindowTitle(w->Handle()), "one");
  w->SetText("two");
  EXPECT_EQ(GetWindowTitle(w->Handle()), "two");
  EXPECT_EQ(w->Caption(), "two");
  // Sets the title through the window and not the control, which must still hear of it.
  SetWindowTextA(w->Handle(), "three");
  EXPECT_EQ(w->Text(), "three");
  // One notice each for "one", "two" and "three".
  EXPECT_EQ(w->changes, 3);
}

TEST_F(ControlTest, CoordinatesConvertBetweenClientAndScreen) {
  auto* panel = Add<TWinControl>(form.get(), 20, 30, 200, 100);
  auto* patch = Add<TPatch>(panel, 5, 6, 10, 10);
  ShowForm();
  POINT origin{0, 0};
  ClientToScreen(panel->Handle(), &origin);
  EXPECT_EQ(panel->ClientToScreen(TPoint(1, 2)), TPoint(origin.x + 1, origin.y + 2));
  // A control without a window has no origin the system knows, so its offset of 5,6 in the panel
  // is added to the panel's origin.
  EXPECT_EQ(patch->ClientToScreen(TPoint(0, 0)), TPoint(origin.x + 5, origin.y + 6));
  EXPECT_EQ(patch->ScreenToClient(TPoint(origin.x + 5, origin.y + 6)), TPoint(0, 0));
  EXPECT_EQ(panel->ClientRect(), TRect(0, 0, 200, 100));
}

TEST_F(ControlTest, ControlsFreedWithTheirParentAndLeavingIt) {
  auto* panel = Add<TWinControl>(form.get(), 20, 30, 200, 100);
  auto* inner = Add<TSwatch>(panel, 5, 6, 10, 10);
  (void)Add<TPatch>(panel, 5, 6, 10, 10);
  ShowForm();
  inner->SetFocus();
  EXPECT_EQ(form->ActiveControl(), inner);
  // Counted after the show, when the windows of form, panel and swatch exist.
  const size_t windows = LiveWindowCount();
  delete inner;
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // The patch is left. It has no window, which is why the count below falls by the swatch's window
  // alone.
  EXPECT_EQ(panel->ControlCount(), 1);
  EXPECT_EQ(LiveWindowCount(), windows - 1);
  delete panel;  // takes the patch with it
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_THROW(form->Controls(0), EListError);
}

// An opaque windowless control (a label with its own background) that moves,
// shrinks, hides or leaves its parent gives the parent's background back
// where it stood.
class TOpaquePatch : public TPatch {
public:
  // The inherited Paint fills the whole client rectangle, as an opaque control has to.
  explicit TOpaquePatch(TComponent* owner) : TPatch(owner, clBlue) { controlStyle_ << csOpaque; }
};

struct Leaving {
  const char* name;
  std::function<void(TControl*)> leave;
};
// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Leaving& l, std::ostream* os) { *os << l.name; }

class OpaqueControlLeaving : public ControlTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(OpaqueControlLeaving, ShowsTheParentsBackgroundWhereItStood) {
  form->SetColor(clYellow);
  auto* patch = Add<TOpaquePatch>(form.get(), 20, 30, 200, 20);
  ShowForm();
  RECT wr;
  GetWindowRect(form->Handle(), &wr);
  // The surface begins at the window's outer corner, frame included. The client point is therefore
  // turned into a screen point and the window's corner subtracted.
  auto shown = [&](int x, int y) {
    const TPoint p = form->ClientToScreen(TPoint(x, y));
    return PixelToColor(GetWindowSurface(form->Handle())->Pixel(p.x - wr.left, p.y - wr.top));
  };
  // The patch covers x 20 to 220 and y 30 to 50, so it hides the point at first. Without this
  // check the test could pass with a patch that was never painted.
  ASSERT_EQ(shown(180, 40), RGB(0, 0, 255));
  GetParam().leave(patch);
  // The repaint of the uncovered area is done while messages are pumped.
  ProcessPendingMessages();
  EXPECT_EQ(shown(180, 40), RGB(255, 255, 0));
}

// Each way uncovers the point 180,40: a width of 30 ends at x = 50, and a top of 150 lies below
// it. The last argument makes the name part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Ways, OpaqueControlLeaving,
    ::testing::Values(Leaving{"Shrunk", [](TControl* c) { c->SetWidth(30); }},
                      Leaving{"Moved", [](TControl* c) { c->SetTop(150); }},
                      Leaving{"Hidden", [](TControl* c) { c->SetVisible(false); }},
                      Leaving{"Removed", [](TControl* c) { c->SetParent(nullptr); }}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

TEST_F(ControlTest, DoubleClickAndContextRequestReachWindowlessControls) {
  auto* patch = Add<TPatch>(form.get(), 100, 10, 50, 50);
  patch->OnClick = [&](TObject*) { log.push_back("click"); };
  patch->OnDblClick = [&](TObject*) { log.push_back("dblclick"); };
  patch->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int, int) {
    log.push_back(std::string("down ") + (b == mbRight ? "right" : "left") + (s.Contains(ssDouble) ? " double" : ""));
  };
  patch->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
    log.push_back("context " + std::to_string(p.x) + "," + std::to_string(p.y));
    // Tells the caller that the request has been answered and needs no further handling.
    handled = true;
  };
  ShowForm();
  sim.DoubleClick(form->Handle(), 110, 20);
  sim.Click(form->Handle(), 112, 25, MouseButton::Right);
  ProcessPendingMessages();
  // The second press gives the double click before its own mouse down, and its release adds no
  // second click. The context point is 112 - 100 = 12 and 25 - 10 = 15.
  EXPECT_EQ(log, (std::vector<std::string>{"down left", "click", "dblclick", "down left double", "down right",
                                           "context 12,15"}));
}

TEST_F(ControlTest, ChildrenMadeBeforeTheirParentAreFreedOnce) {
  auto* early = new TSwatch(form.get());
  auto* panel = Add<TWinControl>(form.get(), 0, 0, 100, 100);
  // From here owner and parent differ: the form owns the swatch and the panel holds it as a child,
  // so two sides could free it.
  early->SetParent(panel);
  auto* graphic = new TPatch(form.get());
  graphic->SetParent(panel);
  form->Show();
  form.reset();  // the panel goes first and takes both; the owner must not free them again
  // There is no value to compare. The test passes by getting here, as a second free would corrupt
  // the heap.
  SUCCEED();
}

TEST_F(ControlTest, HiddenFormTakesTheActiveControlForLater) {
  auto* a = Add<TSwatch>(form.get(), 10, 10, 30, 30);
  auto* b = Add<TSwatch>(form.get(), 50, 10, 30, 30);
  EXPECT_TRUE(b->CanFocus());
  // With the form hidden this only records the active control; the real focus waits until the form
  // is shown.
  b->SetFocus();
  EXPECT_EQ(form->ActiveControl(), b);
  EXPECT_FALSE(b->Focused());
  ShowForm();
  // The recorded choice wins over the tab order, which would have picked a.
  EXPECT_TRUE(b->Focused());
  EXPECT_FALSE(a->Focused());
}

TEST_F(ControlTest, WindowedControlHearsMouseLeaveWithPosition) {
  class TLeaver : public TSwatch {
  public:
    using TSwatch::TSwatch;
    std::vector<std::string> seen;
    void Dispatch(TMessage& m) override {
      if (m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE)
        seen.push_back(std::string(m.Msg == CM_MOUSEENTER ? "enter " : "leave ") + std::to_string(m.XPos()) + "," +
                       std::to_string(m.YPos()));
      TSwatch::Dispatch(m);
    }
  };
  auto* w = Add<TLeaver>(form.get(), 50, 50, 40, 40);
  ShowForm();
  sim.MoveTo(form->Handle(), 60, 60);
  sim.MoveTo(form->Handle(), 150, 55);
  ProcessPendingMessages();
  // The pointer is over the form by then, yet the leave is counted from the control's corner: 150
  // - 50 = 100 and 55 - 50 = 5.
  EXPECT_EQ(w->seen, (std::vector<std::string>{"enter 10,10", "leave 100,5"}));
}

TEST_F(ControlTest, AControlHandlingItsOwnMovesStillHearsEnterAndLeave) {
  class TOwnMoves : public TSwatch {
  public:
    using TSwatch::TSwatch;
    std::vector<std::string> seen;
    void Dispatch(TMessage& m) override {
      // The inherited code does not see the move at all, so enter and leave must be worked out
      // before the message reaches this method.
      if (m.Msg == WM_MOUSEMOVE) return;  // not passed on
      if (m.Msg == CM_MOUSEENTER) seen.push_back("enter");
      if (m.Msg == CM_MOUSELEAVE) seen.push_back("leave");
      TSwatch::Dispatch(m);
    }
  };
  auto* w = Add<TOwnMoves>(form.get(), 50, 50, 40, 40);
  ShowForm();
  sim.MoveTo(form->Handle(), 60, 60);
  // A second move inside the control must not bring a second enter.
  sim.MoveTo(form->Handle(), 65, 60);
  sim.MoveTo(form->Handle(), 150, 55);
  ProcessPendingMessages();
  EXPECT_EQ(w->seen, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(ControlTest, HintWindowShowsWithoutTakingTheFocus) {
  auto* focused = Add<TSwatch>(form.get(), 10, 10, 40, 40);
  ShowForm();
  focused->SetFocus();
  ProcessPendingMessages();
  THintWindow hint(nullptr);
  // The first argument limits the width. The result starts at 0,0 and gives a size, which the
  // caller then moves to its place.
  const TRect one = hint.CalcHintRect(100, "short", nullptr);
  const TRect wrapped = hint.CalcHintRect(100, "a much longer hint text that has to wrap onto more lines", nullptr);
  EXPECT_EQ(one.Left, 0);
  EXPECT_GT(one.Height(), 0);
  // The rectangle may be up to 6 wider than the limit given for the text.
  EXPECT_LE(wrapped.Width(), 100 + 6);
  EXPECT_GT(wrapped.Height(), one.Height()) << "wrapped at words within the width";
  // Set before the hint is shown, so that its first painting already uses this colour.
  hint.Brush()->SetColor(clWhite);
  // The rectangle is in screen coordinates, as the check with GetWindowRect below shows.
  hint.ActivateHint(TRect(300, 320, 300 + one.Width(), 320 + one.Height()), "short");
  ProcessPendingMessages();
  EXPECT_TRUE(IsWindowVisible(hint.Handle()));
  RECT r{};
  GetWindowRect(hint.Handle(), &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 320);
  EXPECT_EQ(GetFocus(), focused->Handle());
  EXPECT_EQ(hint.Caption(), "short");
  HDC dc = GetDC(hint.Handle());
  EXPECT_EQ(TColor(GetPixel(dc, 2, one.Height() - 2)), clWhite) << "the brush fills the background";
  // The device context is given back while its window still exists; the next call destroys the
  // window.
  ReleaseDC(hint.Handle(), dc);
  hint.ReleaseHandle();
  EXPECT_FALSE(hint.HandleAllocated());
}

TEST_F(ControlTest, ExceptionInAHandlerIsShownNotPropagated) {
  ScriptedUiService ui;
  // Declared after the service it refers to, so it is destroyed first.
  UiServiceGuard guard(ui);
  auto* a = Add<TSwatch>(form.get(), 10, 10, 50, 50);
  // The exception must stop at the message handling and turn into a message box, or it would leave
  // the pump and fail the test.
  a->OnClick = [](TObject*) { throw Exception("Cannot read the file"); };
  Application->SetTitle("Orvanta");
  ShowForm();
  sim.Click(a->Handle(), 5, 5);
  ProcessPendingMessages();
  // Ends the test here if there is no box, since the checks below read the first entry.
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // The full stop is added for display; the exception's own text has none.
  EXPECT_EQ(ui.Boxes()[0].Text, "Cannot read the file.");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Orvanta");
  EXPECT_EQ(ui.Boxes()[0].Flags, MB_OK | MB_ICONSTOP);
}

}  // namespace
