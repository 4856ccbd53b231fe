// Translating a form and the components it owns by component name and
// published string property, and storing a form's texts as a template.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "QolnLib/services/vChanFilt.h"
#include "QolnLib/vclservices/vChanFiltForms.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "tests/QolnLib/services/vChanFiltTestFolder.h"

namespace {

// A form with one published text, Hint, beside its Caption, so that a form's own block can be
// tried with two properties.
class TTestForm : public TForm {
  VCL_DECLARE_CLASS(TTestForm, TForm)

public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {}
  AnsiString Hint;
};

VCL_DEFINE_CLASS(TTestForm)
void TTestForm::RegisterProperties(TPropertyRegistrar<TTestForm>& r) {
  r.String("Hint", &TTestForm::Hint, &TTestForm::Hint);
}

// A component with one property for each case the translation has to tell apart: two writable
// texts, a text that can only be read and a number.
class TTestLabel : public TComponent {
  VCL_DECLARE_CLASS(TTestLabel, TComponent)

public:
  explicit TTestLabel(TComponent* owner) : TComponent(owner) {}
  AnsiString Caption;
  AnsiString Hint;
  AnsiString ReadOnlyText = "fixed";
  int32_t Width = 10;
};

VCL_DEFINE_CLASS(TTestLabel)
void TTestLabel::RegisterProperties(TPropertyRegistrar<TTestLabel>& r) {
  r.String("Caption", &TTestLabel::Caption, &TTestLabel::Caption);
  r.String("Hint", &TTestLabel::Hint, &TTestLabel::Hint);
  // Without a setter the text can be listed and stored, but a translation leaves it at "fixed".
  r.String("ReadOnlyText", &TTestLabel::ReadOnlyText, nullptr);
  // An integer property counts in GetPropertyList, but is absent from the text list, and a
  // translation line for it changes nothing.
  r.Integer("Width", &TTestLabel::Width, &TTestLabel::Width);
}

// frmMain owning lblTitle, btnOk, a label named "de" (a language tag), an
// unnamed label and a form of its own.
struct MainForm {
  // Has to stay the first member: members are initialised in the order of declaration, and those
  // below pass form.get() to their constructors. They are plain pointers because they belong to
  // the form, so nothing here deletes them.
  std::unique_ptr<TTestForm> form = std::make_unique<TTestForm>(nullptr);
  TTestLabel* title = new TTestLabel(form.get());
  TTestLabel* ok = new TTestLabel(form.get());
  TTestLabel* de = new TTestLabel(form.get());
  TTestLabel* unnamed = new TTestLabel(form.get());
  TTestForm* child = new TTestForm(form.get());

  MainForm() {
    form->SetName("frmMain");
    form->SetCaption("Main");
    title->SetName("lblTitle");
    title->Caption = "Title";
    title->Hint = "Two\nlines";
    ok->SetName("btnOk");
    ok->Caption = "OK";
    de->SetName("de");
    de->Hint = "design";
    // No SetName here: blocks are found by component name, so this text can be neither translated
    // nor stored.
    unnamed->Caption = "nameless";
    child->SetName("frmChild");
    child->SetCaption("Child");
  }
};

std::string Text(const zvar& z) { return std::string(z.View()); }

}  // namespace

TEST(vChanFiltForms, FormTranslatedByNameAndProperty) {
  LanguageFolder folder;
  vChanFilt table;
  // The table needs its folder before LoadRend, and a loaded language before Render, so each test
  // here that translates keeps this order.
  folder.Attach(table);
  table.LoadRend("russian");
  MainForm f;
  EXPECT_EQ(table.Render(f.form.get()), 10);  // the line of "</frmMain>"
  EXPECT_EQ(f.form->Caption(), "Главное окно");
  EXPECT_EQ(f.form->Hint, "Orvanta");  // an untagged value serves every language
  EXPECT_EQ(f.title->Caption, "Заголовок");
  EXPECT_EQ(f.title->Hint, "Подсказка");
  EXPECT_EQ(f.ok->Caption, "Готово\nсейчас");
  // "<de>" inside a value line is no block of the component named "de".
  EXPECT_EQ(f.de->Hint, "design");
  EXPECT_EQ(f.unnamed->Caption, "nameless");
  // The child form is owned by frmMain but keeps its text, since a form is not handled as part of
  // another component's block.
  EXPECT_EQ(f.child->Caption(), "Child");
}

TEST(vChanFiltForms, ValueWithoutTheActiveLanguageKeepsItsText) {
  LanguageFolder folder;
  folder.Remove("deutsch.txt");  // German texts come from russian.txt
  vChanFilt table;
  folder.Attach(table);
  table.LoadRend("deutsch");
  MainForm f;
  table.Render(f.form.get());
  EXPECT_EQ(f.form->Caption(), "Hauptfenster");
  EXPECT_EQ(f.title->Caption, "Titel");
  EXPECT_EQ(f.title->Hint, "Two\nlines");  // only a Russian text there
  EXPECT_EQ(f.ok->Caption, "Fertig\njetzt");
}

