/*
 * Exercises component streaming with small test classes: property values go out as binary or as
 * text and come back into new or existing components. Each class publishes its properties through
 * RegisterProperties, and the defaults given there decide what the writer leaves out. The fixture
 * registers some of the classes once for the suite, because a stream names its classes and the
 * reader has to find them by that name. Tests that read back write into a memory stream, rewind it
 * to 0 and then call ReadComponent. The later tests feed damaged or foreign data and expect filer
 * errors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Streaming.h"

namespace {

// The order matters: the name list passed to r.Enumeration for Align follows these values, so
// index 3 has to be saClient.
enum TStreamAlign { saNone, saTop, saBottom, saClient };
// Sets appear in the text form as ordinals, so ssBold with ssUnderline comes out as [0, 2].
// Reordering these values changes the expected text.
enum TStreamStyle { ssBold, ssItalic, ssUnderline };
using TStreamStyles = TSet<TStreamStyle>;

class TStreamFont : public TPersistent {
  VCL_DECLARE_CLASS(TStreamFont, TPersistent)

public:
  AnsiString Name;  // strings have no default: any text is written
  // Has to agree with the SetDefault(8) of the registration. If the two differ, an omitted Size
  // would come back as another value, since reading leaves omitted properties alone.
  int Size = 8;
  TStreamStyles Style;
};

class TStreamBox : public TComponent {
  VCL_DECLARE_CLASS(TStreamBox, TComponent)

public:
  using TComponent::TComponent;

  AnsiString Caption;
  int32_t Width = 100;
  int32_t Height = 40;  // no default: always written
  bool Visible = true;
  TStreamAlign Align = saNone;
  double Ratio = 0;
  // Hands out a borrowed pointer; the box keeps ownership through font_. There is no setter, so
  // streaming changes the existing font instead of replacing it.
  TStreamFont* Font() const { return font_.get(); }
  TStreamBox* Partner = nullptr;
  std::vector<std::string> Lines;
  int LoadedCalls = 0;

  // Gives the registration of Partner a setter to call when a reference is read; the getter side
  // uses the field directly.
  void SetPartner(TStreamBox* p) { Partner = p; }
  // Counts the calls so that the round trip test can demand exactly one per component read, nested
  // ones included.
  void Loaded() override {
    ++LoadedCalls;
    TComponent::Loaded();
  }

private:
  // Created together with the box, so Font() is non-null from the start and sub-properties such as
  // Font.Size have an object to be read into.
  std::unique_ptr<TStreamFont> font_ = std::make_unique<TStreamFont>();
};

class TStreamCheck : public TStreamBox {
  VCL_DECLARE_CLASS(TStreamCheck, TStreamBox)

public:
  using TStreamBox::TStreamBox;
  bool Checked = false;
};

VCL_DEFINE_CLASS(TStreamFont)
void TStreamFont::RegisterProperties(TPropertyRegistrar<TStreamFont>& r) {
  // Registered without a default, yet an empty Name is left out of the stream: the test with a
  // fresh box expects no Font entry at all.
  r.String("Name", &TStreamFont::Name, &TStreamFont::Name);
  r.Integer("Size", &TStreamFont::Size, &TStreamFont::Size).SetDefault(8);
  r.Set("Style", &TStreamFont::Style, &TStreamFont::Style).SetDefault(0);
}

VCL_DEFINE_CLASS(TStreamBox)
void TStreamBox::RegisterProperties(TPropertyRegistrar<TStreamBox>& r) {
  r.String("Caption", &TStreamBox::Caption, &TStreamBox::Caption);
  r.Integer("Width", &TStreamBox::Width, &TStreamBox::Width).SetDefault(100);
  // Without SetDefault even the initial 40 is written, which is why Height shows up in the text of
  // an otherwise untouched box.
  r.Integer("Height", &TStreamBox::Height, &TStreamBox::Height);
  r.Boolean("Visible", &TStreamBox::Visible, &TStreamBox::Visible).SetDefault(1);
  // The names are matched to the enum by position, so a value added to TStreamAlign needs its name
  // at the same place here.
  r.Enumeration("Align", &TStreamBox::Align, &TStreamBox::Align, {"saNone", "saTop", "saBottom", "saClient"})
      .SetDefault(saNone);
  // No default is set here either, but a Ratio of 0 is still omitted, unlike an Integer without a
  // default.
  r.Float("Ratio", &TStreamBox::Ratio, &TStreamBox::Ratio);
  // The null setter marks a sub-object that belongs to the box. Its properties are written under a
  // dotted path, such as Font.Size = 10.
  r.Object("Font", &TStreamBox::Font, nullptr);
  // With a setter the property is a reference to another component. After reading it has to point
  // into the newly built tree, not at the component that was written.
  r.Object("Partner", &TStreamBox::Partner, &TStreamBox::SetPartner);
  // Publishes just the name, with no accessors, so there is no value to store and OnClick is
  // absent from the stream.
  r.Event("OnClick");
}

// Takes its font from its parent unless told otherwise.
class TStreamFollower : public TComponent {
  VCL_DECLARE_CLASS(TStreamFollower, TComponent)

public:
  using TComponent::TComponent;
  // While this is true the font counts as taken from the parent and is not stored, whatever Font()
  // holds.
  bool ParentFont = true;
  TStreamFont* Font() const { return font_.get(); }

private:
  std::unique_ptr<TStreamFont> font_ = std::make_unique<TStreamFont>();
};

VCL_DEFINE_CLASS(TStreamFollower)
void TStreamFollower::RegisterProperties(TPropertyRegistrar<TStreamFollower>& r) {
  // Font is registered before ParentFont, and the text form keeps that order.
  r.Object("Font", &TStreamFollower::Font, nullptr);
  r.Boolean("ParentFont", &TStreamFollower::ParentFont, &TStreamFollower::ParentFont).SetDefault(1);
}

VCL_DEFINE_CLASS(TStreamCheck)
void TStreamCheck::RegisterProperties(TPropertyRegistrar<TStreamCheck>& r) {
  // Lists just what this class adds. The properties of TStreamBox are still written, and come
  // before Checked.
  r.Boolean("Checked", &TStreamCheck::Checked, &TStreamCheck::Checked).SetDefault(0);
}

// Names as long as a published sub-property path can get.
class TStreamLongNames : public TComponent {
  VCL_DECLARE_CLASS(TStreamLongNames, TComponent)

public:
  using TComponent::TComponent;
  int32_t Value = 0;
  AnsiString Text;
};
VCL_DEFINE_CLASS(TStreamLongNames)
void TStreamLongNames::RegisterProperties(TPropertyRegistrar<TStreamLongNames>& r) {
  // This name has 26 characters and the next one 40, to check that neither the binary nor the text
  // form shortens them.
  r.Integer("ParameterWithAVeryLongName", &TStreamLongNames::Value, &TStreamLongNames::Value).SetDefault(0);
  r.String("AnotherPropertyNameOfFortyCharactersOrSo", &TStreamLongNames::Text, &TStreamLongNames::Text);
}

class TStreamPanel : public TCustomControl {
  VCL_DECLARE_CLASS(TStreamPanel, TCustomControl)

public:
  using TCustomControl::TCustomControl;
};
VCL_DEFINE_CLASS_NO_PROPERTIES(TStreamPanel)

class TStreamLabel : public TCustomControl {
  VCL_DECLARE_CLASS(TStreamLabel, TCustomControl)

public:
  using TCustomControl::TCustomControl;
};
VCL_DEFINE_CLASS_NO_PROPERTIES(TStreamLabel)

class StreamingTest : public ::testing::Test {
protected:
  // Runs once before the tests of the suite. TStreamFollower and TStreamLongNames are not
  // registered: they are only written or read into an existing instance, so no class has to be
  // created by name.
  static void SetUpTestSuite() {
    RegisterClasses<TStreamBox, TStreamCheck, TStreamPanel, TStreamLabel>();
    // Adds a streamed property that has no RegisterProperties entry. The first function decides
    // whether it is stored, so an empty list leaves no trace; the other two write and read the
    // items between list markers and must stay in step.
    DefineStreamedProperty({TStreamBox::StaticClass(), "Lines",
                            [](const TObject& o) { return !static_cast<const TStreamBox&>(o).Lines.empty(); },
                            [](TWriter& w, const TObject& o) {
                              w.WriteListBegin();
                              for (const auto& s : static_cast<const TStreamBox&>(o).Lines) w.WriteString(s);
                              w.WriteListEnd();
                            },
                            [](TReader& r, TObject& o) {
                              auto& lines = static_cast<TStreamBox&>(o).Lines;
                              // Reading replaces the list. Without the clear, an instance that
                              // already had lines would end up with both sets.
                              lines.clear();
                              r.ReadListBegin();
                              while (!r.EndOfList()) lines.push_back(r.ReadString().str());
                              r.ReadListEnd();
                            }});
  }

  // Copies the whole buffer whatever the stream position is. The explicit size keeps zero bytes
  // inside the data.
  static std::string Bytes(TMemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size())); }
};

TEST_F(StreamingTest, ClassRegistryFindsByNameCaseBlind) {
  EXPECT_EQ(GetClass("tstreamcheck"), TStreamCheck::StaticClass());
  // The two lookups differ on an unknown name: GetClass returns null, FindClass throws.
  EXPECT_EQ(GetClass("TNoSuchThing"), nullptr);
  EXPECT_THROW(FindClass("TNoSuchThing"), EClassNotFound);
  // Created with a null owner, so the unique_ptr alone is responsible for deleting it.
  std::unique_ptr<TComponent> c(CreateComponentByClass(FindClass("TStreamCheck"), nullptr));
  EXPECT_TRUE(IsA<TStreamCheck>(c.get()));
}

TEST_F(StreamingTest, DefaultsAreLeftOutAndChangedValuesWritten) {
  TStreamCheck box(nullptr);
  box.SetName("Box1");
  TMemoryStream fresh;
  WriteComponent(fresh, &box);
  const std::string freshBytes = Bytes(fresh);
  // TPF0 is the signature that opens the binary form.
  EXPECT_EQ(freshBytes.substr(0, 4), "TPF0");
  // Property names are stored as plain text in the binary form, so searching the bytes is enough
  // to prove that an entry is missing.
  for (const char* absent : {"Width", "Visible", "Checked", "Align", "Caption", "Ratio", "Font", "Partner", "OnClick", "Lines"})
    EXPECT_EQ(freshBytes.find(absent), std::string::npos) << absent;
  EXPECT_NE(freshBytes.find("Height"), std::string::npos) << "a property without default is always written";
  EXPECT_EQ(ComponentToText(&box), "object Box1: TStreamCheck\n  Height = 40\nend\n");

  box.Width = 250;
  box.Visible = false;
  box.Checked = true;
  box.Align = saClient;
  // Holds non-ASCII letters and quotes; in the text form each inner quote is doubled, so 'x'
  // becomes ''x''.
  box.Caption = "Größe 'x'";
  box.Ratio = 0.5;
  box.Font()->Name = "Tahoma";
  box.Font()->Size = 10;
  box.Font()->Style = TStreamStyles{ssBold, ssUnderline};
  box.Lines = {"one", "two"};
  // The order is part of the check: properties of TStreamBox first, then Checked from
  // TStreamCheck, and last Lines, which was added by DefineStreamedProperty.
  EXPECT_EQ(ComponentToText(&box),
            "object Box1: TStreamCheck\n"
            "  Caption = 'Größe ''x'''\n"
            "  Width = 250\n"
            "  Height = 40\n"
            "  Visible = False\n"
            "  Align = saClient\n"
            "  Ratio = 0.5\n"
            "  Font.Name = 'Tahoma'\n"
            "  Font.Size = 10\n"
            "  Font.Style = [0, 2]\n"
            "  Checked = True\n"
            "  Lines = ('one' 'two')\n"
            "end\n");
}

TEST_F(StreamingTest, ValuesTakenFromTheParentAreNotStored) {
  TStreamFollower f(nullptr);
  f.Font()->Name = "Arial";
  f.Font()->Size = 12;
  // Name and Size differ from their defaults, but ParentFont is true, so the font is skipped;
  // ParentFont itself is at its default. What is left is an empty object, and with no name set the
  // header shows the class alone.
  EXPECT_EQ(ComponentToText(&f), "object TStreamFollower\nend\n");
  f.ParentFont = false;
  EXPECT_EQ(ComponentToText(&f),
            "object TStreamFollower\n  Font.Name = 'Arial'\n  Font.Size = 12\n  ParentFont = False\nend\n");
}

TEST_F(StreamingTest, TreeWithChildrenRoundTrips) {
  TStreamBox root(nullptr);
  root.SetName("Form1");
  root.Caption = "Main";
  // Owned by root, which deletes it; the same holds for check under panel.
  auto* panel = new TStreamBox(&root);
  panel->SetName("Panel1");
  panel->Width = 300;
  // Covers an empty item and one of 310 characters (10 + 300), more than a single length byte can
  // express.
  panel->Lines = {"a", "", "long line " + std::string(300, 'x')};
  auto* check = new TStreamCheck(panel);
  check->SetName("Check1");
  check->Checked = true;
  check->Partner = panel;
  check->Font()->Name = "Arial";
  // Outside the 16-bit range, which ends at -32768, so a wider integer encoding has to carry it.
  check->Height = -70000;

  TMemoryStream stream;
  WriteComponent(stream, &root);
  // Writing leaves the position at the end; reading has to start from the signature.
  stream.SetPosition(0);
  std::unique_ptr<TComponent> read(ReadComponent(stream));
  ASSERT_TRUE(IsA<TStreamBox>(read.get()));
  auto* root2 = static_cast<TStreamBox*>(read.get());
  EXPECT_EQ(root2->Name(), "Form1");
  EXPECT_EQ(root2->Caption, "Main");
  ASSERT_EQ(root2->ComponentCount(), 1);
  auto* panel2 = dynamic_cast<TStreamBox*>(root2->Components(0));
  ASSERT_NE(panel2, nullptr);
  EXPECT_EQ(panel2->Name(), "Panel1");
  EXPECT_EQ(panel2->Width, 300);
  EXPECT_EQ(panel2->Lines, panel->Lines);
  ASSERT_EQ(panel2->ComponentCount(), 1);
  auto* check2 = dynamic_cast<TStreamCheck*>(panel2->Components(0));
  ASSERT_NE(check2, nullptr);
  EXPECT_TRUE(check2->Checked);
  EXPECT_EQ(check2->Partner, panel2) << "references resolve to the new tree";
  EXPECT_EQ(check2->Font()->Name, "Arial");
  EXPECT_EQ(check2->Height, -70000);
  // Width was at its default and not written, so this 100 comes from the member initialiser of the
  // new object.
  EXPECT_EQ(check2->Width, 100);
  for (TStreamBox* c : {root2, panel2, static_cast<TStreamBox*>(check2)}) {
    EXPECT_EQ(c->LoadedCalls, 1) << c->Name().str();
    EXPECT_FALSE(c->ComponentState().Contains(csLoading));
  }
}

TEST_F(StreamingTest, ControlsNestUnderTheControlTheyLieOn) {
  TStreamPanel root(nullptr);
  root.SetName("Root");
  // All the components here are owned by root, while SetParent places Label1 on Inner. The stream
  // nests by parent, and reading has to restore both relations.
  auto* inner = new TStreamPanel(&root);
  inner->SetName("Inner");
  inner->SetParent(&root);
  auto* label = new TStreamLabel(&root);
  label->SetName("Label1");
  label->SetParent(inner);
  label->SetBounds(5, 6, 70, 20);
  // Not a control, so it has an owner but no parent, and it is written directly under the root
  // after the controls.
  auto* box = new TStreamBox(&root);
  box->SetName("Box");

  const std::string text = ComponentToText(&root).str();
  const size_t innerAt = text.find("object Inner: TStreamPanel");
  // Four spaces of indent mean two levels down: the label is nested in Inner, not beside it.
  const size_t labelAt = text.find("    object Label1: TStreamLabel");
  const size_t boxAt = text.find("  object Box: TStreamBox");
  ASSERT_NE(innerAt, std::string::npos) << text;
  ASSERT_NE(labelAt, std::string::npos) << text;
  ASSERT_NE(boxAt, std::string::npos) << text;
  EXPECT_LT(innerAt, labelAt);
  EXPECT_LT(labelAt, boxAt);

  TMemoryStream stream;
  WriteComponent(stream, &root);
  stream.SetPosition(0);
  std::unique_ptr<TComponent> read(ReadComponent(stream));
  auto* root2 = dynamic_cast<TStreamPanel*>(read.get());
  ASSERT_NE(root2, nullptr);
  // FindComponent looks among the components root2 owns, so finding Label1 here proves its owner
  // is the root even though it was read inside Inner.
  auto* inner2 = dynamic_cast<TStreamPanel*>(root2->FindComponent("Inner"));
  auto* label2 = dynamic_cast<TStreamLabel*>(root2->FindComponent("Label1"));
  ASSERT_NE(inner2, nullptr);
  ASSERT_NE(label2, nullptr) << "controls belong to the root";
  EXPECT_EQ(inner2->Parent(), root2);
  EXPECT_EQ(label2->Parent(), inner2);
  // SetBounds takes width and height, the rectangle holds edges: 5 + 70 = 75 and 6 + 20 = 26.
  EXPECT_EQ(label2->BoundsRect(), TRect(5, 6, 75, 26));
  EXPECT_NE(root2->FindComponent("Box"), nullptr);
}

TEST_F(StreamingTest, ReadingIntoAnInstanceKeepsWhatTheStreamLeavesOut) {
  TStreamCheck saved(nullptr);
  saved.SetName("Check1");
  saved.Width = 120;  // Checked stays at its default and is not written
  TMemoryStream stream;
  WriteComponent(stream, &saved);

  TStreamCheck target(nullptr);
  target.SetName("Check1");
  target.Checked = true;
  stream.SetPosition(0);
  // When an instance is passed, it is filled and returned; no new component is created.
  EXPECT_EQ(ReadComponent(stream, &target), &target);
  EXPECT_EQ(target.Width, 120);
  EXPECT_TRUE(target.Checked) << "an omitted default does not reset the instance";

  TStreamBox other(nullptr);
  stream.SetPosition(0);
  // The stream holds a TStreamCheck, and a TStreamBox cannot stand in for the derived class.
  EXPECT_THROW(ReadComponent(stream, &other), EReadError);
}

TEST_F(StreamingTest, DamagedStreamsAreRefusedWithoutHarm) {
  TStreamBox root(nullptr);
  root.SetName("Root");
  root.Caption = "text";
  auto* child = new TStreamCheck(&root);
  child->SetName("Child");
  child->Checked = true;
  TMemoryStream good;
  WriteComponent(good, &root);
  const std::string bytes = Bytes(good);

  // Every cut of the stream fails cleanly.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    TMemoryStream s;
    // Keeps the first cut bytes; cut 0 gives an empty stream, and the complete stream is not among
    // the cases.
    s.Write(bytes.data(), int32_t(cut));
    s.SetPosition(0);
    EXPECT_THROW(ReadComponent(s), EFilerError) << cut;
  }
  // Every single flipped byte either reads or fails with a filer error.
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string bad = bytes;
    // XOR with a non-zero value changes the byte in every case; 'T' (0x54), for example, becomes
    // 0x0E.
    bad[i] = char(bad[i] ^ 0x5A);
    TMemoryStream s;
    s.Write(bad.data(), int32_t(bad.size()));
    s.SetPosition(0);
    try {
      // Some changes still give a readable stream, such as one inside the caption, so success is
      // accepted and the result freed. An exception of another type escapes the catch and fails
      // the test.
      std::unique_ptr<TComponent> c(ReadComponent(s));
    } catch (const EFilerError&) {
    }
  }

  // Each replacement is as long as the text it replaces, so the stored lengths stay right and the
  // reader gets as far as looking the name up.
  const struct {
    std::string from, to;
    const char* message;
  } cases[] = {
      {"TStreamCheck", "TStreamXheck", "Class TStreamXheck not found"},
      {"Checked", "Chucked", "Property Chucked does not exist"},
  };
  for (const auto& c : cases) {
    std::string bad = bytes;
    bad.replace(bad.find(c.from), c.from.size(), c.to);
    TMemoryStream s;
    s.Write(bad.data(), int32_t(bad.size()));
    s.SetPosition(0);
    try {
      std::unique_ptr<TComponent> r(ReadComponent(s));
      // Reached only if reading did not throw.
      ADD_FAILURE() << c.to;
    } catch (const EFilerError& e) {
      // Pos counts from 1 and returns 0 when the text is not found.
      EXPECT_NE(e.Message.Pos(c.message), 0) << e.Message.str();
    }
  }
}

TEST_F(StreamingTest, ObjectBinaryToTextRefusesOtherData) {
  TMemoryStream in, out;
  // The opening bytes of a ZIP archive, standing for data without the TPF0 signature.
  in.Write("PK\3\4", 4);
  in.SetPosition(0);
  EXPECT_THROW(ObjectBinaryToText(in, out), EReadError);
}

}  // namespace

TEST_F(StreamingTest, LongPropertyNamesRoundTrip) {
  TStreamLongNames written(nullptr);
  written.Value = 7;
  written.Text = "x";
  TMemoryStream stream;
  WriteComponent(stream, &written);
  stream.SetPosition(0);
  TStreamLongNames read(nullptr);
  // The result can be ignored because the instance passed in is the one that gets filled.
  ReadComponent(stream, &read);
  EXPECT_EQ(read.Value, 7);
  EXPECT_EQ(read.Text, "x");
  EXPECT_EQ(ComponentToText(&written),
            "object TStreamLongNames\n  ParameterWithAVeryLongName = 7\n"
            "  AnotherPropertyNameOfFortyCharactersOrSo = 'x'\nend\n");
}
