/*
 * Saves the state of a form's controls, and loose named values, to a package file and loads them
 * back through SimpleSaveConfig. The usual path is SaveSource, which sets up one form, saves it
 * and destroys it, then a load into a second form whose controls bear the same names; those names
 * link the two, as the package keys are built from them. Between save and load nothing but the
 * file at path carries state. Some tests open that file directly to check or damage its records.
 * Each test has its own folder, removed afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ControlsTestSupport.h"
#include "QolnLib/controls/SimpleSaveConfig.h"
#include "QolnLib/data/Fpacket.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for the grid control: a book of named sheet texts kept in a package.
class FakeBookControl : public TComponent, public vBookHolder {
public:
  explicit FakeBookControl(TComponent* owner) : TComponent(owner) {}
  bool SaveBookTo(FPACK& package) override {
    AnsiString list;
    // The map gives the names in sorted order. They become package keys beside sheetsList, so a
    // sheet must not have that name or hold a ';'.
    for (const auto& [name, body] : sheets) {
      package.UpdateVarByTextValue(name.c_str(), body.c_str());
      list = list.IsEmpty() ? AnsiString(name.c_str()) : list + ";" + name.c_str();
    }
    return package.UpdateVarByTextValue("sheetsList", list.c_str());
  }
  bool LoadBookFrom(FPACK& package) override {
    sheets.clear();
    const std::string list = package.GetStringValue("sheetsList").c_str();
    size_t start = 0;
    while (start < list.size()) {
      // Without a further ';' find gives npos, and the min turns it into the length. In
      // "Sheet1;Totals" the names end at 6 and 13, and start then becomes 14, which ends the loop.
      const size_t end = std::min(list.find(';', start), list.size());
      const std::string name = list.substr(start, end - start);
      sheets[name] = package.GetStringValue(name.c_str()).c_str();
      start = end + 1;
    }
    return true;
  }
  std::map<std::string, std::string> sheets;
};

// One form's worth of controls, named alike on every form.
struct Controls {
  // The form owns the controls, so a Controls must not be used after the form it was built on is
  // gone.
  explicit Controls(TForm* form) {
    auto place = [form](TControl* c, const char* name, int l, int t, int w, int h) {
      c->SetName(name);
      c->SetParent(form);
      c->SetBounds(l, t, w, h);
    };
    place(edit = new TEdit(form), "Edit1", 5, 5, 100, 21);
    place(check = new TCheckBox(form), "Check1", 5, 30, 100, 17);
    place(unticked = new TCheckBox(form), "Check2", 5, 50, 100, 17);
    place(comboFull = new TComboBox(form), "Combo1", 120, 5, 100, 21);
    place(comboItem = new TComboBox(form), "Combo2", 120, 30, 100, 21);
    place(list = new TListBox(form), "List1", 120, 60, 100, 60);
    place(panel = new TPanel(form), "Panel1", 240, 5, 80, 40);
    place(sized = new TPanel(form), "Panel2", 240, 60, 80, 40);
    book = new FakeBookControl(form);
    book->SetName("Grid1");
    for (TCustomComboBox* c : {static_cast<TCustomComboBox*>(comboFull), static_cast<TCustomComboBox*>(comboItem)})
      for (const char* item : {"a", "b", "c"}) c->Items()->Add(item);
    for (const char* item : {"x", "y", "z"}) list->Items()->Add(item);
  }
  void List(SimpleSaveConfig& config) {
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(edit, "Edit1"));  // no bar: "Full"
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(check, "check|Full"));
    // An empty mode acts like "Full": the check box is stored under its bare name, Check2, and its
    // tick comes back.
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(unticked, "check|"));
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(comboFull, "combo|Full"));
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(comboItem, "combo|ActiveItem"));
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(list, "list|ActiveItem"));
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(panel, "panel|SizePos"));
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(sized, "edit1|SizeOnly"));  // the label plays no part
    // The mode has no effect on a book holder: the book is stored whole under Grid1, without an
    // ActiveItem suffix.
    config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(book, "grid|ActiveItem"));
  }
  TEdit* edit;
  TCheckBox* check;
  TCheckBox* unticked;
  TComboBox* comboFull;
  TComboBox* comboItem;
  TListBox* list;
  TPanel* panel;
  TPanel* sized;
  FakeBookControl* book;
};

class SaveConfigTest : public ctltest::FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // The process id and test name keep parallel runs apart, and remove_all clears what an earlier
    // run with the same id left. The package itself is not made here: the missing-file test needs
    // it absent.
    dir = fs::temp_directory_path() / ("orvt_saveconfig_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "state.pak").string();
  }
  void TearDown() override {
    fs::remove_all(dir);
    FormTest::TearDown();
  }
  // Saves or loads c's controls with the test's package; Do's answer.
  bool Run(Controls& c, SimpleSaveConfig::OPERATION op) {
    SimpleSaveConfig config;
    config.path = path.c_str();
    c.List(config);
    return config.Do(op);
  }
  // Saves the controls of a form set up as the tests' source.
  void SaveSource() {
    TForm source(nullptr);
    Controls c(&source);
    c.edit->SetText("hello");
    c.check->SetChecked(true);
    c.comboFull->SetItemIndex(2);
    c.comboItem->SetItemIndex(1);
    c.list->SetItemIndex(1);
    c.panel->SetBounds(10, 20, 300, 3);  // a height of 3 comes back as 15
    c.sized->SetBounds(1, 2, 55, 66);
    c.book->sheets = {{"Sheet1", "A1=5"}, {"Totals", "B2=SUM(A1)"}};
    ASSERT_TRUE(Run(c, SimpleSaveConfig::save));
  }
  fs::path dir;
  std::string path;
};

TEST_F(SaveConfigTest, EveryModeComesBack) {
  SaveSource();
  TForm target(nullptr);
  Controls c(&target);
  c.unticked->SetChecked(true);  // saved unticked: its stream lacks Checked
  TObject* changedBy = nullptr;
  c.comboItem->OnChange = [&](TObject* sender) { changedBy = sender; };
  ASSERT_TRUE(Run(c, SimpleSaveConfig::load));

  EXPECT_EQ(c.edit->Text(), "hello");
  EXPECT_EQ(c.edit->Left(), 5);  // "Full" never moves a windowed control
  EXPECT_TRUE(c.check->Checked());
  // The saved stream says nothing of Checked, so the load must bring back the default instead of
  // keeping the tick set above.
  EXPECT_FALSE(c.unticked->Checked());
  EXPECT_EQ(c.comboFull->ItemIndex(), 2);
  EXPECT_EQ(c.comboItem->ItemIndex(), 1);
  EXPECT_EQ(changedBy, c.comboItem);  // the handler hears who changed
  EXPECT_EQ(c.list->ItemIndex(), 1);
  EXPECT_EQ(c.panel->Left(), 10);
  EXPECT_EQ(c.panel->Top(), 20);
  EXPECT_EQ(c.panel->Width(), 300);
  EXPECT_EQ(c.panel->Height(), 15);
  EXPECT_EQ(c.sized->Left(), 240);  // size only
  EXPECT_EQ(c.sized->Top(), 60);
  EXPECT_EQ(c.sized->Width(), 55);
  EXPECT_EQ(c.sized->Height(), 66);
  const std::map<std::string, std::string> book = {{"Sheet1", "A1=5"}, {"Totals", "B2=SUM(A1)"}};
  EXPECT_EQ(c.book->sheets, book);
}

TEST_F(SaveConfigTest, AFullLoadKeepsTheControlsOwnPlaceAndSize) {
  SaveSource();
  TForm target(nullptr);
  Controls c(&target);
  // Placed and sized unlike the saved ones, whose streams hold their own bounds.
  struct Case {
    TControl* control;
    TRect bounds;
  };
  // Right and bottom are written as left + width and top + height: the edit is 160 by 30 at (40,
  // 70), while the saved one was 100 by 21 at (5, 5).
  const Case cases[] = {
      {c.edit, TRect(40, 70, 40 + 160, 70 + 30)},
      {c.check, TRect(200, 150, 200 + 90, 150 + 25)},
      {c.comboFull, TRect(7, 90, 7 + 61, 90 + 21)},
  };
  for (const Case& k : cases)
    k.control->SetBounds(k.bounds.Left, k.bounds.Top, k.bounds.Width(), k.bounds.Height());
  ASSERT_TRUE(Run(c, SimpleSaveConfig::load));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control->Name().c_str());
    EXPECT_EQ(k.control->Left(), k.bounds.Left);
    EXPECT_EQ(k.control->Top(), k.bounds.Top);
    EXPECT_EQ(k.control->Width(), k.bounds.Width());
    EXPECT_EQ(k.control->Height(), k.bounds.Height());
  }
  EXPECT_EQ(c.edit->Text(), "hello");  // what the stream carries besides came back
  EXPECT_EQ(c.comboFull->ItemIndex(), 2);
}

TEST_F(SaveConfigTest, KeysAreTheControlNamesWithTheirSuffixes) {
  SaveSource();
  FPACK package;
  ASSERT_TRUE(package.Open(path.c_str()));
  // A "Full" combo box needs two keys: the stream under its name and the item index under ".ii".
  for (const char* key : {"Edit1", "Check1", "Check2", "Combo1", "Combo1.ii", "Combo2.ActiveItem",
                          "List1.ActiveItem", "Panel1.Left", "Panel1.Top", "Panel1.Width", "Panel1.Height",
                          "Panel2.Width", "Panel2.Height", "Grid1"})
    EXPECT_TRUE(package.GetObjectRecByName(key)) << key;
  // SizeOnly writes no position, the label edit1 forms no key, and ActiveItem stores neither a
  // stream nor an index.
  for (const char* key : {"Panel2.Left", "Panel2.Top", "edit1.Width", "Combo2", "Combo2.ii"})
    EXPECT_FALSE(package.GetObjectRecByName(key)) << key;
  EXPECT_EQ(AnsiString(package.GetStringValue("Combo1.ii").c_str()), "2");
  // ActiveItem keeps the item's text, here that of index 1 in a, b, c.
  EXPECT_EQ(AnsiString(package.GetStringValue("Combo2.ActiveItem").c_str()), "b");
  // The height is stored as it was; the rise from 3 to 15 comes with the load.
  EXPECT_EQ(AnsiString(package.GetStringValue("Panel1.Height").c_str()), "3");
  EXPECT_EQ(package.GetObjectRecByName("Edit1")->valueType, ZVAR::STRING);
  EXPECT_EQ(package.GetObjectRecByName("Edit1")->PackerName(), "");
  EXPECT_EQ(package.GetObjectRecByName("Grid1")->PackerName(), "zlib_best");
}

TEST_F(SaveConfigTest, MissingKeysLeaveControlsAsTheyWere) {
  {
    // Saving with no entries still makes a package that opens, so the load below misses only the
    // keys, not the file.
    SimpleSaveConfig empty;  // a package that holds nothing
    empty.path = path.c_str();
    ASSERT_TRUE(empty.Do(SimpleSaveConfig::save));
  }
  TForm target(nullptr);
  Controls c(&target);
  c.edit->SetText("mine");
  c.comboFull->SetItemIndex(1);
  c.comboItem->SetItemIndex(2);
  c.list->SetItemIndex(0);
  c.book->sheets = {{"Keep", "1"}};
  int changes = 0;
  c.comboItem->OnChange = [&](TObject*) { ++changes; };
  // A key that is not there is no failure: the answer is still true.
  ASSERT_TRUE(Run(c, SimpleSaveConfig::load));
  EXPECT_EQ(c.edit->Text(), "mine");
  EXPECT_EQ(c.comboFull->ItemIndex(), 1);
  EXPECT_EQ(c.comboItem->ItemIndex(), 2);
  EXPECT_EQ(changes, 1);  // still told, as after any load
  EXPECT_EQ(c.list->ItemIndex(), 0);
  EXPECT_EQ(c.panel->Left(), 240);
  EXPECT_EQ(c.panel->Top(), 5);
  EXPECT_EQ(c.panel->Width(), 80);
  EXPECT_EQ(c.panel->Height(), 40);
  // LoadBookFrom would have cleared the sheets, so "Keep" survives only because the load does not
  // call it when Grid1 is missing.
  EXPECT_EQ(c.book->sheets.size(), 1u);
}

TEST_F(SaveConfigTest, LoadingFromAMissingFileDoesNothingAndMakesNoFile) {
  TForm target(nullptr);
  Controls c(&target);
  EXPECT_FALSE(Run(c, SimpleSaveConfig::load));
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(SaveConfigTest, APackageThatCannotBeOpenedFails) {
  {
    std::ofstream bad(path, std::ios::binary);
    bad << std::string(400, '\xAB');  // no package header
  }
  TForm target(nullptr);
  Controls c(&target);
  // A save has to fail as well, not report success on a file that is no package.
  for (auto op : {SimpleSaveConfig::load, SimpleSaveConfig::save}) EXPECT_FALSE(Run(c, op)) << op;
  SimpleSaveConfig folder;
  folder.path = dir.string().c_str();  // a folder is no package
  EXPECT_FALSE(folder.Do(SimpleSaveConfig::save));
}

TEST_F(SaveConfigTest, ADamagedStreamFailsTheLoadButNotTheOtherControls) {
  SaveSource();
  {
    FPACK package;
    ASSERT_TRUE(package.Open(path.c_str()));
    // The literal is split after \x05 because a hex escape takes in every hex digit that follows,
    // and the E and d of Edit1 are such digits.
    const char junk[] = "TPF0\x05TEdit\x05" "Edit1\x04Text\x06";  // cut inside a value
    // The - 1 drops the literal's closing zero, so the stream stops right after the last escape.
    ASSERT_TRUE(package.UpdateObject("Edit1", junk, sizeof junk - 1, ZVAR::STRING, nullptr));
  }
  TForm target(nullptr);
  Controls c(&target);
  EXPECT_FALSE(Run(c, SimpleSaveConfig::load));
  // Check1 and Panel1 are listed after Edit1, so the load went on past the failure.
  EXPECT_TRUE(c.check->Checked());
  EXPECT_EQ(c.panel->Width(), 300);
}

TEST_F(SaveConfigTest, AnEntryWithTwoBarsIsRefused) {
  TForm target(nullptr);
  Controls c(&target);
  SimpleSaveConfig config;
  config.path = path.c_str();
  config.controls.Add(new SimpleSaveConfig::CONTROLENTRY(c.panel, "a|SizeOnly|b"));
  // The entry was built and added outside this block, so it is Do that refuses it. What is thrown
  // is a bare const char*, which a handler for std::exception would miss.
  try {
    config.Do(SimpleSaveConfig::save);
    FAIL() << "accepted";
  } catch (const char* error) {
    EXPECT_STREQ(error, "SStrings capacity error");
  }
}

TEST_F(SaveConfigTest, ValueEntriesComeBackFromTheirPockets) {
  const char* texts[] = {"plain", "packed and packed and packed", "Привет, мир", ""};
  {
    SimpleSaveConfig config;
    config.path = path.c_str();
    // Entries are handled in list order, and the pocket chosen by one stays in force for the next,
    // so moving an entry can change where its value lands. The two called "first" do not clash, as
    // they lie in different pockets.
    config.values.Add(new SimpleSaveConfig::VALUEENTRY("first", "", "", texts[0]));
    config.values.Add(new SimpleSaveConfig::VALUEENTRY("second", "Pocket A", "zlib_best", texts[1]));
    config.values.Add(new SimpleSaveConfig::VALUEENTRY("third", "", "", texts[2]));  // still in Pocket A
    config.values.Add(new SimpleSaveConfig::VALUEENTRY("first", "Pocket B", "", texts[3]));
    ASSERT_TRUE(config.Do(SimpleSaveConfig::save));
  }
  {
    FPACK package;
    ASSERT_TRUE(package.Open(path.c_str()));
    ASSERT_TRUE(package.SetPocket("Pocket A"));
    ASSERT_TRUE(package.GetObjectRecByName("third"));
    EXPECT_EQ(package.GetObjectRecByName("second")->PackerName(), "zlib_best");
  }
  SimpleSaveConfig config;
  config.path = path.c_str();
  auto* v1 = new SimpleSaveConfig::VALUEENTRY("first", "", "", "x");
  auto* v2 = new SimpleSaveConfig::VALUEENTRY("second", "Pocket A", "", "x");
  auto* v3 = new SimpleSaveConfig::VALUEENTRY("third", "", "", "x");
  auto* v4 = new SimpleSaveConfig::VALUEENTRY("first", "Pocket B", "", "x");
  auto* missing = new SimpleSaveConfig::VALUEENTRY("absent", "", "", "kept");
  // A pocket that does not exist leaves the value alone and does not fail the load; the "first" of
  // another pocket is not taken instead.
  auto* noPocket = new SimpleSaveConfig::VALUEENTRY("first", "Pocket C", "", "kept too");
  for (auto* v : {v1, v2, v3, v4, missing, noPocket}) config.values.Add(v);
  ASSERT_TRUE(config.Do(SimpleSaveConfig::load));
  EXPECT_EQ(v1->value, texts[0]);
  EXPECT_EQ(v2->value, texts[1]);
  EXPECT_EQ(v3->value, texts[2]);
  EXPECT_EQ(v4->value, texts[3]);
  EXPECT_EQ(missing->value, "kept");
  EXPECT_EQ(noPocket->value, "kept too");
  FPACK package;  // loading made no pocket
  ASSERT_TRUE(package.Open(path.c_str()));
  EXPECT_FALSE(package.SetPocket("Pocket C"));
}

TEST_F(SaveConfigTest, StreamHelpersAndListBoxText) {
  FPACK package;
  ASSERT_TRUE(package.Open(path.c_str()));
  TMemoryStream stream;
  stream.Write("skipped|kept", 12);
  // Position 8 is just past the bar, so only the 4 bytes from there on are saved, not the whole
  // stream.
  stream.SetPosition(8);
  ASSERT_TRUE(SaveAllStreamTo(package, stream, "tail"));
  TMemoryStream back;
  back.Write("old contents", 12);
  // The load has to replace the 12 old bytes; writing 4 bytes over them would leave the size at
  // 12.
  ASSERT_TRUE(LoadStreamFrom(package, back, "tail"));
  EXPECT_EQ(back.Size(), 4);
  EXPECT_EQ(std::string(static_cast<const char*>(static_cast<const void*>(back.Memory())), 4), "kept");
  EXPECT_FALSE(LoadStreamFrom(package, back, "nothing"));
  EXPECT_EQ(back.Size(), 4);

  TListBox box(form.get());
  box.SetParent(form.get());
  EXPECT_EQ(GetListBoxText(&box), "");
  EXPECT_FALSE(SelectListBoxItem("_first", &box));
  for (const char* item : {"one", "two", "three"}) box.Items()->Add(item);
  // Cases run in order on one selection. After "_first" has chosen index 0, "TWO" matches nothing,
  // as case counts, and leaves 0 selected, which is also why the last check reads "one".
  struct {
    const char* text;
    bool result;
    int index;
  } const cases[] = {{"two", true, 1}, {"_last", true, 2}, {"_first", true, 0}, {"TWO", false, 0}, {"", false, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(SelectListBoxItem(c.text, &box), c.result) << c.text;
    EXPECT_EQ(box.ItemIndex(), c.index) << c.text;
  }
  EXPECT_EQ(GetListBoxText(&box), "one");
}

}  // namespace