TEST(vChanFiltForms, EnglishActiveStillTranslatesForms) {
  LanguageFolder folder;
  // The tag is the first two letters of the language name, en for "English". Only btnOk has an
  // entry, so the form's own caption has to stay "Main" while "OK" becomes "Done".
  folder.Write("english.txt", "<frmMain>\n <btnOk>\n  Caption=<en>Done</en><ru>Готово</ru>\n </btnOk>\n</frmMain>\n");
  vChanFilt table;
  folder.Attach(table);
  table.LoadRend("English");
  MainForm f;
  table.Render(f.form.get());
  EXPECT_EQ(f.ok->Caption, "Done");
  EXPECT_EQ(f.form->Caption(), "Main");
}

TEST(vChanFiltForms, BlockWithoutCloseLineTranslatesNothing) {
  LanguageFolder folder;
  // btnOk is closed properly, but frmMain around it never is. The inner block must not be applied
  // on its own either: Render gives 0 and both texts stay.
  folder.Write("broken.txt",
               "<frmMain>\n Caption=<br>Haupt</br>\n <btnOk>\n  Caption=<br>Fertig</br>\n </btnOk>\n"
               "<stringSection>\n");
  vChanFilt table;
  folder.Attach(table);
  table.LoadRend("broken");
  MainForm f;
  EXPECT_EQ(table.Render(f.form.get()), 0);
  EXPECT_EQ(f.form->Caption(), "Main");
  EXPECT_EQ(f.ok->Caption, "OK");
}

TEST(vChanFiltForms, PropertyLineRules) {
  LanguageFolder folder(false);
  folder.Write("xx.txt",
               "<btnOk>\n"
               "  Caption=<xx>Link http://example.org/</xx>\n"  // "//" inside a value is text
               "// Hint=<xx>commented out</xx>\n"
               "  Hint=<xx></xx>\n"                               // empty part: no change
               "  caption=<xx>wrong case</xx>\n"                  // property names are exact
               "  Width=<xx>99</xx>\n"                            // not a string property
               "  ReadOnlyText=<xx>changed</xx>\n"                // not writable
               "  Unknown=<xx>x</xx>\n"
               "  Name=<xx>renamed</xx>\n"                        // the identity is no text
               "</btnOk>\n");
  vChanFilt table;
  folder.Attach(table);
  table.LoadRend("xx");
  // Rendered by itself and not through a form, so its name is looked for as an outermost block.
  TTestLabel ok(nullptr);
  ok.SetName("btnOk");
  ok.Hint = "hint";
  // The index of the "</btnOk>" line counted from 0: the opening line is 0, the eight lines
  // between are 1 to 8. The commented-out line counts too.
  EXPECT_EQ(table.Render(&ok), 9);
  EXPECT_EQ(ok.Caption, "Link http://example.org/");
  EXPECT_EQ(ok.Hint, "hint");
  EXPECT_EQ(ok.Width, 10);
  EXPECT_EQ(ok.ReadOnlyText, "fixed");
  EXPECT_EQ(ok.Name(), "btnOk");
}

TEST(vChanFiltForms, StringPropertiesListedAndSet) {
  TTestLabel label(nullptr);
  label.SetName("lbl");
  label.Caption = "c";
  FOBJLIST<zvar> names, values;
  // Left in the list to show that GetObjTxtProps empties it first: otherwise the count below would
  // be 5 and item 0 would be "stale".
  names.Add(new zvar("stale"));
  GetObjTxtProps(&label, names, values);
  // Name comes first, then the registered texts in the order of registration. Width is no text and
  // is left out, while ReadOnlyText is listed although it cannot be set.
  ASSERT_EQ(names.count, 4);
  EXPECT_EQ(Text(*names.GetItem(0)), "Name");
  EXPECT_EQ(Text(*names.GetItem(1)), "Caption");
  EXPECT_EQ(Text(*names.GetItem(2)), "Hint");
  EXPECT_EQ(Text(*names.GetItem(3)), "ReadOnlyText");
  EXPECT_EQ(Text(*values.GetItem(1)), "c");

  names.DeleteAll();
  values.DeleteAll();
  // Names and values pair up by index, so both lists need the same order. "Nothing" is no property
  // of the label.
  for (const char* n : {"Hint", "Nothing", "Caption"}) names.Add(new zvar(n));
  for (const char* v : {"a~b", "x", "c"}) values.Add(new zvar(v));
  SetObjTxtProps(&label, names, values);
  // A tilde stands for a line break in stored texts, which keeps a value on one line of the
  // language file.
  EXPECT_EQ(label.Hint, "a\nb");
  EXPECT_EQ(Text(*values.GetItem(0)), "a\nb");  // replaced in place
  EXPECT_EQ(label.Caption, "c");

  TPropInfo** list = nullptr;
  int count = 0;
  ASSERT_TRUE(GetPropertyList(&label, list, count));
  EXPECT_EQ(count, 6);  // Name, Tag, Caption, Hint, ReadOnlyText, Width
  // The array was allocated by the call and is the caller's to free. Only the array is deleted,
  // not the TPropInfo entries it points to.
  delete[] list;
  EXPECT_FALSE(GetPropertyList(nullptr, list, count));
  // The count was 6 before, so 0 shows that a null object resets it.
  EXPECT_EQ(count, 0);
}

