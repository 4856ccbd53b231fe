/*
 * Pins down how a site settings object behaves in memory and as text. An address given to
 * SetSiteURL yields both the stored URL and the host derived from it, and CreateRepObjSettings
 * sets the size of the grid that GetRepObjSett reads. GetCfgText turns those fields into a "CFG
 * {...} cfg;" block, and LoadCfgText reads such a block back, replacing missing or unusable values
 * with defaults. The grid has to be created before loading, since row counts go into cells that
 * already exist. Tests share no settings object; the one global touched is the clock, which the
 * round trip swaps and puts back.
 */
#include "app/analysis/vCustomSiteSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/StructTXTReader.h"
#include "platform/rtl/DateTime.h"

namespace {

std::string Host(const vCustomSiteSettings& s) { return std::string(s.siteHost.View()); }

TEST(SiteSettings, NewObjectDefaults) {
  vCustomSiteSettings s;
  EXPECT_EQ(s.name, "cfg");
  EXPECT_EQ(s.smallImageLimit, 2048);
  // Times are fractions of a day: 1/48 is 30 minutes.
  EXPECT_DOUBLE_EQ(s.maxSessionTime, 1.0 / 48);
  EXPECT_TRUE(s.isFirstWeekDayMonday);
  EXPECT_FALSE(s.caseSensitiveKeywords);
  EXPECT_EQ(s.skipCurrentYear, 0);
  EXPECT_TRUE(s.truncateQuestionMark);
  EXPECT_EQ(s.maxPopularItems, 5);
  EXPECT_TRUE(s.skipLocalReferring);
  EXPECT_EQ(s.filterIndex, 0);
  EXPECT_EQ(s.repViewer, "explorer");
  EXPECT_EQ(s.charSet, "utf-8");
  EXPECT_EQ(s.title, "Report");
  EXPECT_EQ(s.mainTitle, "Orvanta - Report");
  EXPECT_FALSE(s.generateFilteredOutput);
  EXPECT_EQ(s.filteredOutputPath, "%MY_DOCUMENTS%/filtered.log");
  EXPECT_EQ(s.GetSiteURL(), vCustomSiteSettings::kPlaceholderSiteURL);
  // Pos gives 0 when the text is absent, so the placeholder contains "ww." and its host is
  // whatever follows that.
  EXPECT_NE(s.GetSiteURL().Pos("ww."), 0);
  EXPECT_EQ(Host(s), "your-site.invalid/");
  // The stored hash keeps 16 bits, so the full hash has to be narrowed the same way before the two
  // are compared.
  EXPECT_EQ(s.siteStr.hash, int16_t(StatTextHash(s.siteStr.View())));
  EXPECT_TRUE(s.repObjSettings.empty());
  // Until CreateRepObjSettings has run there are no cells, and even 0, 0 gives null.
  EXPECT_EQ(s.GetRepObjSett(0, 0), nullptr);
}

TEST(SiteSettings, SetSiteURLDerivesTheHost) {
  struct Case {
    const char* address;
    const char* host;
  };
  const Case cases[] = {
      {"http://www.example.org/shop/", "example.org/shop/"},
      {"www.example.org", "example.org"},
      {"http://awww.example.org/", "example.org/"},       // the first "ww." counts
      {"http://shop.www.example.org/", "example.org/"},  // wherever it stands
      {"https://example.org/blog", "example.org/blog"},  // no "ww.": after the scheme
      {"example.org", "example.org"},
      {"", ""},
  };
  for (const Case& c : cases) {
    vCustomSiteSettings s;
    s.SetSiteURL(c.address);
    EXPECT_EQ(s.GetSiteURL(), c.address);
    EXPECT_EQ(s.siteStr.length, int16_t(std::string(c.address).size()));
    EXPECT_EQ(Host(s), c.host) << c.address;
    EXPECT_EQ(s.siteHost.hash, int16_t(StatTextHash(c.host))) << c.address;
  }
}

TEST(SiteSettings, OverlongAddressIsCut) {
  vCustomSiteSettings s;
  // 11 + 3000 + 5 = 3016 bytes, cut to 2047. The host is taken from the cut address, so it has
  // 2047 - 11 = 2036 bytes and loses the ".org/" too.
  const std::string address = "http://www." + std::string(3000, 'a') + ".org/";
  s.SetSiteURL(AnsiString(address));
  EXPECT_EQ(s.GetSiteURL().Length(), vCustomSiteSettings::kSiteTextMax);
  EXPECT_EQ(s.GetSiteURL(), AnsiString(address.substr(0, 2047)));
  EXPECT_EQ(s.siteHost.length, 2047 - 11);

  // A cut never splits a UTF-8 character.
  const std::string wide = "http://www." + std::string(2035, 'a') + "\xD0\xB4\xD0\xB4";
  // The first 2046 bytes are ASCII and the two-byte letters start at byte 2047. Cutting there
  // would leave half a letter, so the cut moves back to 2046.
  s.SetSiteURL(AnsiString(wide));
  EXPECT_EQ(s.GetSiteURL().Length(), 2046);
}

TEST(SiteSettings, ReportObjectGrid) {
  vCustomSiteSettings s;
  // The first index runs from 0 to 5 and the second from 0 to 30; anything outside, negative
  // values included, gives null instead of a cell.
  s.CreateRepObjSettings(6, 31);
  ASSERT_EQ(s.repObjSettings.size(), 6u);
  vRepObjSett* last = s.GetRepObjSett(5, 30);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->tableRowsCount, 0);
  EXPECT_EQ(s.GetRepObjSett(6, 0), nullptr);
  EXPECT_EQ(s.GetRepObjSett(5, 31), nullptr);
  EXPECT_EQ(s.GetRepObjSett(-1, 0), nullptr);
  EXPECT_EQ(s.GetRepObjSett(0, -1), nullptr);
  last->tableRowsCount = 9;
  // Creating the grid again replaces its size rather than growing it, so 5, 30 is gone. Cells are
  // looked up anew from here on, because the earlier pointer belonged to the former grid.
  s.CreateRepObjSettings(2, 3);
  EXPECT_EQ(s.GetRepObjSett(5, 30), nullptr);
  EXPECT_EQ(s.GetRepObjSett(1, 2)->tableRowsCount, 0);
}

