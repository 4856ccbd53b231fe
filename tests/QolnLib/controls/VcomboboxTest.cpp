// The preset combo box on a temporary preset folder, with scripted answers:
// the first reload, saving new presets, the overwrite question, loading a
// picked preset, deleting, refused names, failures shown, and the attached
// buttons' own handlers.
#include "QolnLib/controls/Vcombobox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "platform/ui/UiService.h"
#include "platform/vcl/TypInfo.h"
#include "tests/platform/rtl/TempFolder.h"
#include "tests/support/EnvScope.h"

using testsupport::EnvScope;

namespace {

namespace fs = std::filesystem;

// Copies the texts in list order so that a test can compare the whole list, order included, with
// one expectation.
std::vector<std::string> ItemsOf(TVComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->Items()->Count(); ++i) items.push_back((*combo->Items())[i].str());
  return items;
}

// No terminating zero is added: count equals the text's length, and an empty text gives an empty
// body, the case in which a save has nothing to write.
CHARARRAY Bytes(const std::string& text) {
  CHARARRAY body;
  for (char c : text) body.Add(c);
  return body;
}

// Fixture with a combo on a temporary Presets folder and two attached buttons. The form owns all
// three controls, so the raw pointers are not deleted here.
class PresetTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    form->SetBounds(40, 40, 300, 120);
    combo = new TVComboBox(form.get());
    combo->SetBounds(8, 8, 180, 21);
    // Names are typed and listed without this extension: "Alpha" becomes the file Alpha.prs, and
    // the order file keeps the full name.
    combo->FilesExtension = ".prs";
    // The folder exists before any reload, so a test can put presets and an order file into it
    // first.
    fs::create_directories(tmp / "Presets");
    combo->SetPresetFolder(AnsiString(tmp / "Presets"));
    save = new TSpeedButton(form.get());
    save->SetParent(form.get());
    save->SetBounds(192, 8, 24, 21);
    // Set before the button is attached, so the combo takes over a button that already has a
    // handler; the click counts show that this handler still runs.
    save->OnClick = [this](TObject*) { ++saveClicks; };
    del = new TSpeedButton(form.get());
    del->SetParent(form.get());
    del->SetBounds(220, 8, 24, 21);
    del->OnClick = [this](TObject*) { ++deleteClicks; };
    combo->SetSaveButton(save);
    combo->SetDeleteButton(del);
    // Reads the member at the moment of saving, so a test can change body between two clicks.
    combo->OnReturnFileBodyToSave = [this](TObject*, CHARARRAY& b) { b = Bytes(body); };
    // The length is passed explicitly, because a body need not end in a zero byte.
    combo->OnLoadObjectBody = [this](TObject*, CHARARRAY& b) { loaded.push_back(std::string(b.data, size_t(b.count))); };
    form->Show();
    Pump();
  }
  std::string Preset(const std::string& name) const { return tmp.Read("Presets/" + name); }
  void WritePreset(const std::string& name, const std::string& bytes) const { tmp.Write("Presets/" + name, bytes); }
  // Replaces the text by keyboard, as a user would. The 40 backspaces clear up to 40 characters; a
  // longer text would leave a remainder in front of the new one.
  void Type(const char* text) {
    combo->SetFocus();
    for (int i = 0; i < 40; ++i) sim.KeyPress(VK_BACK);
    sim.Type(text);
    Pump();
  }
  // Walks to the item with arrow keys, so the combo sees a user's choice. If the item is already
  // current no key is pressed and nothing is loaded. A failed ASSERT leaves only this helper, not
  // the calling test.
  void Pick(int index) {
    combo->SetFocus();
    Pump();
    // Ten steps at most, so a combo that ignores the keys fails the check below instead of looping
    // for ever.
    for (int i = 0; i < 10 && combo->ItemIndex() != index; ++i) {
      sim.KeyPress(combo->ItemIndex() > index ? VK_UP : VK_DOWN);
      Pump();
    }
    ASSERT_EQ(combo->ItemIndex(), index);
    Pump();
  }

  TempFolder tmp;
  ScriptedUiService ui;
  // Declared after ui and so destroyed before it, while the service it refers to still exists.
  UiServiceGuard guard{ui};
  TVComboBox* combo = nullptr;
  TSpeedButton* save = nullptr;
  TSpeedButton* del = nullptr;
  std::string body = "body";
  std::vector<std::string> loaded;
  int saveClicks = 0;
  int deleteClicks = 0;
};