TEST(vChanFiltForms, TemplateStoredAndReadBack) {
  LanguageFolder folder;
  vChanFilt table;
  folder.Attach(table);
  MainForm f;
  // The last argument chooses between a new file (false) and adding to the end of the existing one
  // (true).
  table.StoreRender(f.form.get(), "template", false);
  const std::string separator = "\n//" + std::string(42, '-') + "\n";
  // Each level is indented by one more space, and a line break is written as a tilde. Empty texts
  // are left out, as the Hint of btnOk is, and so are the unnamed label, the child form, Width and
  // the Name property, which appears only as the tag.
  const std::string block =
      "<frmMain>\n"
      " Caption=Main\n"
      " <lblTitle>\n"
      "  Caption=Title\n"
      "  Hint=Two~lines\n"
      "  ReadOnlyText=fixed\n"
      " </lblTitle>\n"
      " <btnOk>\n"
      "  Caption=OK\n"
      "  ReadOnlyText=fixed\n"
      " </btnOk>\n"
      " <de>\n"
      "  Hint=design\n"
      "  ReadOnlyText=fixed\n"
      " </de>\n"
      "</frmMain>\n";
  EXPECT_EQ(folder.Read("template.txt"), block + separator);
  // The indent has to be back to empty after a store. If it were left over, the next form would be
  // taken for an inner component and refused.
  EXPECT_TRUE(table.StoreIndent.IsEmpty());

  table.StoreRender(f.form.get(), "template", true);
  EXPECT_EQ(folder.Read("template.txt"), block + separator + block + separator);

  // The template, loaded as a language, gives a fresh form the stored texts.
  MainForm fresh;
  // Texts that differ from the stored ones, so that a property the template failed to set would
  // show as "x".
  fresh.form->SetCaption("x");
  fresh.title->Caption = "x";
  fresh.title->Hint = "x";
  fresh.ok->Caption = "x";
  // The file now holds the same block twice, so the texts are the same whichever is used. Its
  // values carry no language tag and therefore serve the language "template" as well.
  table.LoadRend("template");
  table.Render(fresh.form.get());
  EXPECT_EQ(fresh.form->Caption(), "Main");
  EXPECT_EQ(fresh.title->Caption, "Title");
  EXPECT_EQ(fresh.title->Hint, "Two\nlines");
  EXPECT_EQ(fresh.ok->Caption, "OK");
}

// The template's name is checked like a language name before a path is built.
TEST(vChanFiltForms, TemplateNameThatLeavesTheFolderWritesNothing) {
  LanguageFolder folder;
  vChanFilt table;
  folder.Attach(table);
  MainForm f;
  table.StoreRender(f.form.get(), "../escape", false);
  // The name is refused without a form too.
  table.StoreRender(nullptr, "../escape", false);
  EXPECT_FALSE(std::filesystem::exists(folder.parent() + "/escape.txt"));
}

TEST(vChanFiltForms, NothingToStoreWritesOnlyTheSeparator) {
  LanguageFolder folder;
  vChanFilt table;
  folder.Attach(table);
  TTestForm empty(nullptr);
  empty.SetName("frmEmpty");
  zvar out;
  // The form has a name but no text, so there is no block: the result is false and the output
  // stays empty.
  EXPECT_FALSE(table.StoreItemsValues(&empty, out, true));
  EXPECT_TRUE(out.IsEmpty());
  TTestForm unnamed(nullptr);
  unnamed.SetCaption("text");
  // The opposite case: there is a text, but no name to write a tag from.
  EXPECT_FALSE(table.StoreItemsValues(&unnamed, out, true));

  // A form is no part of another component's block.
  table.StoreIndent = " ";
  TTestForm inner(nullptr);
  inner.SetName("frmInner");
  inner.SetCaption("Inner");
  EXPECT_FALSE(table.StoreItemsValues(&inner, out, false));
  table.StoreIndent = "";
  // The same form is stored once the indent is empty, so the indent alone decided the refusal
  // above.
  EXPECT_TRUE(table.StoreItemsValues(&inner, out, false));
  EXPECT_EQ(Text(out), "<frmInner>\n Caption=Inner\n</frmInner>\n");

  table.StoreRender(&empty, "template", false);
  EXPECT_EQ(folder.Read("template.txt"), "\n//" + std::string(42, '-') + "\n");
}
