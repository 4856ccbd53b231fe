// The library's controls that report the pointer leaving them: once per
// leave, with the control as sender and the position the leave carried.
#include <gtest/gtest.h>

#include <vector>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/Flexpanel.h"
#include "QolnLib/controls/Vitembox.h"
#include "QolnLib/controls/Vtreeview.h"

namespace {

class MouseLeaveTest : public ctltest::FormTest {};

template <class C>
TWinControl* Make(TForm* form, TMouseMoveEvent onLeave) {
  auto* control = new C(form);
  control->OnMouseLeave = std::move(onLeave);
  return control;
}

TEST_F(MouseLeaveTest, EachControlReportsLeavingOnce) {
  struct Case {
    const char* name;
    TWinControl* (*make)(TForm*, TMouseMoveEvent);
  } cases[] = {{"TFlexPanel", &Make<TFlexPanel>}, {"TVTreeView", &Make<TVTreeView>}, {"TVItemBox", &Make<TVItemBox>}};
  form->SetBounds(40, 40, 300, 240);
  form->Show();
  for (const Case& c : cases) {
    struct Leave {
      TObject* sender;
      TPoint at;
    };
    std::vector<Leave> leaves;
    TWinControl* control = c.make(form.get(), [&](TObject* sender, TShiftState, int x, int y) {
      leaves.push_back({sender, TPoint(x, y)});
    });
    control->SetBounds(10, 10, 120, 100);
    Pump();
    sim.MoveTo(control->Handle(), 50, 50);
    Pump();
    sim.MoveTo(form->Handle(), 250, 200);
    Pump();
    ASSERT_EQ(leaves.size(), 1u) << c.name;
    EXPECT_EQ(leaves[0].sender, control) << c.name;
    // Where the pointer went, in the control's client coordinates.
    EXPECT_EQ(leaves[0].at, control->ScreenToClient(form->ClientToScreen(TPoint(250, 200)))) << c.name;
    delete control;
  }
}

}  // namespace