TEST_F(PresetTest, TheFirstReloadMakesTheDefaultFolder) {
  TempFolder app;
  // With no folder set, the reload takes its default from this root, so the Presets folder appears
  // inside app.
  EnvScope root("ORVANTA_ROOT", app.path().c_str());
  auto* fresh = new TVComboBox(form.get());
  EXPECT_TRUE(fresh->PresetFolder().IsEmpty());
  // A combo that has not been loaded yet reports -2, distinct from the -1 that ItemIndex gives for
  // no selection.
  EXPECT_EQ(fresh->LastIndex(), -2);
  fresh->ReloadItems();
  EXPECT_EQ(fresh->PresetFolder(), AnsiString(app / "Presets/"));
  EXPECT_TRUE(fs::is_directory(app / "Presets"));
  // The order file is created even when there are no presets to put in it.
  EXPECT_TRUE(fs::exists(app / "Presets/list.lst"));
  EXPECT_EQ(app.Read("Presets/list.lst"), "");
  EXPECT_EQ(fresh->Items()->Count(), 0);
  EXPECT_EQ(fresh->ItemIndex(), -1);
}

TEST_F(PresetTest, SavingNewPresetsAddsThemInOrder) {
  combo->ReloadItems();
  Type("Alpha");
  EXPECT_TRUE(save->Enabled());
  save->Click();
  EXPECT_EQ(Preset("Alpha.prs"), "body");
  EXPECT_EQ(ItemsOf(combo), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(combo->ItemIndex(), 0);  // the text selects the new preset
  EXPECT_FALSE(save->Enabled());
  EXPECT_EQ(saveClicks, 1);  // the button's own handler still runs

  Type("Beta");
  body = "second";
  save->Click();
  EXPECT_EQ(ItemsOf(combo), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(combo->ItemIndex(), 1);
  // The order file holds full file names joined by CR LF, with no line end after the last one.
  EXPECT_EQ(Preset("list.lst"), "Alpha.prs\r\nBeta.prs");
  EXPECT_TRUE(ui.Boxes().empty());
  EXPECT_FALSE(fs::exists(tmp / "Presets/Beta.prs.bak"));
}

TEST_F(PresetTest, ANewNameOfAnExistingFileAsksFirst) {
  combo->ReloadItems();
  // Written after the reload, so the question must come from the file on disk, not from the
  // combo's items.
  WritePreset("Gamma.prs", "old");  // there, though not listed yet
  Type("Gamma");
  body = "new";
  // The refusal leaves the old bytes and an enabled save button, so the same name can be tried
  // again; the second click then overwrites.
  ui.Answer(IDNO);
  save->Click();
  EXPECT_EQ(Preset("Gamma.prs"), "old");
  EXPECT_TRUE(save->Enabled());
  EXPECT_EQ(saveClicks, 1);
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Gamma уже существует, обновить ?");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");

  ui.Answer(IDYES);
  save->Click();
  EXPECT_EQ(Preset("Gamma.prs"), "new");
  EXPECT_FALSE(save->Enabled());
  EXPECT_EQ(ItemsOf(combo), std::vector<std::string>{"Gamma"});
}

TEST_F(PresetTest, PickingAPresetLoadsItAndSavingItReplacesIt) {
  WritePreset("one.prs", "first body");
  WritePreset("two.prs", "second body");
  WritePreset("other.txt", "another kind");
  // The order file puts "two" before "one"; other.txt is not named in it and so comes after them.
  WritePreset("list.lst", "two.prs\r\none.prs");
  // Both handlers push into the same vector, so its order shows which ran first: the selection is
  // announced before the body arrives. The reload itself selected item 0 without adding anything.
  combo->OnObjectSelected = [this](TObject* sender) { loaded.push_back(sender == combo ? "selected" : "?"); };
  combo->ReloadItems();
  EXPECT_EQ(ItemsOf(combo), (std::vector<std::string>{"two", "one", "other"}));
  EXPECT_EQ(combo->ItemIndex(), 0);  // nothing to keep: the first item

  Pick(1);
  EXPECT_EQ(loaded, (std::vector<std::string>{"selected", "first body"}));
  EXPECT_FALSE(save->Enabled());
  Pick(2);  // its file is "other.prs", which does not exist: an empty body
  EXPECT_EQ(loaded.back(), "");

  Pick(1);
  body = "replaced";
  save->Click();
  EXPECT_EQ(Preset("one.prs"), "replaced");
  EXPECT_TRUE(ui.Boxes().empty());  // a picked preset is replaced without asking

  Type("one-edited");
  EXPECT_TRUE(save->Enabled());  // editing the text enables saving
}

TEST_F(PresetTest, NothingIsWrittenWhenTheOwnerSaysNoOrGivesNothing) {
  combo->ReloadItems();
  Type("Kept");
  std::vector<std::string> asked;
  // The owner is asked with the full path, extension included, before anything is written;
  // clearing allow stops the save.
  combo->OnSave = [&](TObject*, const AnsiString& file, bool& allow) {
    asked.push_back(file.str());
    allow = false;
  };
  save->Click();
  EXPECT_FALSE(fs::exists(tmp / "Presets/Kept.prs"));
  EXPECT_EQ(asked, std::vector<std::string>{tmp / "Presets/Kept.prs"});
  EXPECT_TRUE(save->Enabled());

  // Without this handler, the empty body alone must keep the old file from being replaced.
  combo->OnSave = nullptr;
  WritePreset("Kept.prs", "the old one");
  combo->ReloadItems();
  body.clear();  // an empty body is nothing to save: the preset stays
  save->Click();
  EXPECT_EQ(Preset("Kept.prs"), "the old one");
  EXPECT_TRUE(save->Enabled());
  EXPECT_EQ(saveClicks, 2);
}

TEST_F(PresetTest, NamesThatLeaveTheFolderAreRefused) {
  // The file that "../x" would reach: Presets/../x.prs is x.prs beside the folder. Its content
  // must survive both the save and the delete.
  tmp.Write("x.prs", "outside");
  combo->ReloadItems();
  bool asked = false;
  combo->OnSave = combo->OnDelete = [&](TObject*, const AnsiString&, bool&) { asked = true; };
  // With the delete question off, the two boxes counted for each name can only be the refusals,
  // one for each click.
  combo->AskDeleteFile = false;
  const char* names[] = {"../x", "..", "a/b", "a\\b", "sub/../../x", "a:b", "it's", "\"q\""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Drops the boxes of the previous name, so the count below belongs to this one.
    ui.Calls.clear();
    Type(name);
    save->Click();
    del->Click();
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[0].Text, AnsiString("Недопустимое имя: '") + name + "'");
  }
  EXPECT_FALSE(asked);
  EXPECT_EQ(tmp.Read("x.prs"), "outside");
  EXPECT_EQ(saveClicks, int(std::size(names)));  // the buttons' own handlers still run
  EXPECT_EQ(deleteClicks, int(std::size(names)));
  // Spaces and dots inside a name are allowed.
  EXPECT_TRUE(IsValidPresetName("plain name.v2"));
  EXPECT_FALSE(IsValidPresetName(""));
}

