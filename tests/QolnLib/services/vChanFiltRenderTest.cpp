// Loading a language with its fallbacks, the string section, translating
// texts, and the file of untranslated texts.
#include <gtest/gtest.h>

#include <string>

#include "QolnLib/services/vChanFilt.h"
#include "tests/QolnLib/services/vChanFiltTestFolder.h"

namespace {

// A table with the named language loaded and its string section prepared.
void Load(vChanFilt& table, const LanguageFolder& folder, const char* language) {
  folder.Attach(table);
  table.ScanAvailRends();
  table.LoadRend(language);
  table.PrepareStringSection();
}

std::string R(vChanFilt& table, const char* text, bool reverse = false) {
  return table.Render(text, reverse).str();
}

}  // namespace

TEST(vChanFiltLoad, OwnFileFirstThenRussianThenEnglish) {
  LanguageFolder folder;
  {
    vChanFilt table;
    Load(table, folder, "deutsch");
    EXPECT_EQ(table.BaseRendName, "English");
    EXPECT_EQ(table.RendOpenTag.View(), "<de>");
    EXPECT_EQ(table.RendCloseTag.View(), "</de>");
    EXPECT_EQ(table.RendLines.count, 4);  // CR LF lines, no empty ones
    EXPECT_EQ(R(table, "Report"), "Bericht");
  }
  {
    // No file of its own: the tags stay the language's, the lines are russian.txt's.
    vChanFilt table;
    Load(table, folder, "Francais");
    EXPECT_EQ(table.RendOpenTag.View(), "<fr>");
    EXPECT_EQ(R(table, "Save"), "Сохранить");
    // Other languages' texts without this one's: the whole translation, tags and all.
    EXPECT_EQ(R(table, "Open file"), "<ru>Открыть файл</ru><de>Datei öffnen</de>");
  }
  folder.Write("deutsch.txt", "");  // an empty file counts as missing
  folder.Remove("russian.txt");
  {
    vChanFilt table;
    Load(table, folder, "deutsch");
    EXPECT_EQ(R(table, "Colour"), "Color");
  }
  folder.Remove("english.txt");
  {
    vChanFilt table;
    Load(table, folder, "deutsch");
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.Keys.count, 0);
    EXPECT_EQ(R(table, "Colour"), "Colour");
  }
}

TEST(vChanFiltLoad, LinesAppendAndEscapesResolveOutsideQuotes) {
  LanguageFolder folder;
  folder.Write("esc.txt", "a\\nb\\rc\n\n'q\\n'\r\r\"x\\ry\"\\n");
  vChanFilt table;
  folder.Attach(table);
  table.LoadRend("esc");
  table.LoadRend("esc");  // the caller empties RendLines, not LoadRend
  ASSERT_EQ(table.RendLines.count, 6);
  EXPECT_EQ(table.RendLines.GetItem(0)->View(), "a\nb\rc");
  EXPECT_EQ(table.RendLines.GetItem(1)->View(), "'q\\n'");
  EXPECT_EQ(table.RendLines.GetItem(2)->View(), "\"x\\ry\"\n");
  EXPECT_EQ(table.RendLines.GetItem(3)->View(), "a\nb\rc");
}

TEST(vChanFiltLoad, ByteOrderMarkDoesNotHideTheFirstLine) {
  LanguageFolder folder(false);
  folder.Write("deutsch.txt", "\xEF\xBB\xBF<stringSection>\nYes%=Ja\n</stringSection>\n");
  vChanFilt table;
  Load(table, folder, "deutsch");
  EXPECT_EQ(R(table, "Yes"), "Ja");
}

