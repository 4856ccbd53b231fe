/*
 * Checks helpers that edit menus and that search or rewrite trees of components, each on a small
 * tree built inside its own test. AddItem builds a menu one item at a time and Captions reads one
 * level back, so a removal is judged by the captions that are left and their order. Where a helper
 * looks something up, the returned pointer is compared with the object the test made, which tells
 * a find from a new creation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/controls/VclutilMenus.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The item has no owner and hangs in the menu only through parent->Add. The pointer is returned so
// that a test can nest further items under it or check its mark.
TMenuItem* AddItem(TMenuItem* parent, const char* caption, int32_t tag) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  item->Tag = tag;
  parent->Add(item);
  return item;
}

std::vector<std::string> Captions(TMenuItem* item) {
  std::vector<std::string> out;
  for (int i = 0; i < item->Count(); ++i) out.push_back(item->Items(i)->Caption().c_str());
  return out;
}

TEST(VclutilMenusTest, RemoveMenuItemsByTag) {
  TMenuItem root(nullptr);
  AddItem(&root, "a", 7);
  // Two matching items stand side by side, so a loop that skipped the item after a removal would
  // leave b behind.
  AddItem(&root, "b", 7);
  AddItem(&root, "c", 1);
  TMenuItem* d = AddItem(&root, "d", 7);
  AddItem(d, "deep", 7);
  AddItem(&root, "e", 0);
  TMenuItem* f = AddItem(&root, "f", 2);
  AddItem(f, "deep", 7);
  // d goes together with its child, while f stays and keeps a child that bears the tag.
  RemoveMenuItemsByTag(&root, 7);
  EXPECT_EQ(Captions(&root), (std::vector<std::string>{"c", "e", "f"}));
  EXPECT_EQ(f->Count(), 1) << "deeper levels are not visited";
}

TEST(VclutilMenusTest, RemoveMenuItemsByTagDist) {
  TPopupMenu menu(nullptr);
  for (int tag : {5, 10, 15, 20, 25}) AddItem(menu.Items(), std::to_string(tag).c_str(), tag);
  // The two tags are the ends of a range, given here in falling order, and both ends belong to it:
  // 10, 15 and 20 go, 5 and 25 stay.
  RemoveMenuItemsByTagDist(&menu, 20, 10);
  EXPECT_EQ(Captions(menu.Items()), (std::vector<std::string>{"5", "25"}));
}

TEST(VclutilMenusTest, SelectXOrYViewOnMenu) {
  TMenuItem root(nullptr);
  TMenuItem* english = AddItem(&root, "&English", kSelectableMenuTag);
  TMenuItem* russian = AddItem(&root, "Русский", kSelectableMenuTag);
  TMenuItem* other = AddItem(&root, "&English", 0);
  TMenuItem* fresh = AddItem(&root, "New English", kSelectableMenuTag);
  other->SetChecked(true);
  russian->SetChecked(true);
  // The text is looked for inside the caption without regard to case, so "&English" and "New
  // English" are both marked. Selectable items that do not match lose their mark.
  SelectXOrYViewOnMenu(&root, "english");
  EXPECT_TRUE(english->Checked());
  EXPECT_TRUE(fresh->Checked());
  EXPECT_FALSE(russian->Checked());
  EXPECT_TRUE(other->Checked()) << "other tags keep their mark";
  // Ignoring case has to work for Cyrillic letters too: the caption starts with a capital, the
  // text does not.
  SelectXOrYViewOnMenu(&root, "русский");
  EXPECT_TRUE(russian->Checked());
  EXPECT_FALSE(english->Checked());
}

TEST(VclutilMenusTest, CorrectObjectName) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {{"  my new-item ", "my_new_item"},
               {"Имя файла№1", "Имя_файла_1"},
               {"Ёлка ёж", "Ёлка_ёж"},
               {"a.b,c", "a_b_c"},
               {"   ", ""},
               {"", ""}};
  // Outer blanks are trimmed first, so they leave no underscores. Inside, a blank, hyphen, dot,
  // comma or № becomes one underscore each, while Cyrillic letters stay, Ё included.
  for (const auto& c : cases) EXPECT_STREQ(CorrectObjectName(c.text).c_str(), c.name) << c.text;
}

TEST(VclutilMenusTest, InstallQuerryLinkerToFindsOrCreates) {
  TComponent owner(nullptr);
  TComponent* first = InstallQuerryLinkerTo(&owner, "Link1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ClassName(), "TControlLinker");
  EXPECT_EQ(first->Name(), "Link1");
  EXPECT_EQ(InstallQuerryLinkerTo(&owner, "Link1"), first);
  EXPECT_NE(InstallQuerryLinkerTo(&owner, "Link2"), first);
  // Three calls with two different names leave two components, both owned by the component passed
  // in.
  EXPECT_EQ(owner.ComponentCount(), 2);
}

TEST(VclutilMenusTest, FindImageByHint) {
  TForm form(nullptr);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetHint("logo");
  auto* image = new TImage(&form);
  image->SetParent(&form);
  image->SetHint("logo");
  // The label carries the same hint and was added first, so the search has to check the type as
  // well as the hint. The hint is compared with case, and a null form gives null.
  EXPECT_EQ(FindImageByHint(&form, "logo"), image);
  EXPECT_EQ(FindImageByHint(&form, "Logo"), nullptr);
  EXPECT_EQ(FindImageByHint(nullptr, "logo"), nullptr);
}

TEST(VclutilMenusTest, FindInStrings) {
  TStringList list;
  list.Add("a");
  list.Add("b");
  list.Add("b");
  // With a duplicate the first index wins, 1 and not 2. Case counts, and -1 means not found.
  EXPECT_EQ(FindInStrings("b", &list), 1);
  EXPECT_EQ(FindInStrings("B", &list), -1);
  EXPECT_EQ(FindInStrings("z", &list), -1);
}

TEST(VclutilMenusTest, ChangePropsRewritesTheWholeTree) {
  TForm root(nullptr);
  root.SetCaption("root stays");
  auto* panel = new TPanel(&root);
  panel->SetCaption("Open file");
  auto* inner = new TButton(panel);  // owned by the panel: visited after it
  inner->SetCaption("Open");
  auto* timer = new TComponent(&root);  // no Caption property
  (void)timer;
  std::vector<std::string> seen;
  vChangeProps change;
  change.PropName = "Caption";
  // The callback may edit the text in place, and its result decides whether the text is written
  // back. For "Open" it returns false, so that caption stays.
  change.OnChange = [&](AnsiString& text) {
    seen.push_back(text.c_str());
    if (text == "Open") return false;
    text = AnsiString("[") + text + "]";
    return true;
  };
  change.Process(&root);
  // The root's own caption is never offered, and a component without the property is passed over.
  EXPECT_EQ(seen, (std::vector<std::string>{"Open file", "Open"}));
  EXPECT_EQ(panel->Caption(), "[Open file]");
  EXPECT_EQ(inner->Caption(), "Open");
  EXPECT_EQ(root.Caption(), "root stays");
  EXPECT_NE(HasProperty(panel, "Caption"), nullptr);
  EXPECT_EQ(HasProperty(panel, "NoSuchThing"), nullptr);
}

TEST(VclutilMenusTest, PopupAtMousePos) {
  TPopupMenu menu(nullptr);
  AddItem(menu.Items(), "x", 0);
  int popups = 0;
  menu.OnPopup = [&](TObject*) { ++popups; };
  PopupAtMousePos(&menu);
  PopupAtMousePos(nullptr);
  // The null menu is ignored, so two calls raise the event once.
  EXPECT_EQ(popups, 1);
}

TEST(VclutilMenusTest, LocaleOverrideIsAbsent) { EXPECT_TRUE(GetLanguageEnveronment("orvt.exe")); }

}  // namespace