TEST_F(PresetTest, WithoutAnExtensionNamesWithDotsAreShownAndLoadedWhole) {
  // With no extension to strip, the dot belongs to the name: "old.v0" is listed whole, whereas
  // other.txt is listed as "other" when an extension is set.
  combo->FilesExtension = "";
  WritePreset("old.v0", "older body");
  combo->ReloadItems();
  EXPECT_EQ(ItemsOf(combo), std::vector<std::string>{"old.v0"});
  Type("v1.2");
  body = "dotted body";
  save->Click();
  EXPECT_EQ(Preset("v1.2"), "dotted body");
  EXPECT_EQ(ItemsOf(combo), (std::vector<std::string>{"old.v0", "v1.2"}));
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_TRUE(ui.Boxes().empty());
  // Saving left item 1 current, so Pick(1) alone would press no key. Going to item 0 first makes
  // both presets load.
  Pick(0);
  Pick(1);
  EXPECT_EQ(loaded, (std::vector<std::string>{"older body", "dotted body"}));
}

TEST_F(PresetTest, TheOrderFilesOwnNameIsRefusedAsAPresetName) {
  struct Case {
    const char* extension;
    const char* typed;
  };
  // What counts is the typed name plus the extension, compared without regard to case: "List" with
  // ".LST" also means list.lst.
  const Case cases[] = {{"", "list.lst"}, {"", "LIST.lst"}, {".lst", "list"}, {".LST", "List"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + c.typed);
    combo->FilesExtension = c.extension;
    const std::string ext = c.extension;
    WritePreset("b" + ext, "bee");
    WritePreset("a" + ext, "ay");
    // The order is the reverse of the alphabet, so the reload at the end gives b before a only if
    // this file is still intact.
    WritePreset("list.lst", "b" + ext + "\r\na" + ext);
    combo->ReloadItems();
    ui.Calls.clear();
    ui.Answer(IDYES);
    Type(c.typed);
    save->Click();
    del->Click();
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[0].Text, AnsiString("Недопустимое имя: '") + c.typed + "'");
    EXPECT_EQ(ui.Boxes()[1].Text, AnsiString("Недопустимое имя: '") + c.typed + "'");
    EXPECT_EQ(Preset("list.lst"), "b" + ext + "\r\na" + ext);
    combo->ReloadItems();
    EXPECT_EQ(ItemsOf(combo), (std::vector<std::string>{"b", "a"}));
    // Clears this case's presets, so the next extension does not list them as well.
    for (const char* name : {"a", "b"}) fs::remove(tmp / ("Presets/" + std::string(name) + ext));
  }
  // A name that only begins like it is a name like any other.
  combo->FilesExtension = "";
  combo->ReloadItems();
  Type("list.lst.old");
  save->Click();
  EXPECT_EQ(Preset("list.lst.old"), "body");
}

