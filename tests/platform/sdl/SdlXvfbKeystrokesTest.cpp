// Keystrokes typed at once while the keyboard moves, on a real X display
// without a window manager, where every menu and dialog the program shows
// takes the desktop's keyboard: a letter typed again right after itself in
// the next window is a keystroke of its own, and letters typed just before
// another program takes the keyboard reach the edit they were typed to.
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/X11Desktop.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/sdl/AnotherXProgram.h"
#include "tests/platform/sdl/SdlOnXvfb.h"

namespace {

// Whether the started xdotool has ended (successfully: *ok).
bool Ended(pid_t pid, bool* ok) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return true;
}

class Keystrokes : public SdlOnXvfb {
protected:
  void SetUp() override { StartDesktop(false); }
  std::unique_ptr<TForm> form;
};

// Reports ▸ Save by its letter opens a dialog asking for a name; the name is
// typed at once, while the program opens the menu, chooses the item and
// shows the dialog: it starts with the item's letter, and arrives whole.
TEST_F(Keystrokes, AMenuItemsLetterThenANameStartingWithItReachTheDialogWhole) {
  form = std::make_unique<TForm>(nullptr);
  form->SetCaption("Reports");
  form->SetBounds(60, 60, 420, 300);
  auto* menu = new TMainMenu(form.get());
  auto* reports = new TMenuItem(form.get());
  reports->SetCaption("&Reports");
  auto* save = new TMenuItem(form.get());
  save->SetCaption("&Save");
  reports->Add(save);
  menu->Items()->Add(reports);
  form->SetMenu(menu);
  std::vector<std::string> saved;
  save->OnClick = [&](TObject*) {
    TForm dialog(nullptr);
    dialog.SetCaption("Save as");
    dialog.SetBounds(120, 120, 300, 120);
    auto* name = new TEdit(&dialog);
    name->SetParent(&dialog);
    name->SetBounds(10, 10, 200, 24);
    name->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
      if (key == VK_RETURN) dialog.SetModalResult(mrOk);
    };
    dialog.SetActiveControl(name);
    if (dialog.ShowModal() == mrOk) saved.push_back(name->Text().str());
  };
  form->Show();
  ASSERT_TRUE(KeyboardIn(form->Handle())) << "the shown form never got the keyboard";

  // Typed at once, and as a fast typist types: the keys come before the
  // program reads any, or while its windows come and go.
  const struct {
    std::string name;
    int delayMs;
  } rounds[] = {{"saq1", 0}, {"sab", 0}, {"ssx", 0}, {"s2s", 0},  {"sss", 0},
                {"saq1", 6}, {"sq", 12}, {"src2", 20}, {"ss", 30}, {"s", 12}};
  for (const auto& [name, delayMs] : rounds) {
    SCOPED_TRACE(name + " typed " + std::to_string(delayMs) + " ms apart");
    std::vector<std::string> keys = {"key", "--delay", std::to_string(delayMs), "alt+r", "s"};
    for (char letter : name) keys.emplace_back(1, letter);
    keys.emplace_back("Return");
    const size_t before = saved.size();
    const pid_t typing = XdotoolStarted(keys);
    ASSERT_GT(typing, 0);
    bool typed = false, ok = false;
    const bool savedOne = PumpUntil([&] {
      if (!typed) typed = Ended(typing, &ok);
      return typed && saved.size() > before;
    });
    if (!typed) waitpid(typing, nullptr, 0);  // its time limit ends it
    ASSERT_TRUE(savedOne) << "nothing was saved";
    ASSERT_TRUE(ok) << "xdotool failed";
    EXPECT_EQ(saved.back(), name);
    // The next round starts on the form, its menus closed.
    ASSERT_TRUE(PumpUntil([&] { return !menu->InMenuMode() && GetActiveWindow() == form->Handle(); }));
    ASSERT_TRUE(KeyboardIn(form->Handle())) << "the keyboard did not come back to the form";
  }
  form.reset();
}

// Letters typed into the site name, and then another program takes the
// keyboard before this one has read them; later it gives it back, and the
// form's activation gives the edit the keyboard (an edit selects its text
// then). The letters reached the edit as typed: none replaced the text.
TEST_F(Keystrokes, LettersTypedJustBeforeAnotherProgramTakesTheKeyboardStayInTheEdit) {
  form = std::make_unique<TForm>(nullptr);
  form->SetCaption("Site");
  form->SetBounds(60, 60, 420, 300);
  auto* site = new TEdit(form.get());
  site->SetParent(form.get());
  site->SetBounds(10, 10, 240, 24);
  form->SetActiveControl(site);
  form->Show();
  ASSERT_TRUE(KeyboardIn(form->Handle())) << "the shown form never got the keyboard";
  const unsigned long ours = X11WindowOf(SdlWindowOf(form->Handle()));
  ASSERT_NE(ours, 0u);

  AnotherXProgram other;
  ASSERT_TRUE(other.Ready()) << "no second connection to the display";
  ASSERT_TRUE(PumpUntil([&] { return other.Shown(); }));

  for (const std::string burst : {"abcdefgh", "ijklmnop", "qrstuvwx"}) {
    SCOPED_TRACE(burst);
    site->SetText("site-");
    site->SetSelStart(5);
    // Typed, and the keyboard taken, before the program reads a key.
    std::vector<std::string> keys = {"key", "--delay", "0"};
    for (char letter : burst) keys.emplace_back(1, letter);
    ASSERT_EQ(Xdotool(keys), 0);
    other.TakeKeyboard();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == 0; })) << "the program never lost the keyboard";
    other.GiveKeyboardTo(ours);
    const std::string whole = "site-" + burst;
    ASSERT_TRUE(PumpUntil([&] {
      const std::string text = site->Text().str();
      return GetActiveWindow() == form->Handle() && GetFocus() == site->Handle() &&
             (text == whole || text.rfind("site-", 0) != 0);
    })) << "the keyboard did not come back to the edit, which holds \"" << site->Text().str() << "\"";
    EXPECT_EQ(site->Text().str(), whole);
  }
  form.reset();
}

}  // namespace
