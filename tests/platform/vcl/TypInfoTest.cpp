/*
 * These tests pin down a registry of published properties: which properties a class lists and in
 * what order, and how values are read and written by name or through a TPropInfo. Small sample
 * classes register properties whose getters, setters and counters make it visible which route an
 * access took. Most tests build an object, write through the generic functions, then check the C++
 * member directly, so a matching pair of wrong conversions cannot hide. Failing calls are checked
 * twice: for the exception type and for the object having kept its state. Listing order matters
 * throughout, since whole name vectors are compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/WideString.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

namespace {

enum TSize { szSmall, szMedium, szLarge };
enum TStyleFlag { sfBold, sfItalic, sfUnderline };
using TStyle = TSet<TStyleFlag>;

// Exists to be the class of the Sample property. It derives from TPersistent, not TComponent, so
// that any TComponent is an object of the wrong class for that property.
class TSample : public TPersistent {
  VCL_DECLARE_CLASS(TSample, TPersistent)

public:
  int Value = 0;
};

VCL_DEFINE_CLASS_NO_PROPERTIES(TSample)

// One property of every kind the registry carries.
class TWidget : public TComponent {
  VCL_DECLARE_CLASS(TWidget, TComponent)

public:
  using TComponent::TComponent;

  const AnsiString& Caption() const { return caption_; }
  // Counts its calls so that a test can prove a refused write never got as far as the setter.
  void SetCaption(const AnsiString& v) { caption_ = v; ++captionSets; }

  int16_t Count = 0;
  // Starts at the registered default, szMedium, whose ordinal is 1. Changing this initialiser
  // without the SetDefault call breaks the default test.
  TSize Size = szMedium;
  bool Visible = true;
  char Letter = 'a';
  double Ratio = 0.5;
  TStyle Style;
  WideString Wide;
  TSample* Sample = nullptr;
  int captionSets = 0;

private:
  AnsiString caption_;
};

VCL_DEFINE_CLASS(TWidget)

void TWidget::RegisterProperties(TPropertyRegistrar<TWidget>& r) {
  // Registered with a getter and setter pair, so access by name runs both methods. Most of the
  // others pass the same data member twice and are read and written in place.
  r.String("Caption", &TWidget::Caption, &TWidget::SetCaption);
  r.Integer("Count", &TWidget::Count, &TWidget::Count).SetDefault(0);
  // The names are matched to ordinals by position, so the list must follow the order of TSize:
  // szSmall is 0, szMedium 1, szLarge 2. The highest of these also bounds what SetOrdProp accepts,
  // which is why 3 is refused.
  r.Enumeration("Size", &TWidget::Size, &TWidget::Size, {"szSmall", "szMedium", "szLarge"}).SetDefault(szMedium);
  r.Boolean("Visible", &TWidget::Visible, &TWidget::Visible).SetDefault(true);
  // Left without SetDefault on purpose: the defaults test needs an ordinal property whose
  // HasDefault is false.
  r.Char("Letter", &TWidget::Letter, &TWidget::Letter);
  r.Float("Ratio", &TWidget::Ratio, &TWidget::Ratio);
  r.Set("Style", &TWidget::Style, &TWidget::Style);
  r.WideStr("Wide", &TWidget::Wide, &TWidget::Wide);
  r.Object("Sample", &TWidget::Sample, &TWidget::Sample);
  // Carries a name but no accessor. It is still listed and counted, with kind tkMethod, while
  // reading it as an ordinal raises EPropertyConvertError.
  r.Event("OnClick");
  // The null setter is what makes the property read-only: IsWritable is false and writing raises
  // EPropertyError, not the conversion error.
  r.ShortString("Version", [](const TWidget&) { return AnsiString("1.0"); }, nullptr);
}

// Adds its own properties after the inherited ones and republishes Caption
// with a getter of its own, which keeps Caption's place.
class TFancyWidget : public TWidget {
  VCL_DECLARE_CLASS(TFancyWidget, TWidget)

public:
  using TWidget::TWidget;
  AnsiString Hint;
};

VCL_DEFINE_CLASS(TFancyWidget)

void TFancyWidget::RegisterProperties(TPropertyRegistrar<TFancyWidget>& r) {
  r.String("Hint", &TFancyWidget::Hint, &TFancyWidget::Hint);
  // The star makes the two routes distinguishable: w.Caption() gives the stored text, while
  // reading the property by name gives that text with "*" in front. The setter is the inherited
  // one, so writing adds no star.
  r.String("Caption", [](const TFancyWidget& w) { return "*" + w.Caption(); }, &TFancyWidget::SetCaption);
}

// A component whose name setter is its own: the property must reach it.
class TRenamer : public TComponent {
  VCL_DECLARE_CLASS(TRenamer, TComponent)

public:
  using TComponent::TComponent;
  void SetName(const AnsiString& name) override {
    // The base call comes first because it throws on a bad or taken name. The counter below is
    // then skipped, so renames counts successful changes only.
    TComponent::SetName(name);
    ++renames;
  }
  int renames = 0;
};

VCL_DEFINE_CLASS_NO_PROPERTIES(TRenamer)

std::vector<std::string> Names(const std::vector<TPropInfo*>& props) {
  std::vector<std::string> names;
  for (const TPropInfo* p : props) names.push_back(p->Name().str());
  return names;
}

TEST(PropertyRegistry, InheritedFirstThenDeclarationOrder) {
  EXPECT_EQ(Names(GetPropList(TComponent::StaticClass())), (std::vector<std::string>{"Name", "Tag"}));
  const std::vector<std::string> controlProps = {"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint"};
  const auto formProps = Names(GetPropList(TForm::StaticClass()));
  // Must stop the test on failure, because the next check takes begin() plus controlProps.size()
  // and would run past the end of a shorter list.
  ASSERT_GT(formProps.size(), controlProps.size());
  EXPECT_EQ(std::vector<std::string>(formProps.begin(), formProps.begin() + controlProps.size()), controlProps);
  EXPECT_NE(GetPropInfo(TForm::StaticClass(), "Caption"), nullptr);
  // TCustomForm lists exactly the control properties, so Caption becomes published only further
  // down the hierarchy, by the time TForm is reached.
  EXPECT_EQ(Names(GetPropList(TCustomForm::StaticClass())), controlProps);
  EXPECT_EQ(GetPropCount(TObject::StaticClass()), 0);

  const std::vector<std::string> widget = {"Name",  "Tag",   "Caption", "Count", "Size",    "Visible", "Letter",
                                           "Ratio", "Style", "Wide",    "Sample", "OnClick", "Version"};
  EXPECT_EQ(Names(GetPropList(TWidget::StaticClass())), widget);
  std::vector<std::string> fancy = widget;
  // Only Hint is appended although TFancyWidget registers two properties. Caption replaces the
  // inherited entry in its old slot, so it neither moves to the end nor appears twice.
  fancy.push_back("Hint");
  EXPECT_EQ(Names(GetPropList(TFancyWidget::StaticClass())), fancy);
  // The republished Caption is the descendant's; the base keeps its own.
  EXPECT_EQ(GetPropInfo(TFancyWidget::StaticClass(), "Caption")->DeclaringClass(), TFancyWidget::StaticClass());
  EXPECT_EQ(GetPropInfo(TWidget::StaticClass(), "Caption")->DeclaringClass(), TWidget::StaticClass());
}

TEST(PropertyRegistry, RawArrayAndStringKindFilter) {
  TFancyWidget w(nullptr);
  // The shape form translation uses: count, a new[] array, then the string kinds.
  const int count = GetPropCount(&w);
  // Two from TComponent, eleven from TWidget and Hint make 14; the republished Caption is not
  // counted again. A wrong count stops here, since it sizes the array and bounds the loop below.
  ASSERT_EQ(count, 14);
  std::unique_ptr<TPropInfo*[]> list(new TPropInfo*[size_t(count)]);
  EXPECT_EQ(GetPropInfos(w.ClassType(), list.get()), count);
  std::vector<std::string> strings;
  for (int i = 0; i < count; ++i)
    if (tkStrings.Contains(list[size_t(i)]->Kind())) strings.push_back(list[size_t(i)]->Name().str());
  EXPECT_EQ(strings, (std::vector<std::string>{"Name", "Caption", "Wide", "Version", "Hint"}));
  // The filtering overload has to agree with the manual loop in content and in order.
  EXPECT_EQ(Names(GetPropList(w.ClassType(), tkStrings)), strings);

  EXPECT_EQ(GetPropInfo(&w, "Version")->Kind(), tkString);
  EXPECT_EQ(GetPropInfo(&w, "Wide")->Kind(), tkWString);
  EXPECT_EQ(GetPropInfo(&w, "Hint")->Kind(), tkLString);
  EXPECT_EQ(GetPropInfo(&w, "OnClick")->Kind(), tkMethod);
  // With a kind filter, a property that exists but is of another kind is reported like an unknown
  // one, as null.
  EXPECT_EQ(GetPropInfo(&w, "Count", tkStrings), nullptr);
}

TEST(PropertyValues, StringsByName) {
  TFancyWidget w(nullptr);
  SetStrProp(&w, "Caption", "Open file");
  EXPECT_EQ(w.Caption(), "Open file");
  // The field holds the plain text and the star appears only on reading, which shows that the
  // republished getter is used with the inherited setter.
  EXPECT_EQ(GetStrProp(&w, "Caption"), "*Open file");
  SetStrProp(&w, "hint", "Line one\nline two");  // names are case-blind
  EXPECT_EQ(w.Hint, "Line one\nline two");

  SetStrProp(&w, "Wide", "Привет, 世界");
  // The length is in wide characters, not UTF-8 bytes: six Cyrillic letters, a comma, a space and
  // two ideographs make 10, where the UTF-8 text takes 20 bytes.
  EXPECT_EQ(w.Wide.Length(), 10);
  EXPECT_EQ(GetStrProp(&w, "Wide"), "Привет, 世界");
  EXPECT_EQ(GetStrProp(&w, "Version"), "1.0");

  TForm form(nullptr);
  SetStrProp(&form, "Caption", "Settings");
  EXPECT_EQ(form.Caption(), "Settings");
  EXPECT_EQ(GetStrProp(&form, GetPropInfo(&form, "Caption")), "Settings");
}

TEST(PropertyValues, NameGoesThroughTheComponentsOwnSetter) {
  TComponent owner(nullptr);
  auto* r = new TRenamer(&owner);
  auto* other = new TComponent(&owner);
  // Both components share one owner, and names must be unique within it. That is what makes the
  // later attempt to use "Taken" fail.
  other->SetName("Taken");
  SetStrProp(r, "Name", "lbTitle");
  EXPECT_EQ(r->Name(), "lbTitle");
  EXPECT_EQ(r->renames, 1);
  EXPECT_THROW(SetStrProp(r, "Name", "Taken"), EComponentError);
  // Refused for its form, not as a duplicate: a component name has to be a valid identifier, and
  // this one contains a space.
  EXPECT_THROW(SetStrProp(r, "Name", "no good"), EComponentError);
  EXPECT_EQ(r->Name(), "lbTitle");
}

TEST(PropertyValues, OrdinalsByName) {
  TWidget w(nullptr);
  SetOrdProp(&w, "Tag", -42);
  EXPECT_EQ(w.Tag, -42);
  EXPECT_EQ(GetOrdProp(&w, "Tag"), -42);

  SetOrdProp(&w, "Count", 300);
  EXPECT_EQ(GetOrdProp(&w, "Count"), 300);
  SetOrdProp(&w, "Size", szLarge);
  EXPECT_EQ(w.Size, szLarge);
  SetOrdProp(&w, "Visible", 0);
  EXPECT_FALSE(w.Visible);
  // 0xE4 is above 127, so a signed char would hold it as -28. The property must still read back as
  // 228, hence the unsigned cast here and the plain comparison after it.
  SetOrdProp(&w, "Letter", 0xE4);
  EXPECT_EQ(static_cast<unsigned char>(w.Letter), 0xE4);
  EXPECT_EQ(GetOrdProp(&w, "Letter"), 0xE4);
  // A set travels as a bit mask with one bit per ordinal: sfBold is bit 0 and sfUnderline bit 2,
  // so the value is 1 + 4 = 5.
  SetOrdProp(&w, "Style", int64_t(TStyle{sfBold, sfUnderline}.ToInt()));
  EXPECT_TRUE(w.Style.Contains(sfUnderline));
  EXPECT_FALSE(w.Style.Contains(sfItalic));
  EXPECT_EQ(GetOrdProp(&w, "Style"), 5);

  SetFloatProp(&w, "Ratio", 2.25);
  EXPECT_DOUBLE_EQ(GetFloatProp(&w, "Ratio"), 2.25);

  EXPECT_EQ(GetEnumProp(&w, "Size"), "szLarge");
  SetEnumProp(&w, "Size", "SZSMALL");
  EXPECT_EQ(w.Size, szSmall);
  // A Boolean behaves as an enumeration with the names False and True, though none were given at
  // registration.
  EXPECT_EQ(GetEnumProp(&w, "Visible"), "False");
  SetEnumProp(&w, "Visible", "True");
  EXPECT_TRUE(w.Visible);
}

TEST(PropertyValues, ValuesOutsideTheTypeAreRefused) {
  TWidget w(nullptr);
  struct Case {
    const char* property;
    int64_t value;
  };
  // Each value lies outside its property's range: 40000 exceeds the int16_t maximum of 32767, Size
  // ends at 2, Letter at 255, and 1 << 31 is one more than a 32-bit signed integer holds.
  // Narrowing without a check would store a wrong value silently.
  for (const Case& c : {Case{"Count", 40000}, Case{"Count", -40000}, Case{"Size", 3}, Case{"Size", -1},
                        Case{"Visible", 2}, Case{"Letter", 256}, Case{"Tag", int64_t(1) << 31}}) {
    EXPECT_THROW(SetOrdProp(&w, c.property, c.value), EPropertyConvertError) << c.property << " " << c.value;
  }
  // The refused writes must leave the initial values in place, so the range check has to come
  // before the store.
  EXPECT_EQ(w.Count, 0);
  EXPECT_EQ(w.Size, szMedium);
  EXPECT_TRUE(w.Visible);
  EXPECT_EQ(w.Tag, 0);
  EXPECT_THROW(SetEnumProp(&w, "Size", "szHuge"), EPropertyConvertError);
}

TEST(PropertyValues, UnknownNamesAndWrongUseFailCleanly) {
  TWidget w(nullptr);
  EXPECT_EQ(GetPropInfo(&w, "Colour"), nullptr);
  EXPECT_FALSE(IsPublishedProp(&w, "Colour"));
  EXPECT_TRUE(IsPublishedProp(&w, "caption"));
  // Written out instead of using EXPECT_THROW because the message text is checked too, including
  // the name as the caller spelled it.
  try {
    GetStrProp(&w, "Colour");
    FAIL() << "no exception";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message, "Property Colour does not exist");
  }
  EXPECT_THROW(SetStrProp(&w, "Colour", "red"), EPropertyError);
  EXPECT_THROW(SetOrdProp(&w, "", 1), EPropertyError);
  EXPECT_THROW(PropType(&w, "Colour"), EPropertyError);

  // Null objects and classes.
  EXPECT_THROW(GetStrProp(static_cast<TObject*>(nullptr), "Caption"), EPropertyError);
  EXPECT_THROW(SetStrProp(nullptr, GetPropInfo(&w, "Caption"), "x"), EPropertyError);
  EXPECT_THROW(GetStrProp(&w, static_cast<const TPropInfo*>(nullptr)), EPropertyError);
  // Queries treat null as having no properties and answer 0 or null, whereas reading or writing a
  // value through null throws.
  EXPECT_EQ(GetPropCount(static_cast<TObject*>(nullptr)), 0);
  EXPECT_EQ(GetPropInfos(nullptr, nullptr), 0);
  EXPECT_EQ(GetPropInfo(static_cast<TObject*>(nullptr), "Caption"), nullptr);

  // A property used as another kind.
  EXPECT_THROW(GetStrProp(&w, "Tag"), EPropertyConvertError);
  EXPECT_THROW(GetOrdProp(&w, "Caption"), EPropertyConvertError);
  EXPECT_THROW(SetFloatProp(&w, "Count", 1.0), EPropertyConvertError);
  EXPECT_THROW(GetOrdProp(&w, "OnClick"), EPropertyConvertError);
  EXPECT_THROW(GetObjectProp(&w, "Caption"), EPropertyConvertError);
  EXPECT_THROW(GetEnumProp(&w, "Caption"), EPropertyConvertError);

  // Read-only, and a property of a class the object does not belong to.
  EXPECT_FALSE(GetPropInfo(&w, "Version")->IsWritable());
  EXPECT_THROW(SetStrProp(&w, "Version", "2.0"), EPropertyError);
  TComponent plain(nullptr);
  // The TPropInfo is valid but belongs to TWidget, and plain is only a TComponent. The object's
  // class has to be checked before the getter runs, or it would read members that plain does not
  // have.
  EXPECT_THROW(GetStrProp(&plain, GetPropInfo(&w, "Caption")), EPropertyError);
  EXPECT_EQ(w.captionSets, 0);
}

TEST(PropertyValues, ObjectsOfTheRightClassOnly) {
  TWidget w(nullptr);
  TSample sample;
  SetObjectProp(&w, "Sample", &sample);
  EXPECT_EQ(w.Sample, &sample);
  EXPECT_EQ(GetObjectProp(&w, "Sample"), &sample);
  TComponent wrong(nullptr);
  EXPECT_THROW(SetObjectProp(&w, "Sample", &wrong), EPropertyConvertError);
  EXPECT_EQ(w.Sample, &sample);
  // Null passes the class check and clears the reference.
  SetObjectProp(&w, "Sample", nullptr);
  EXPECT_EQ(w.Sample, nullptr);
}

TEST(PropertyValues, DefaultsAndEnumNames) {
  TWidget w(nullptr);
  const TPropInfo* tag = GetPropInfo(&w, "Tag");
  const TPropInfo* size = GetPropInfo(&w, "Size");
  EXPECT_TRUE(IsDefaultPropValue(&w, tag));
  EXPECT_TRUE(IsDefaultPropValue(&w, size));
  w.Tag = 1;
  w.Size = szSmall;
  EXPECT_FALSE(IsDefaultPropValue(&w, tag));
  EXPECT_FALSE(IsDefaultPropValue(&w, size));
  EXPECT_FALSE(GetPropInfo(&w, "Letter")->HasDefault());
  // Caption has no registered default, so it never counts as being at one, even while untouched.
  EXPECT_FALSE(IsDefaultPropValue(&w, GetPropInfo(&w, "Caption")));

  EXPECT_EQ(GetEnumName(size, 1), "szMedium");
  EXPECT_EQ(GetEnumName(size, 3), "");
  EXPECT_EQ(GetEnumValue(size, "szlarge"), 2);
  // Lookups report an unknown name with -1 instead of throwing; SetEnumProp, given such a name,
  // raises EPropertyConvertError.
  EXPECT_EQ(GetEnumValue(size, "none"), -1);
}

}  // namespace

TEST(PropertyRegistry, TabSheetCaptionIsPublishedForTranslation) {
  TTabSheet sheet(nullptr);
  // Found through the class, without an instance, then applied to the sheet: a TPropInfo belongs
  // to the class and serves any object of it.
  TPropInfo* caption = GetPropInfo(TTabSheet::StaticClass(), "Caption");
  ASSERT_NE(caption, nullptr);
  SetStrProp(&sheet, caption, "2)  Time range");
  EXPECT_EQ(sheet.Caption(), "2)  Time range");
}