TEST_F(PresetTest, DeletingAsksUnlessToldNotTo) {
  for (const char* name : {"a.prs", "b.prs", "c.prs"}) WritePreset(name, "x");
  combo->ReloadItems();
  Pick(1);
  ui.Answer(IDNO);
  del->Click();
  EXPECT_TRUE(fs::exists(tmp / "Presets/b.prs"));
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Удалить 'b' ?");

  ui.Answer(IDYES);
  del->Click();
  EXPECT_FALSE(fs::exists(tmp / "Presets/b.prs"));
  EXPECT_EQ(ItemsOf(combo), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(combo->ItemIndex(), 1);  // the item now at the same place
  EXPECT_EQ(deleteClicks, 2);

  combo->AskDeleteFile = false;
  del->Click();  // "c", the last: nothing is left at its place
  EXPECT_EQ(ItemsOf(combo), std::vector<std::string>{"a"});
  EXPECT_EQ(combo->ItemIndex(), -1);
  // Still two boxes: the third deletion asked nothing.
  EXPECT_EQ(ui.Boxes().size(), 2u);
}

TEST_F(PresetTest, FailuresAreShown) {
  combo->ReloadItems();
  // A folder does not count as an existing preset, so the first box is the failure and not the
  // overwrite question.
  fs::create_directories(tmp / "Presets/Blocked.prs");  // a folder where the file would go
  Type("Blocked");
  save->Click();
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Не удалось сохранить '" + AnsiString(tmp / "Presets/Blocked.prs") + "'");
  EXPECT_TRUE(save->Enabled());

  // An exception from the owner's handler must end up in a box and not escape from the click.
  combo->OnReturnFileBodyToSave = [](TObject*, CHARARRAY&) { throw Exception("owner failed"); };
  Type("Other");
  save->Click();
  ASSERT_EQ(ui.Boxes().size(), 2u);
  // Pos counts from 1, so 0 would mean the owner's message is missing from the box.
  EXPECT_NE(ui.Boxes()[1].Text.Pos("owner failed"), 0);
}

TEST_F(PresetTest, ReloadKeepsOrPicksBySpecialTexts) {
  for (const char* name : {"a.prs", "b.prs", "c.prs"}) WritePreset(name, "x");
  combo->ReloadItems();
  // "_last" and "_first" are not looked up as preset names: they choose an end of the reloaded
  // list, here index 2 and index 0.
  combo->SetText("_last");
  combo->ReloadItems();
  EXPECT_EQ(combo->ItemIndex(), 2);
  combo->SetText("_first");
  combo->ReloadItems();
  EXPECT_EQ(combo->ItemIndex(), 0);
  // Selecting "b" makes it the combo's text, and the reload finds the item again by that text.
  combo->SetItemIndex(1);
  combo->ReloadItems();
  EXPECT_EQ(combo->ItemIndex(), 1);  // the same text again
}

TEST_F(PresetTest, ButtonsGetTheirHandlersBack) {
  combo->SetSaveButton(nullptr);
  save->Click();
  EXPECT_EQ(saveClicks, 1);  // the button's own handler alone
  EXPECT_EQ(combo->SaveButton(), nullptr);
  // A button freed while attached is forgotten.
  delete del;
  EXPECT_EQ(combo->DeleteButton(), nullptr);
  // Runs once the delete button is gone, so it must not touch the freed object.
  combo->ReloadItems();
  // A message the control answers itself.
  EXPECT_EQ(combo->Perform(WM_ERASEBKGND, 0, 0), 1);
  // Its published properties.
  for (const char* name : {"SaveButton", "DeleteButton", "BkImage", "SortListFileName", "FilesExtension",
                           "ManageFiles", "AskDeleteFile", "OnReturnFileBodyToSave", "OnSave", "OnDelete",
                           "OnObjectSelected", "OnLoadObjectBody", "Text", "Style", "OnKeyDown"})
    EXPECT_NE(GetPropInfo(combo, name), nullptr) << name;
}

TEST_F(PresetTest, Picture) {
  for (const char* name : {"Day.prs", "Night.prs", "Reading.prs", "Evening.prs"}) WritePreset(name, "x");
  // Only two of the four presets are in the order file, so the picture shows ordered and unlisted
  // ones together.
  WritePreset("list.lst", "Reading.prs\r\nDay.prs");
  combo->SetStyle(csOwnerDrawFixed);
  combo->ReloadItems();
  combo->SetItemIndex(1);
  combo->SetDroppedDown(true);
  Pump();
  ctltest::SaveShot(form->Handle(), "vcombobox-presets");
  // The dropped list is a window of its own, so it needs a second picture; the pointer is checked
  // before its handle is used.
  ASSERT_NE(combo->ListWindow(), nullptr);
  ctltest::SaveShot(combo->ListWindow()->Handle(), "vcombobox-presets-list");
  combo->SetDroppedDown(false);
}

}  // namespace
