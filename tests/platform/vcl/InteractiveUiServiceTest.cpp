// The service's boxes and dialogs are forms of our own: simulated input
// drives them the way a person at the desktop would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/InteractiveUiService.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/StdPaint.h"

using namespace controltest;

namespace {

namespace fs = std::filesystem;

// Acts as the user: each idle turn of the dialog's loop takes the next step
// on the form that is up. A dialog still open after the steps is closed, so a
// test that goes wrong fails instead of waiting for ever.
class User {
public:
  using Step = std::function<void(TCustomForm* form)>;
  // The handler captures this, so a User must stay where it was built and live until the dialog
  // has returned.
  explicit User(std::vector<Step> steps) : steps_(std::move(steps)) {
    events_.OnIdle = [this](TObject*, bool& done) {
      // Asks for another idle turn straight away; otherwise the loop would wait for a message that
      // nobody sends.
      done = false;
      TCustomForm* form = Screen->ActiveCustomForm();
      // A turn without a visible form uses up neither a step nor a spare turn, so steps wait until
      // the dialog is up.
      if (!form || !form->Visible()) return;
      if (next_ < steps_.size()) {
        // The index moves on before the step runs, so an idle turn that occurs inside the step
        // cannot run it a second time.
        steps_[next_++](form);
        ProcessPendingMessages();
      } else if (++spare_ > 50) {
        // Reached on the 51st turn after the last step. The test then gets mrAbort instead of the
        // answer it expects.
        form->SetModalResult(mrAbort);
      }
    };
  }
  size_t StepsTaken() const { return next_; }

private:
  TApplicationEvents events_{nullptr};
  std::vector<Step> steps_;
  size_t next_ = 0;
  int spare_ = 0;
};

// Looks at direct children only and keeps their order in the parent. The tests rely on that order
// when they pick a control by position.
template <class T>
std::vector<T*> ControlsOf(TWinControl* parent) {
  std::vector<T*> found;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* c = dynamic_cast<T*>(parent->Controls(i))) found.push_back(c);
  return found;
}

// The caption is compared as stored, with its ampersand, as in "&Retry". Returns null if there is
// no such button.
TButton* ButtonCaptioned(TWinControl* form, const char* caption) {
  for (TButton* b : ControlsOf<TButton>(form))
    if (b->Caption() == caption) return b;
  return nullptr;
}

// The text is copied into the step, because the step runs later, inside the dialog's loop.
User::Step Type(std::string text) {
  return [text](TCustomForm*) { InputSimulator().Type(text); };
}
User::Step Press(BYTE vk, unsigned modifiers = kModNone) {
  return [vk, modifiers](TCustomForm*) { InputSimulator().KeyPress(vk, modifiers); };
}
// The step keeps only the pointer to the caption, so it must outlive the dialog, as a literal
// does. A missing button is recorded as a failure and ends this step alone.
User::Step ClickButton(const char* caption) {
  return [caption](TCustomForm* form) {
    TButton* b = ButtonCaptioned(form, caption);
    ASSERT_NE(b, nullptr) << caption;
    InputSimulator().Click(b->Handle(), 5, 5);
  };
}