TEST(SiteSettings, CfgTextOfANewObject) {
  vCustomSiteSettings s;
  s.CreateRepObjSettings(6, 4);
  s.GetRepObjSett(5, 3)->tableRowsCount = 12;
  s.GetRepObjSett(0, 1)->tableRowsCount = 7;
  const AnsiString text = s.GetCfgText();
  // Of the 24 cells just the two with a nonzero row count are written. A cell's name puts the
  // second index first: x=5, y=3 becomes repObj_3_5. Free texts go through EncodeMIMEStr, while
  // charSet stands as it is, and the time has nine decimals and no leading zero.
  const std::string expected = std::string("CFG {") +
                               "smallImageLimit=2048;\n"
                               "filterIndex=0;\n"
                               "maxSessionTime=.020833333;\n"
                               "isFirstWeekDayMonday=true;\n"
                               "caseSensitiveKeywords=false;\n"
                               "generateFilteredOutput=false;\n"
                               "skipCurrentYear=0;\n"
                               "truncateQuestionMark=true;\n"
                               "skipLocalReferring=true;\n"
                               "maxPopularItems=5;\n"
                               "siteStr=\"" + EncodeMIMEStr(vCustomSiteSettings::kPlaceholderSiteURL).str() + "\";\n"
                               "charSet=\"utf-8\";\n"
                               "title=\"" + EncodeMIMEStr("Report").str() + "\";\n"
                               "repViewer=\"" + EncodeMIMEStr("explorer").str() + "\";\n"
                               "filteredOutputPath=\"" + EncodeMIMEStr("%MY_DOCUMENTS%/filtered.log").str() + "\";\n"
                               "mainTitle=\"" + EncodeMIMEStr("Orvanta - Report").str() + "\";\n"
                               "RepObj{tableRowsCount=7;x=0;y=1;}repObj_1_0;\r\n"
                               "RepObj{tableRowsCount=12;x=5;y=3;}repObj_3_5;\r\n"
                               ";} cfg;";
  EXPECT_EQ(text.str(), expected);
  EXPECT_EQ(s.GetRepObjSett(5, 3)->name, "repObj_3_5");
  EXPECT_EQ(s.GetRepObjSett(5, 3)->x, 5);
  EXPECT_EQ(s.GetRepObjSett(5, 3)->y, 3);
}

