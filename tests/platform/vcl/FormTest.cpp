/*
 * Takes forms through their life: showing, closing, modal runs, sizing, nesting, scrolling,
 * painting and the lists kept by Screen. Many checks compare a form's own properties with what the
 * window functions report for its handle, so that the two cannot drift apart unnoticed. The modal
 * tests let event handlers play the user, because ShowModal returns only after its loop has ended.
 * The pixel checks first force painting with UpdateWindowTree and then read the surface of the
 * top-level window through PixelOf.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Scrolling.h"
#include "platform/win32/Surface.h"
#include "platform/win32/SysColors.h"

using namespace controltest;

namespace {

using FormTest = ControlFixture;

// The colour of a window's pixel, its window rectangle's top-left as origin.
COLORREF PixelOf(HWND hwnd, int x, int y) {
  // The surface belongs to the top-level window, so a child's pixel is found through the distance
  // between the two window rectangles. With the root's left at 40, the child's at 60 and x = 5,
  // column 60 - 40 + 5 = 25 is read. The window must have a surface and the point must lie on it,
  // as neither is checked here.
  Surface* s = GetWindowSurface(GetAncestor(hwnd, GA_ROOT));
  RECT root, own;
  GetWindowRect(GetAncestor(hwnd, GA_ROOT), &root);
  GetWindowRect(hwnd, &own);
  return PixelToColor(s->Pixel(own.left - root.left + x, own.top - root.top + y));
}

// An unset variable and an empty one both fall back to the current folder.
std::string OutputPath(const char* name) {
  const char* dir = std::getenv("ORVANTA_TEST_OUTPUT");
  return std::string(dir && *dir ? dir : ".") + "/" + name;
}

TEST_F(FormTest, ShowHideAndEventsInOrder) {
  std::vector<std::string> log;
  auto* form = new TForm(Application);
  form->OnCreate = [&](TObject*) { log.push_back("create"); };
  form->OnShow = [&](TObject*) { log.push_back("show"); };
  form->OnActivate = [&](TObject*) { log.push_back("activate"); };
  form->OnHide = [&](TObject*) { log.push_back("hide"); };
  form->OnDestroy = [&](TObject*) { log.push_back("destroy"); };
  // The handler could be assigned only after the constructor had run, so the create event is
  // raised by hand here.
  form->DoCreate();
  EXPECT_FALSE(form->Visible());
  form->Show();
  ProcessPendingMessages();
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(form->Active());
  EXPECT_EQ(Screen->ActiveCustomForm(), form);
  form->Hide();
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  // Application owns the form, but it is deleted here because the destroy event has to be in the
  // log before the comparison.
  delete form;
  EXPECT_EQ(log, (std::vector<std::string>{"create", "show", "activate", "hide", "destroy"}));
}

TEST_F(FormTest, CloseAsksCloseQueryThenOnCloseDecides) {
  auto* form = new TForm(nullptr);
  bool allow = false;
  TCloseAction chosen = caHide;
  int closes = 0;
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  form->OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    // The action arrives preset to caHide; a handler that leaves it alone gets the form hidden.
    EXPECT_EQ(action, caHide);
    action = chosen;
  };
  form->Show();
  form->Close();
  EXPECT_TRUE(form->Visible());
  // A refused query ends Close before OnClose is reached.
  EXPECT_EQ(closes, 0);
  allow = true;
  chosen = caNone;
  // Now the query passes, and caNone alone keeps the form open.
  form->Close();
  EXPECT_TRUE(form->Visible());
  chosen = caHide;
  form->Close();
  EXPECT_FALSE(form->Visible());
  // caFree frees the form once the loop comes round.
  const int before = Screen->CustomFormCount();
  chosen = caFree;
  // The previous close hid the form, so it is shown again before it is closed for good.
  form->Show();
  // Posted, so that both the close and the freeing happen inside the loop. The form pointer must
  // not be used after ProcessMessages.
  PostMessage(form->Handle(), WM_CLOSE, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(Screen->CustomFormCount(), before - 1);
}

TEST_F(FormTest, ModalFormEndsWithTheModalResultAScriptedClickSets) {
  TForm owner(nullptr);
  owner.Show();
  TForm dialog(nullptr);
  dialog.SetBounds(50, 50, 200, 120);
  auto* ok = Add<TSwatch>(&dialog, 20, 20, 60, 25);
  ok->OnClick = [&](TObject*) { dialog.SetModalResult(mrOk); };
  bool ownerEnabledDuring = true;
  // Runs inside ShowModal, the one place from which the click can reach the open dialog; a click
  // made before the call would come too early and one after it would never happen.
  dialog.OnActivate = [&](TObject*) {
    // What the user would do once the dialog is up.
    sim.Click(ok->Handle(), 10, 10);
  };
  ok->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    // The owner is disabled only while the dialog runs, so its state has to be caught in the
    // middle of the click.
    ownerEnabledDuring = IsWindowEnabled(owner.Handle()) != FALSE;
  };
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_FALSE(ownerEnabledDuring);
  EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  // A form that is already visible cannot be run as a modal one.
  EXPECT_THROW(
      {
        dialog.Show();
        dialog.ShowModal();
      },
      EInvalidOperation);
}

TEST_F(FormTest, ModalFormCloseAndIdleHandlersAndNobodyToAnswer) {
  TForm dialog(nullptr);
  // Nothing can answer without a display: the safe answer.
  EXPECT_EQ(dialog.ShowModal(), mrCancel);

  // Close on a modal form is a cancel; an idle handler can act as the user.
  TApplicationEvents events(nullptr);
  int idles = 0;
  events.OnIdle = [&](TObject*, bool& done) {
    // Keeps the loop idling instead of waiting for a message, which brings the second call that
    // closes the dialog.
    done = false;
    if (++idles == 2) dialog.Close();
  };
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(idles, 2);

  // OnCloseQuery may refuse a result once; the loop goes on.
  int asked = 0;
  // The first time asked becomes 1 and 1 > 1 refuses; the second time 2 > 1 allows the close.
  dialog.OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 1; };
  // Sets the result at each idle pass, so after the refusal it is there again and the loop can end
  // with mrYes.
  events.OnIdle = [&](TObject*, bool&) { dialog.SetModalResult(mrYes); };
  EXPECT_EQ(dialog.ShowModal(), mrYes);
  EXPECT_EQ(asked, 2);
}

TEST_F(FormTest, ClientSizeAndPositionOnTheScreen) {
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  // Setting the client size makes the whole form larger, as the frame comes on top.
  EXPECT_GT(form.Width(), 300);
  EXPECT_GT(form.Height(), 200);
  form.SetPosition(poScreenCenter);
  form.Show();
  EXPECT_EQ(form.ClientWidth(), 300);
  EXPECT_EQ(form.ClientHeight(), 200);
  EXPECT_EQ(form.Left(), (Screen->Width() - form.Width()) / 2);
  RECT r;
  GetWindowRect(form.Handle(), &r);
  EXPECT_EQ(r.left, form.Left());
  EXPECT_EQ(r.right - r.left, form.Width());
  // Without a border there is no frame left to tell the two widths apart.
  form.SetBorderStyle(bsNone);
  EXPECT_EQ(form.ClientWidth(), form.Width());
}

TEST_F(FormTest, ConstraintsHoldForCodeAndForTheWindow) {
  TForm form(nullptr);
  form.Constraints()->SetMinWidth(300);
  form.Constraints()->SetMinHeight(200);
  form.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.Height(), 200);
  form.Show();
  // Asks the window itself for a width of 150. The minimum raises that to 300, while the height of
  // 500 is above its minimum and stays, so the bounds end at 10 + 300 = 310 and 10 + 500 = 510.
  MoveWindow(form.Handle(), 10, 10, 150, 500, TRUE);
  RECT r;
  GetWindowRect(form.Handle(), &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(form.BoundsRect(), TRect(10, 10, 310, 510));
}

TEST_F(FormTest, AFormCanLieInsideAnotherControl) {
  TForm host(nullptr);
  host.SetBounds(0, 0, 400, 300);
  // Owned by the host, which frees it, so the test has no delete for it.
  auto* inner = new TForm(&host);
  inner->SetBorderStyle(bsNone);
  inner->SetBounds(10, 20, 200, 100);
  inner->SetParent(&host);
  auto* a = Add<TSwatch>(inner, 5, 5, 30, 30);
  host.Show();
  inner->Show();
  EXPECT_EQ(GetParent(inner->Handle()), host.Handle());
  EXPECT_TRUE(IsWindowVisible(inner->Handle()));
  // The search goes past the inner form up to the outermost one.
  EXPECT_EQ(GetParentForm(a), &host);
  // Both forms are shown by now; a control in a hidden window cannot take the focus.
  a->SetFocus();
  EXPECT_TRUE(a->Focused());
}

TEST_F(FormTest, ScrollBoxMovesItsContentsUnderItsScrollBars) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* box = Add<TScrollBox>(&form, 10, 10, 200, 150);
  box->SetBorderStyle(bsNone);
  auto* far = Add<TSwatch>(box, 20, 300, 50, 40);
  form.Show();
  // The contents reach past the bottom: a vertical bar, no horizontal one.
  EXPECT_EQ(box->VertScrollBar()->Range(), 340);
  EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
  EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
  EXPECT_TRUE(GetWindowLong(box->Handle(), GWL_STYLE) & WS_VSCROLL);
  const int client = box->ClientHeight();
  box->VertScrollBar()->SetPosition(100);
  // Scrolling changes the child's own Top: 300 - 100 = 200.
  EXPECT_EQ(far->Top(), 200);
  // The position stops where the end of the contents meets the bottom.
  box->VertScrollBar()->SetPosition(1000);
  EXPECT_EQ(box->VertScrollBar()->Position(), 340 - client);
  EXPECT_EQ(far->Top() + far->Height(), client);
  // The window's bar asks for lines and the top.
  SendMessage(box->Handle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(far->Top(), 300);
  SendMessage(box->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  // One line is 8 pixels.
  EXPECT_EQ(box->VertScrollBar()->Position(), 8);
  box->VertScrollBar()->SetPosition(0);
  // Starts from the top, where the control is out of sight, and scrolls just far enough for its
  // lower edge to meet the bottom. With a client height of 150 that is position 190 and a Top of
  // 110.
  box->ScrollInView(far);
  EXPECT_EQ(far->Top() + far->Height(), client);
}

TEST_F(FormTest, APaintThatFailsIsShownAndTheFormStillPaints) {
  // A control whose painting can be made to fail, so that one object shows both the error and the
  // recovery.
  class TFaulty : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    bool fail = true;

  protected:
    void Paint() override {
      if (fail) throw Exception("Picture is broken");
      Canvas()->Brush()->SetColor(clLime);
      Canvas()->FillRect(ClientRect());
    }
  };
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 150);
  auto* faulty = Add<TFaulty>(&form, 10, 10, 30, 30);
  form.Show();
  UpdateWindowTree(form.Handle());
  ASSERT_EQ(ui.Boxes().size(), 1u);
  // The message is shown with a full stop added.
  EXPECT_EQ(ui.Boxes()[0].Text, "Picture is broken.");
  // The flag has to change before the repaint, or the second paint would throw as well.
  faulty->fail = false;
  faulty->Invalidate();
  UpdateWindowTree(form.Handle());
  // This client point lies inside the control, which covers 10 to 39 both ways.
  POINT c{15, 15};
  ClientToScreen(form.Handle(), &c);
  // PixelOf counts from the window's corner, frame included, hence the way through screen
  // coordinates.
  EXPECT_EQ(PixelOf(form.Handle(), c.x - form.Left(), c.y - form.Top()), RGB(0, 255, 0));
}

TEST_F(FormTest, ScreenListsFormsAndCursors) {
  const int before = Screen->FormCount();
  {
    TForm a(nullptr);
    TCustomForm b(nullptr);
    // A plain TCustomForm is left out of FormCount, so two new forms raise it by one.
    EXPECT_EQ(Screen->FormCount(), before + 1);
    EXPECT_EQ(Screen->CustomFormCount() >= 2, true);
    a.Show();
    EXPECT_EQ(Screen->ActiveForm(), &a);
  }
  // Forms leave the list when they are destroyed.
  EXPECT_EQ(Screen->FormCount(), before);
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_GT(Screen->Width(), 0);
  // Unused numbers of the program's own cursors show the arrow.
  EXPECT_EQ(Screen->Cursors(7), Screen->Cursors(crArrow));
  HCURSOR own = RegisterNamedCursor("UPDOWNTUNE", POINT{8, 8});
  Screen->SetCursors(7, own);
  EXPECT_EQ(Screen->Cursors(7), own);
  EXPECT_NE(Screen->Cursors(crDrag), Screen->Cursors(crArrow));
  // A zero handle empties the slot, and the arrow is shown again.
  Screen->SetCursors(7, 0);
  EXPECT_EQ(Screen->Cursors(7), Screen->Cursors(crArrow));
}

TEST_F(FormTest, FormRendersWithFrameAndChildren) {
  TForm form(nullptr);
  form.SetCaption("Orvanta");
  form.SetBounds(40, 40, 260, 180);
  auto* swatch = Add<TSwatch>(&form, 10, 10, 80, 50, clRed);
  auto* patch = Add<TPatch>(&form, 120, 10, 60, 40, clBlue);
  std::vector<std::string> painted;
  form.OnPaint = [&](TObject*) {
    form.Canvas()->Pen()->SetColor(clGreen);
    form.Canvas()->MoveTo(0, 100);
    form.Canvas()->LineTo(200, 100);
    painted.push_back("form");
  };
  form.Show();
  UpdateWindowTree(form.Handle());
  // One update paints the form once, however many children it has.
  EXPECT_EQ(painted, (std::vector<std::string>{"form"}));

  POINT client{0, 0};
  ClientToScreen(form.Handle(), &client);
  // The distance from the window's corner to its client area; client coordinates need it added
  // before they go to PixelOf.
  const int cx = client.x - form.Left(), cy = client.y - form.Top();
  ASSERT_GT(cy, 10) << "the frame has a caption";
  HWND h = form.Handle();
  // The four points hit the swatch, the patch, the line drawn in OnPaint and bare background.
  EXPECT_EQ(PixelOf(h, cx + 20, cy + 20), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(h, cx + 130, cy + 20), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(h, cx + 100, cy + 100), RGB(0, 128, 0));
  EXPECT_EQ(PixelOf(h, cx + 100, cy + 80), GetSysColor(COLOR_BTNFACE));
  // The caption bar is painted in the active caption colour, not the face.
  EXPECT_NE(PixelOf(h, form.Width() / 2, cy / 2), GetSysColor(COLOR_BTNFACE));

  std::string error;
  EXPECT_TRUE(SaveWindowToPng(h, OutputPath("form_with_children.png"), &error)) << error;

  // A repaint of one windowless control leaves the rest alone.
  painted.clear();
  patch->Invalidate();
  UpdateWindowTree(h);
  EXPECT_EQ(PixelOf(h, cx + 130, cy + 20), RGB(0, 0, 255));
  patch->SetVisible(false);
  UpdateWindowTree(h);
  // Hiding the patch uncovers the form's face colour, so the area behind it must be repainted too.
  EXPECT_EQ(PixelOf(h, cx + 130, cy + 20), GetSysColor(COLOR_BTNFACE));
  // Taken from the swatch's own handle, so 5, 5 counts from the swatch's corner.
  EXPECT_EQ(PixelOf(swatch->Handle(), 5, 5), RGB(255, 0, 0));
}

}  // namespace