class InteractiveUiServiceTest : public ControlFixture {
protected:
  void SetUp() override {
    ControlFixture::SetUp();
    // The process id keeps test programs running at the same time out of each other's folders;
    // anything left under the same name is removed first.
    dir = fs::temp_directory_path() / ("orv_uiservice_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    // Two files match the project filter, one has another extension, and one matches but is
    // hidden. The listing test needs all three kinds.
    for (const char* name : {"a.prj", "b.prj", "c.txt", ".hidden.prj"}) std::ofstream(dir / name) << "x";
  }
  void TearDown() override {
    fs::remove_all(dir);
    ControlFixture::TearDown();
  }
  // Declared before the guard that refers to it, so it is built first and destroyed last.
  InteractiveUiService service;
  UiServiceGuard guard{service};
  fs::path dir;
};

TEST_F(InteractiveUiServiceTest, MessageBoxesAnswerWithTheButtonTheUserTakes) {
  // Each case gives the button flags, the user's steps and the expected answer. Escape takes
  // Cancel where there is one and OK when that is the only button. In the last case two letters
  // without a button must leave the box open, so that Return can still answer Yes.
  struct Case {
    uint32_t flags;
    std::vector<User::Step> steps;
    int answer;
  } cases[] = {
      {MB_YESNO, {Press(VK_RETURN)}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {Press(VK_RETURN)}, IDNO},
      {MB_YESNOCANCEL, {Press(VK_ESCAPE)}, IDCANCEL},
      {MB_OK, {Press(VK_ESCAPE)}, IDOK},
      {MB_YESNO, {[](TCustomForm* f) { f->Close(); }}, IDNO},  // the close box: the safe answer
      {MB_ABORTRETRYIGNORE, {ClickButton("&Retry")}, IDRETRY},
      {MB_OKCANCEL, {Press(VK_TAB), Press(VK_RETURN)}, IDCANCEL},
      // The underlined letter presses its button, alone or with Alt, in
      // either case; a letter no button underlines does nothing.
      {MB_YESNO, {Type("n")}, IDNO},
      {MB_YESNOCANCEL, {Press('N', kModAlt)}, IDNO},
      {MB_YESNO | MB_DEFBUTTON2, {Type("Y")}, IDYES},
      {MB_ABORTRETRYIGNORE, {Type("i")}, IDIGNORE},
      {MB_YESNO, {Type("x"), Press('Q', kModAlt), Press(VK_RETURN)}, IDYES},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.flags);
    std::string caption, shown;
    bool fits = false;
    // This step goes in front of the case's own steps, since those close the box and its label
    // could no longer be read.
    std::vector<User::Step> steps{[&](TCustomForm* f) {
      caption = f->Caption().c_str();
      for (TLabel* l : ControlsOf<TLabel>(f)) {
        shown = l->Caption().c_str();
        // The text keeps its two lines: the box is as wide as its longer one.
        const TFontMeasure measure(l->Font());
        // Wide enough for the longer line and less than three lines high, so the text was not
        // wrapped onto a third line.
        fits = l->Width() >= measure.TextWidth("Project was changed, save ?") && l->Height() < 3 * measure.LineHeight();
      }
    }};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    User user(steps);
    EXPECT_EQ(GetUiService().MessageBox("Project was changed, save ?\nSecond line", "Warning", c.flags), c.answer);
    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(shown, "Project was changed, save ?\nSecond line");
    EXPECT_TRUE(fits);
  }
}

TEST_F(InteractiveUiServiceTest, SaveDialogTakesATypedNameInItsFolderWithTheDefaultExtension) {
  TSaveDialog dialog(nullptr);
  dialog.InitialDir = dir.c_str();
  dialog.DefaultExt = "prj";
  dialog.Filter = "Project files (*.prj)|*.prj|All files|*";
  // The typed name has neither folder nor extension: the dialog adds the initial folder and
  // ".prj".
  User user({Type("my site"), Press(VK_RETURN)});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(std::string(dialog.FileName.c_str()), (dir / "my site.prj").string());
}

TEST_F(InteractiveUiServiceTest, OpenDialogListsByFilterEntersFoldersAndTakesSeveralFiles) {
  TOpenDialog dialog(nullptr);
  dialog.InitialDir = dir.c_str();
  dialog.Filter = "Project files (*.prj)|*.prj|Text (*.txt)|*.txt";
  dialog.Options << ofAllowMultiSelect;
  std::vector<std::string> listed;
  auto list = [](TCustomForm* f) { return ControlsOf<TListBox>(f).at(0); };
  // Finds a row by its text and gives its rectangle within the list. A missing name is recorded as
  // a failure and gives an empty rectangle, so the steps can go on.
  auto rowOf = [&](TCustomForm* f, const char* name) {
    TListBox* l = list(f);
    for (int i = 0; i < l->Items()->Count(); ++i)
      if (l->Items()->Strings(i) == name) return l->ItemRect(i);
    ADD_FAILURE() << name;
    return TRect();
  };
  User user({
      [&](TCustomForm* f) {
        for (int i = 0; i < list(f)->Items()->Count(); ++i) listed.push_back(list(f)->Items()->Strings(i).c_str());
      },
      // Into the sub-folder by its typed name, and back up.
      Type("sub"), Press(VK_RETURN), ClickButton("&Up"),
      [&](TCustomForm* f) {
        // The rows are looked up in this step because the list was filled again after going into
        // the sub-folder and back.
        const TRect a = rowOf(f, "a.prj"), b = rowOf(f, "b.prj");
        InputSimulator sim;
        sim.Click(list(f)->Handle(), a.Left + 3, a.Top + 3);
        // Ctrl adds the second file to the selection; a plain click would replace the first.
        sim.Click(list(f)->Handle(), b.Left + 3, b.Top + 3, MouseButton::Left, kModCtrl);
      },
      Press(VK_RETURN),
  });
  ASSERT_TRUE(dialog.Execute());
  // The parent and the sub-folder come before the files. c.txt is missing because of the filter,
  // and .hidden.prj although it matches the filter.
  EXPECT_EQ(listed, (std::vector<std::string>{"..", "sub/", "a.prj", "b.prj"}));
  ASSERT_EQ(dialog.Files().Count(), 2);
  EXPECT_EQ(std::string(dialog.Files()[0].c_str()), (dir / "a.prj").string());
  EXPECT_EQ(std::string(dialog.Files()[1].c_str()), (dir / "b.prj").string());
}