TEST(SiteSettings, CfgRoundTrip) {
  static TDateTime pinned;
  pinned = EncodeDate(2026, 7, 1);
  // Loading replaces a saved year with the current one, so the clock is fixed at 2026 to make the
  // result predictable. The variable is static so that the lambda can read it without a capture.
  const ClockFunction previous = SetClock([] { return pinned; });

  vCustomSiteSettings saved;
  saved.CreateRepObjSettings(6, 31);
  saved.smallImageLimit = 4096;
  saved.filterIndex = 3;
  saved.maxSessionTime = 0.5 / 24;
  saved.isFirstWeekDayMonday = false;
  saved.caseSensitiveKeywords = true;
  saved.generateFilteredOutput = true;
  saved.skipCurrentYear = 2019;
  saved.truncateQuestionMark = false;
  saved.skipLocalReferring = false;
  saved.maxPopularItems = 8;
  // Quotes, semicolons, braces and Cyrillic letters would collide with the CFG syntax if written
  // raw; these values show that the encoding carries them through.
  saved.SetSiteURL("https://www.пример.org/журнал?x=\"1\";y='2'");
  saved.charSet = "windows-1251";
  saved.title = "Отчёт; \"quoted\" {braces}";
  saved.repViewer = "firefox";
  saved.filteredOutputPath = "/var/tmp/it's filtered.log";
  saved.mainTitle = "";
  saved.GetRepObjSett(5, 30)->tableRowsCount = 25;
  saved.GetRepObjSett(2, 0)->tableRowsCount = -1;
  const AnsiString text = saved.GetCfgText();

  vCustomSiteSettings loaded;
  loaded.CreateRepObjSettings(6, 31);
  loaded.GetRepObjSett(1, 1)->tableRowsCount = 99;  // not in the text: back to 0
  // The block is found inside a longer text, with another key before it.
  ASSERT_TRUE(loaded.LoadCfgText("objectName=project1;\n" + text + "\n"));
  EXPECT_EQ(loaded.smallImageLimit, 4096);
  EXPECT_EQ(loaded.filterIndex, 3);
  EXPECT_NEAR(loaded.maxSessionTime, 0.5 / 24, 1e-9);
  EXPECT_FALSE(loaded.isFirstWeekDayMonday);
  EXPECT_TRUE(loaded.caseSensitiveKeywords);
  EXPECT_TRUE(loaded.generateFilteredOutput);
  EXPECT_EQ(loaded.skipCurrentYear, 2026);  // any saved year becomes the current one
  EXPECT_FALSE(loaded.truncateQuestionMark);
  EXPECT_FALSE(loaded.skipLocalReferring);
  EXPECT_EQ(loaded.maxPopularItems, 8);
  EXPECT_EQ(loaded.GetSiteURL(), saved.GetSiteURL());
  EXPECT_EQ(Host(loaded), Host(saved));
  EXPECT_EQ(loaded.charSet, "windows-1251");
  EXPECT_EQ(loaded.title, saved.title);
  EXPECT_EQ(loaded.repViewer, "firefox");
  EXPECT_EQ(loaded.filteredOutputPath, saved.filteredOutputPath);
  EXPECT_EQ(loaded.mainTitle, "Orvanta - Report");  // an empty title is not kept
  EXPECT_EQ(loaded.GetRepObjSett(5, 30)->tableRowsCount, 25);
  EXPECT_EQ(loaded.GetRepObjSett(5, 30)->name, "repObj_30_5");
  EXPECT_EQ(loaded.GetRepObjSett(2, 0)->tableRowsCount, -1);
  EXPECT_EQ(loaded.GetRepObjSett(1, 1)->tableRowsCount, 0);
  // Writing the loaded object again must give the same text except for the two values that loading
  // changed: the year and the empty main title.
  std::string again = text.str();
  again.replace(again.find("skipCurrentYear=2019"), 20, "skipCurrentYear=2026");
  again.replace(again.find("mainTitle=\"\""), 12, "mainTitle=\"" + EncodeMIMEStr("Orvanta - Report").str() + "\"");
  EXPECT_EQ(loaded.GetCfgText().str(), again);
  SetClock(previous);
}

TEST(SiteSettings, AbsentKeysTakeTheProjectDefaults) {
  vCustomSiteSettings s;
  s.CreateRepObjSettings(6, 5);
  s.GetRepObjSett(3, 3)->tableRowsCount = 4;
  s.smallImageLimit = 1;
  s.maxPopularItems = 1;
  s.truncateQuestionMark = false;
  s.title = "x";
  ASSERT_TRUE(s.LoadCfgText("CFG { filterIndex=2; } cfg;"));
  EXPECT_EQ(s.filterIndex, 2);
  EXPECT_EQ(s.smallImageLimit, 2048);
  // This default is taken as it stands, about 599.99996 seconds, not rounded to 600.
  EXPECT_DOUBLE_EQ(s.maxSessionTime, 0.006944444);  // ten minutes, unlike a new object
  // Absent flags do not all match a new object: this one and skipLocalReferring start out true
  // there but load as false.
  EXPECT_FALSE(s.isFirstWeekDayMonday);
  EXPECT_FALSE(s.caseSensitiveKeywords);
  EXPECT_FALSE(s.generateFilteredOutput);
  EXPECT_EQ(s.skipCurrentYear, 0);
  EXPECT_TRUE(s.truncateQuestionMark);
  EXPECT_FALSE(s.skipLocalReferring);
  EXPECT_EQ(s.maxPopularItems, 5);
  EXPECT_EQ(s.GetSiteURL(), "");
  EXPECT_EQ(Host(s), "");
  EXPECT_EQ(s.charSet, "utf-8");
  EXPECT_EQ(s.title, "Report");
  EXPECT_EQ(s.repViewer, "explorer");
  EXPECT_EQ(s.filteredOutputPath, "%MY_DOCUMENTS%/filtered.log");
  EXPECT_EQ(s.mainTitle, "Orvanta - Report");
  EXPECT_EQ(s.GetRepObjSett(3, 3)->tableRowsCount, 0);
  ASSERT_EQ(s.repObjSettings.size(), 6u);  // the grid keeps its size
}

