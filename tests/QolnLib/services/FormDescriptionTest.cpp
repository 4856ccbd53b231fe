/*
 * Checks the conversion of Delphi form text into structured text of the form
 * Type{name=value;...}Name;. Most tests compare the whole output, so order, quoting and spacing
 * are part of what callers get. Several also feed the output to StructTXTReader, which must parse
 * it before objects can be looked up by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/services/ConvertFromDfm.h"
#include "QolnLib/services/StructTXTReader.h"

namespace {

std::string Convert(const std::string& text, bool pretty = false) { return ConvertFromDfm(text, pretty).str(); }

}  // namespace

TEST(ConvertFromDfm, PlainForm) {
  EXPECT_EQ(Convert("object Form1: TForm1\r\n"
                    "  Left = 10\r\n"
                    "  Caption = 'My form'\r\n"
                    "end\r\n"),
            "TForm1{Left=10;Caption='My form';}Form1;");
}

TEST(ConvertFromDfm, NestedObjectsCloseWithTheirOwnNames) {
  const std::string text =
      "object Form1: TForm1\n"
      "  Left = 10\n"
      "  object Panel1: TPanel\n"
      "    Caption = 'x'\n"
      "    object Button1: TButton\n"
      "      Top = 3\n"
      "    end\n"
      "  end\n"
      "  Width = 5\n"
      "end\n";
  // The type opens a block and the instance name closes it, so names have to be kept until the
  // matching end. The first end closes Button1, the second Panel1, and Width=5 then belongs to
  // Form1 again.
  const std::string out = Convert(text);
  EXPECT_EQ(out, "TForm1{Left=10;TPanel{Caption='x';TButton{Top=3;}Button1;}Panel1;Width=5;}Form1;");

  StructTXTReader reader;
  ASSERT_EQ(reader.ParseText(out, true, false, true), kStructTXTOk) << reader.ErrorText().str();
  StructTXTReader* form = reader.FindObjectStruct("Form1");
  // An assertion that stops the test, because the pointer is dereferenced next.
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->typeName, "TForm1");
  EXPECT_EQ(form->holder.GetValue("Width"), "5");
  StructTXTReader* panel = form->FindObjectStruct("Panel1");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->FindObjectStruct("Button1"), nullptr);
  EXPECT_EQ(panel->FindObjectStruct("Button1")->holder.GetValue("Top"), "3");
}

TEST(ConvertFromDfm, KeywordsAreWholeWordsOnly) {
  // Legend1, Extended, AppendMode and Frontend hold "end", objectName and TObjectList hold
  // "object", and two quoted texts hold the bare words. Taking one of them for a keyword would
  // open or close a block in the wrong place.
  const std::string text =
      "object Legend1: TLegend\n"
      "  Extended = True\n"
      "  AppendMode = 1\n"
      "  objectName = 'project'\n"
      "  Caption = 'the end of an object'\n"
      "  Hint = 'end'\n"
      "  object Frontend: TObjectList\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(Convert(text),
            "TLegend{Extended=True;AppendMode=1;objectName='project';Caption='the end of an object';Hint='end';"
            "TObjectList{;}Frontend;}Legend1;");
}

TEST(ConvertFromDfm, ObjectsWithoutPropertiesAreKept) {
  const std::string out = Convert("object Form1: TForm1\nobject Timer1: TTimer\nend\nend\n");
  // An object with nothing inside gets a lone ";" between its braces, and the reader still finds
  // it by name.
  EXPECT_EQ(out, "TForm1{TTimer{;}Timer1;}Form1;");
  StructTXTReader reader;
  ASSERT_EQ(reader.ParseText(out, true, false, true), kStructTXTOk) << reader.ErrorText().str();
  ASSERT_NE(reader.FindObjectStruct("Form1"), nullptr);
  ASSERT_NE(reader.FindObjectStruct("Form1")->FindObjectStruct("Timer1"), nullptr);
  EXPECT_EQ(reader.FindObjectStruct("Form1")->FindObjectStruct("Timer1")->typeName, "TTimer");
}

TEST(ConvertFromDfm, ContinuedStringsAndValuesOnTheNextLine) {
  // Pieces joined by "+" become one text, and a value may start on the line after "=". Both #39,
  // the apostrophe, and the double quote come out as a backquote, so the only apostrophes left are
  // the ones around the value.
  const std::string text =
      "object F: TF\r\n"
      "  Caption = \r\n"
      "    'Hello '#39'you'#39' ' +\r\n"
      "    'and ' +\r\n"
      "    'goodbye'\r\n"
      "  Hint =\r\n"
      "    'said \"so\"'\r\n"
      "end\r\n";
  EXPECT_EQ(Convert(text), "TF{Caption='Hello `you` and goodbye';Hint='said `so`';}F;");
}

TEST(ConvertFromDfm, EndsWithoutObjectsAndLongTexts) {
  // A surplus end closes nothing, and a property outside an object is still written.
  EXPECT_EQ(Convert("end\nend\nA = 1\n"), "A=1;");
  EXPECT_EQ(Convert(""), "");

  // Far beyond any fixed line or nesting limit: nothing is thrown.
  std::string text;
  // Each object is opened inside the one before, giving 3000 levels.
  for (int i = 0; i < 3000; ++i) text += "object O" + std::to_string(i) + ": T\n  V = " + std::to_string(i) + "\n";
  for (int i = 0; i < 3000; ++i) text += "end\n";
  std::string out;
  EXPECT_NO_THROW(out = Convert(text));
  // "}O0;" has four characters, so finding it last at size - 4 means the outermost object closes
  // at the very end.
  EXPECT_EQ(out.rfind("}O0;"), out.size() - 4);
}

TEST(ConvertFromDfm, ListsAndDataBlocksStayOneStatement) {
  const std::string text =
      "object L: TListBox\n"
      "  Items.Strings = (\n"
      "    'a;b'\n"
      "    'c')\n"
      "  Columns = <\n"
      "    item\n"
      "      Width = 50\n"
      "    end>\n"
      "  Picture.Data = {\n"
      "    0A0B\n"
      "    0C0D}\n"
      "  Top = 1\n"
      "end\n";
  const std::string out = Convert(text);
  // Line breaks and indentation go, but the ";" inside 'a;b' stays. The data block turns into one
  // quoted text, 0A0B and 0C0D joined.
  EXPECT_EQ(out, "TListBox{Items.Strings=('a;b''c');Columns=<itemWidth=50end>;Picture.Data='0A0B0C0D';Top=1;}L;");
  StructTXTReader reader;
  ASSERT_EQ(reader.ParseText(out, true, false, true), kStructTXTOk) << reader.ErrorText().str();
  StructTXTReader* list = reader.FindObjectStruct("L");
  ASSERT_NE(list, nullptr);
  // Top comes after the three multi-line values, so reading it shows that none of them swallowed
  // what follows.
  EXPECT_EQ(list->holder.GetValue("Top"), "1");
  EXPECT_EQ(list->holder.GetValue("Picture.Data"), "0A0B0C0D");
}

TEST(ConvertFromDfm, Pretty) {
  const std::string text =
      "object Form1: TForm1\n"
      "  Left = 10\n"
      "  object P: TPanel\n"
      "    Top = 2\n"
      "  end\n"
      "end\n";
  // Only properties are indented, two spaces a level; lines that open or close an object start at
  // the left edge. Lines end in \r\n although the input has \n.
  EXPECT_EQ(Convert(text, true),
            "TForm1{\r\n"
            "  Left=10;\r\n"
            "TPanel{\r\n"
            "    Top=2;\r\n"
            "}P;\r\n"
            "}Form1;\r\n");
}