TEST_F(InteractiveUiServiceTest, OpenDialogsUnderlinedLettersWithAltPressTheButtonOrFocusTheLabelledControl) {
  TOpenDialog dialog(nullptr);
  dialog.InitialDir = dir.c_str();
  dialog.Filter = "Project files (*.prj)|*.prj|Text (*.txt)|*.txt";
  std::vector<std::string> focused;
  // Notes where the focus is, telling the edits apart by position: the folder line comes first,
  // the name line second.
  auto noteFocus = [&](TCustomForm* f) {
    TWinControl* c = f->ActiveControl();
    if (c == ControlsOf<TEdit>(f).at(0)) focused.push_back("folder");
    else if (c == ControlsOf<TEdit>(f).at(1)) focused.push_back("name");
    else if (c == ControlsOf<TComboBox>(f).at(0)) focused.push_back("types");
    else focused.push_back("other");
  };
  std::string folderShown;
  User user({
      // Letters typed into the name line are text, the "u" of "sub" too.
      Type("sub"), Press(VK_RETURN), Press('U', kModAlt),
      [&](TCustomForm* f) { folderShown = ControlsOf<TEdit>(f).at(0)->Text().c_str(); },
      noteFocus, Press('I', kModAlt), noteFocus, Press('T', kModAlt), noteFocus, Press('N', kModAlt), noteFocus,
      Type("b.prj"), Press(VK_RETURN),
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(folderShown, dir.string()) << "Alt+U did not go up from the sub-folder";
  // The first note follows Alt+U: the button was pressed, but the focus stayed on the name line.
  // The next three follow Alt+I, Alt+T and Alt+N.
  EXPECT_EQ(focused, (std::vector<std::string>{"name", "folder", "types", "name"}));
  EXPECT_EQ(std::string(dialog.FileName.c_str()), (dir / "b.prj").string());
}

TEST_F(InteractiveUiServiceTest, CancelAndEscapeChooseNothing) {
  TOpenDialog open(nullptr);
  open.InitialDir = dir.c_str();
  User user({Press(VK_ESCAPE)});
  EXPECT_FALSE(open.Execute());
  AnsiString folder = dir.c_str();
  User again({ClickButton("Cancel")});
  EXPECT_FALSE(GetUiService().FolderDialog("Choose", folder));
  // Cancelling leaves the caller's folder as it was passed in.
  EXPECT_EQ(std::string(folder.c_str()), dir.string());
}

TEST_F(InteractiveUiServiceTest, FolderDialogGoesToATypedFolderOrTakesTheOneSelected) {
  AnsiString folder = "/";
  // Starts at the root, so the result shows that the typed path was really entered. Return goes to
  // that folder and keeps the dialog open, and OK then takes the folder selected in the list, not
  // the one being shown.
  User user({
      [](TCustomForm* f) { ControlsOf<TEdit>(f).at(0)->SetFocus(); },
      [&](TCustomForm* f) { ControlsOf<TEdit>(f).at(0)->SetText(dir.c_str()); },
      Press(VK_RETURN),
      [](TCustomForm* f) {
        TListBox* l = ControlsOf<TListBox>(f).at(0);
        l->SetFocus();
        l->SetItemIndex(1);  // "sub/" after ".."
      },
      ClickButton("OK"),
  });
  ASSERT_TRUE(GetUiService().FolderDialog("Choose", folder));
  EXPECT_EQ(std::string(folder.c_str()), (dir / "sub").string());
}

TEST_F(InteractiveUiServiceTest, ColourDialogTakesASwatchOrTypedValues) {
  TColorDialog dialog(nullptr);
  User swatch({[](TCustomForm* f) {
                 // The second basic colour, light yellow.
                 TPanel* p = ControlsOf<TPanel>(f).at(2);
                 InputSimulator().Click(p->Handle(), 5, 5);
               },
               ClickButton("OK")});
  ASSERT_TRUE(dialog.Execute());
  // A TColor holds blue in the high byte, then green, then red: 0x80FFFF is red 255, green 255 and
  // blue 128.
  EXPECT_EQ(dialog.Color, TColor(0x80FFFF));

  User typed({[](TCustomForm* f) {
                auto edits = ControlsOf<TEdit>(f);
                edits.at(0)->SetText("1");
                edits.at(1)->SetText("2");
                edits.at(2)->SetText("300");  // out of range: kept as it was
              },
              ClickButton("OK")});
  ASSERT_TRUE(dialog.Execute());
  // Red 1 and green 2 were taken. Blue is still 0x80 from the swatch chosen before, because 300
  // was refused and the dialog opens with its last colour.
  EXPECT_EQ(dialog.Color, TColor(0x800201));
}

}  // namespace