TEST(vChanFiltRender, StringSectionEntries) {
  LanguageFolder folder;
  vChanFilt table;
  Load(table, folder, "russian");
  ASSERT_EQ(table.Keys.count, 8);
  ASSERT_EQ(table.KeyIndex.count, 8);
  ASSERT_EQ(table.TranslationIndex.count, 8);
  EXPECT_GE(table.KeyIndex.capacity, 8 + 127);

  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case& c : {
           Case{"Open file", "Открыть файл"},   // the first of two equal keys wins
           Case{"Save", "Сохранить"},           // untagged: serves every language
           Case{"Broken", "Broken"},            // open tag without close tag: the key itself
           Case{"Two\nlines", "Две\nстроки"},   // escapes outside quotes are line breaks
           Case{"'Quoted \\n'", "'В кавычках \\n'"},  // inside quotes they stay
           Case{"bX", "бэ"},
           Case{"cx", "цэ"},
           Case{"Empty", "Empty"},              // "Empty%=" is no entry
           Case{"Missing", "Missing"},
       }) {
    EXPECT_EQ(R(table, c.text), c.expected) << c.text;
    EXPECT_EQ(table.Render(AnsiString(c.text)).str(), c.expected) << c.text;
    EXPECT_EQ(std::string(table.Render(zvar(c.text)).View()), c.expected) << c.text;
  }
  // Two keys of one hash find their own translations.
  EXPECT_EQ(zvar("bX").HashTag(), zvar("cx").HashTag());
  EXPECT_EQ(table.KeyIndex.data[0]->searchPos, zvar("Open file").HashTag());
  EXPECT_EQ(table.TranslationIndex.data[2]->Length(), 0);

  EXPECT_EQ(R(table, "Сохранить", true), "Save");
  EXPECT_EQ(R(table, "", true), "");  // an empty translation is never a match
}

TEST(vChanFiltRender, EnglishPassesEverythingUnchanged) {
  LanguageFolder folder;
  folder.Remove("active.txt");
  vChanFilt table;
  folder.Attach(table);
  table.ScanAvailRends();
  table.LoadRend(table.ActiveRendName.AsAnsiString());
  table.PrepareStringSection();
  EXPECT_EQ(table.Keys.count, 1);  // english.txt, found for "English"
  EXPECT_EQ(R(table, "Colour"), "Colour");
  EXPECT_EQ(table.Render(AnsiString("Missing")), "Missing");
  EXPECT_EQ(table.Render(zvar("Open file")).View(), "Open file");
  EXPECT_EQ(table.Unrendered.count, 0);
}

TEST(vChanFiltRender, EmptyTexts) {
  LanguageFolder folder;
  vChanFilt table;
  Load(table, folder, "russian");
  EXPECT_EQ(table.Render(AnsiString()), "");
  EXPECT_TRUE(table.Render(zvar()).IsEmpty());
  EXPECT_TRUE(table.Render(zvar("")).IsEmpty());
  EXPECT_EQ(table.Unrendered.count, 0);
  // A C text is hashed even when empty (safely); it is never found and is collected.
  EXPECT_EQ(R(table, ""), "");
  EXPECT_EQ(table.Render(static_cast<const char*>(nullptr)), "");
  ASSERT_EQ(table.Unrendered.count, 1);
  EXPECT_EQ(table.Unrendered.GetItem(0)->Length(), 0);
}

TEST(vChanFiltRender, WithoutAStringSectionOnlyTheTextOverloadsCollect) {
  LanguageFolder folder;
  folder.Write("deutsch.txt", "<stringSection>\nYes%=Ja\n");  // never closed
  vChanFilt table;
  Load(table, folder, "deutsch");
  EXPECT_EQ(table.Keys.count, 0);
  EXPECT_EQ(R(table, "Yes"), "Yes");
  EXPECT_EQ(table.Unrendered.count, 0);
  EXPECT_EQ(table.Render(AnsiString("Yes")), "Yes");
  EXPECT_EQ(table.Render(zvar("No")).View(), "No");
  EXPECT_EQ(table.Unrendered.count, 2);
}

TEST(vChanFiltUnrendered, CollectedOnceAndWrittenWhenTheLanguageChanges) {
  LanguageFolder folder;
  EXPECT_EQ(folder.Read("deutsch_untranslated.txt"), "Old%=");
  {
    vChanFilt table;
    Load(table, folder, "deutsch");
    R(table, "First");
    R(table, "Report");        // translated: not collected
    R(table, "Second\nline");  // kept pasteable: the break as its escape
    R(table, "First");
    table.Render(AnsiString("Third"));
    table.Render(AnsiString("first"));  // case-sensitive
    EXPECT_EQ(table.Unrendered.count, 4);

    table.LoadRend("russian");
    EXPECT_EQ(table.Unrendered.count, 0);
    EXPECT_EQ(folder.Read("deutsch_untranslated.txt"), "First%=\nSecond\\nline%=\nThird%=\nfirst%=");
    R(table, "Late");
  }  // the destructor writes the last language's texts
  EXPECT_EQ(folder.Read("russian_untranslated.txt"), "Late%=");
  // Nothing collected: the old file stays as it is.
  {
    vChanFilt table;
    Load(table, folder, "russian");
    table.LoadRend("deutsch");
  }
  EXPECT_EQ(folder.Read("russian_untranslated.txt"), "Late%=");
}