TEST(SiteSettings, DamagedValuesFallBack) {
  vCustomSiteSettings s;
  s.CreateRepObjSettings(6, 5);
  // With a 6 by 5 grid, x=6 and y=99 lie outside, so those two entries are dropped and the rest of
  // the block still loads.
  ASSERT_TRUE(s.LoadCfgText(
      "CFG {\nmaxSessionTime=0;\ncharSet=\"utf-8<script>\";\ntitle=\"#not six-bit#\";\n"
      "RepObj{tableRowsCount=3;x=6;y=0;}repObj_0_6;\r\nRepObj{tableRowsCount=4;x=1;y=99;}bad;\r\n"
      "RepObj{tableRowsCount=5;}first;\r\n;} cfg;"));
  EXPECT_DOUBLE_EQ(s.maxSessionTime, 0.006944444);
  EXPECT_EQ(s.charSet, "utf-8");
  EXPECT_EQ(s.title, "Report");
  EXPECT_EQ(s.GetRepObjSett(0, 0)->tableRowsCount, 5);  // absent x and y select 0, 0
  for (int t = 1; t < 6; ++t)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(s.GetRepObjSett(t, c)->tableRowsCount, 0);

  for (const char* bad : {"maxSessionTime=-1;", "maxSessionTime=abc;", "maxSessionTime=nan;"}) {
    ASSERT_TRUE(s.LoadCfgText(AnsiString("CFG { ") + bad + " } cfg;"));
    EXPECT_DOUBLE_EQ(s.maxSessionTime, 0.006944444) << bad;
  }
  s.title = "kept";
  // Without a CFG block the load reports false and leaves the fields alone, unlike an empty or
  // partial block, which resets them to defaults.
  EXPECT_FALSE(s.LoadCfgText("FILTER { zoneText='GMT'; } filter;"));
  EXPECT_EQ(s.title, "kept");
}

// charSet is written between quotes without encoding, so a quote in it would end the value early.
// The 41 letters are all allowed characters and fail on length alone.
TEST(SiteSettings, PlainCharSetNames) {
  for (const char* ok : {"utf-8", "iso-8859-1", "Windows-1251", "x_mac.cyr:1"}) EXPECT_TRUE(IsPlainCharSetName(ok)) << ok;
  for (const char* bad : {"", "utf 8", "a\"b", "<x>", "utf-8;", "a/b"}) EXPECT_FALSE(IsPlainCharSetName(bad)) << bad;
  EXPECT_FALSE(IsPlainCharSetName(AnsiString(std::string(41, 'a'))));
}

}  // namespace

TEST(SiteSettings, StoredTimeOutReadsBackInWholeSeconds) {
  struct Case {
    const char* stored;
    double seconds;
  };
  // Nine decimals miss whole seconds slightly: .020833333 days is 1799.99997 seconds and
  // .000011574 is 0.99999. Loading rounds to the nearest second, which is why the comparison below
  // can be exact.
  const Case cases[] = {{".020833333", 1800}, {".020833334", 1800}, {".041666667", 3600}, {".000011574", 1}};
  for (const Case& c : cases) {
    vCustomSiteSettings loaded;
    ASSERT_TRUE(loaded.LoadCfgText(AnsiString("CFG {\nmaxSessionTime=") + c.stored + ";\n;} cfg;\n"));
    EXPECT_EQ(loaded.maxSessionTime * 86400.0, c.seconds) << c.stored;
  }
  // What a new project writes reads back as exactly the default.
  vCustomSiteSettings fresh, loaded;
  // The default 1/48 is written as .020833333, rounds to 1800 seconds and so comes back as the
  // very same double.
  ASSERT_TRUE(loaded.LoadCfgText(fresh.GetCfgText() + "\n"));
  EXPECT_EQ(loaded.maxSessionTime, fresh.maxSessionTime);
}
