/*
 * Checks how a vParseHelper is filled from configuration files and what its lookups then answer.
 * Most tests make a scratch program folder first, because LoadParserConfig with an empty path
 * finds its files there; they pack a text into config.set, sometimes add a config_user.txt, load,
 * and compare the helper's lists. Several load twice into the same helper, since what survives a
 * reload is part of what is tested. The last two look at the shipped configuration and at the
 * folder the build produces.
 */
#include <gtest/gtest.h>

#include "ParseHelperTestSupport.h"
#include "platform/ui/UiService.h"

namespace {

// Copies the texts in list order, so that one comparison checks number, order and content, and the
// result does not depend on the list afterwards.
std::vector<std::string> Texts(vDualList<zvar>& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.itemPtrs.count; ++i) out.emplace_back(list.itemPtrs.data[i]->View());
  return out;
}

TEST(ParseHelper, NewHelperHasPalettesRobotsFileAndEmptyLists) {
  vParseHelper h;
  ASSERT_EQ(h.baseColors.count, 16);
  ASSERT_EQ(h.topChartColors.count, 16);
  ASSERT_EQ(h.trendChartColors.count, 16);
  EXPECT_EQ(h.baseColors.data[1], MakeColor(255, 128, 0));
  EXPECT_EQ(h.topChartColors.data[0], MakeColor(38, 40, 121));
  EXPECT_EQ(h.topChartColors.data[5], MakeColor(205, 208, 214));
  // Only the first six top chart colours are its own; from index 6 on the palette repeats the base
  // colours.
  for (int i = 6; i < 16; ++i) EXPECT_EQ(h.topChartColors.data[i], h.baseColors.data[i]) << i;
  EXPECT_EQ(h.trendChartColors.data[5], MakeColor(248, 200, 7));
  EXPECT_EQ(h.robotsFile.View(), "/robots.txt");
  // Length and hash are stored beside the text and have to agree with it: "/robots.txt" has 11
  // characters.
  EXPECT_EQ(h.robotsFile.length, 11);
  EXPECT_EQ(h.robotsFile.hash, StatTextHash("/robots.txt"));
  EXPECT_EQ(h.robotList.count + h.osList.count + h.browserList.count + h.engineList.count, 0);
  // The country database is not opened by construction; it takes a load to set this handle.
  EXPECT_EQ(h.geoData.handle, nullptr);
}

TEST(ParseHelper, GlobalPointerIsSetOnceAndClearedByItsOwner) {
  ASSERT_EQ(globalParseHelper, nullptr);
  {
    vParseHelper first, second;
    RegisterGlobalParseHelper(&first);
    RegisterGlobalParseHelper(&second);
    EXPECT_EQ(globalParseHelper, &first);
    EXPECT_EQ(GetGlobalParseHelper(), &first);
    // Releasing a helper that is not the registered one changes nothing. The first is never
    // released by hand: its destructor clears the pointer at the end of the block.
    ReleaseGlobalParseHelper(&second);
    EXPECT_EQ(globalParseHelper, &first);
  }
  EXPECT_EQ(globalParseHelper, nullptr);
  EXPECT_EQ(GetGlobalParseHelper(), nullptr);
}

TEST(ParseHelper, ResCodesTakeTheNumberAndTheTextFromTheFifthCharacter) {
  ScratchRoot scratch;
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set",
             "resCodes=\"200 OK;404 Not Found;1234;42 Odd\";\nbad=\"x\"; resCodes2=404 Not Found;\n");
  vParseHelper h;
  LoadParserConfig(h, "");
  // Four parts lie between the semicolons, but "1234" ends before a fifth character, so it has no
  // text and gives no entry.
  ASSERT_EQ(h.resCodes.count, 3);
  EXPECT_EQ(h.resCodes.data[0], 200);
  EXPECT_EQ(h.resCodes.data[1], 404);
  EXPECT_EQ(h.resCodes.data[2], 42);  // its text still starts at the fifth character
  // In "42 Odd" the fifth character is the first "d", hence "dd".
  EXPECT_EQ(Texts(h.resCodeNames), (std::vector<std::string>{"OK", "Not Found", "dd"}));
  EXPECT_EQ(h.GetResCodeName(404), "Not Found");
  // An unlisted code gives an empty text, unlike the id lookups, which answer "Unknown".
  EXPECT_EQ(h.GetResCodeName(999), "");

  // Without quotes the spaces go before the text is split.
  PackConfig(scratch.Parser() / "config.set", "resCodes=404 Not Found;\n");
  LoadParserConfig(h, "");
  // "404 Not Found" has become "404NotFound", whose fifth character is the "o". The count of 1
  // also shows that a reload replaces the earlier three codes.
  ASSERT_EQ(h.resCodes.count, 1);
  EXPECT_EQ(Texts(h.resCodeNames), (std::vector<std::string>{"otFound"}));
}

TEST(ParseHelper, ObjectsFillTheirListsByExactTypeName) {
  ScratchRoot scratch;
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set",
             "SP { name=\"None\"; } n0; SP { name=\"Bot A\"; str=\"BotA;a-bot\"; alter=\"AA\"; } a;\n"
             "OS { name=\"?\"; } o0; OS { name=\"Linux\"; } linux;\n"
             "os { name=\"lower case\"; } ignored; Br { name=\"x\"; } ignored2;\n"
             "BR { name=\"?\"; } b0; BR { name=\"Firefox\"; str=\"Firefox/\"; } ff;\n"
             "SEGROUP { descr=\"Search One\"; hosts=\"*.one.com;one.com\"; qr=\"q=;query=\"; alter=\"x;y\"; } one;\n"
             "pageExts=\".html;/\"; imageExts=\".png\"; fileExts=\".zip\"; videoExts=\".mp4\"; audioExts=\".mp3\";\n");
  vParseHelper h;
  LoadParserConfig(h, "");
  ASSERT_EQ(h.robotList.count, 2);
  // The word after the closing brace is the object's own name, while the name field inside the
  // braces is what GetBotName shows.
  EXPECT_EQ(h.robotList.itemPtrs.data[1]->vNamedObject::name, "a");
  EXPECT_EQ(h.GetBotName(1), "Bot A");
  EXPECT_EQ(Texts(h.robotList.itemPtrs.data[1]->str), (std::vector<std::string>{"BotA", "a-bot"}));
  EXPECT_EQ(Texts(h.robotList.itemPtrs.data[1]->alter), (std::vector<std::string>{"AA"}));
  // The "os" object is left out because type names match by case; "Br" is missing from the
  // browsers for the same reason.
  EXPECT_EQ(h.osList.count, 2);
  EXPECT_EQ(h.GetOSName(0), "?");
  EXPECT_EQ(h.browserList.count, 2);
  EXPECT_EQ(h.GetBrowserName(1), "Firefox");
  ASSERT_EQ(h.engineList.count, 1);
  EXPECT_EQ(h.GetSearchEngineName(0), "Search One");
  EXPECT_EQ(Texts(h.engineList.itemPtrs.data[0]->hosts), (std::vector<std::string>{"*.one.com", "one.com"}));
  EXPECT_EQ(Texts(h.engineList.itemPtrs.data[0]->qr), (std::vector<std::string>{"q=", "query="}));
  EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".html", "/"}));
  EXPECT_EQ(Texts(h.audioExts), (std::vector<std::string>{".mp3"}));
  // Ids outside the lists, as statistics of an earlier configuration may hold.
  EXPECT_EQ(h.GetBotName(2), "Unknown");
  EXPECT_EQ(h.GetOSName(-1), "Unknown");
  EXPECT_EQ(h.GetSearchEngineName(1), "Unknown");
}

TEST(ParseHelper, UserFileFillsGapsButTheShippedTextKeepsItsKeysAndEntryZero) {
  ScratchRoot scratch;
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set",
             "pageExts=\".html\"; OS { name=\"Unknown\"; } unknown; OS { name=\"Linux\"; } linux;\n");
  WriteWholeFile(scratch.Parser() / "config_user.txt",
                 "pageExts=\".mine\"; imageExts=\".pic\";\nOS { name=\"Plan 9\"; str=\"Plan9\"; } plan9;\n");
  vParseHelper h;
  LoadParserConfig(h, "");
  EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".html"}));
  EXPECT_EQ(Texts(h.imageExts), (std::vector<std::string>{".pic"}));
  // Lists of objects add up where single keys do not: the shipped entries take ids 0 and 1 and the
  // user's follows as 2. The shipped ones must come first, or the placeholder would lose id 0.
  ASSERT_EQ(h.osList.count, 3);
  EXPECT_EQ(h.GetOSName(0), "Unknown");
  EXPECT_EQ(h.GetOSName(2), "Plan 9");
  EXPECT_EQ(h.DetectOS(vOptStr("Mozilla/5.0 (Plan9; x)")), 2);
}

TEST(ParseHelper, PlainConfigurationMeansDamagedInstallationAndTheArchiveWins) {
  ScratchRoot scratch;
  CaughtRunMessages messages;
  ScriptedUiService ui;
  UiServiceGuard guard(ui);
  WriteWholeFile(scratch.Parser() / "config.txt", "pageExts=\".plain\";");
  vParseHelper h;
  LoadParserConfig(h, "");
  ASSERT_EQ(ui.Boxes().size(), 1u);
  EXPECT_EQ(ui.Boxes()[0].Text, "Damaged installation config file");
  EXPECT_EQ(ui.Boxes()[0].Caption, "Stop");
  // The message does not stop the load: the plain text is still used.
  EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".plain"}));

  PackConfig(scratch.Parser() / "config.set", "pageExts=\".packed\";");
  LoadParserConfig(h, "");
  // The plain file still lies beside the archive, so the message comes again, though the values
  // now come from the archive.
  EXPECT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".packed"}));
}

TEST(ParseHelper, NothingToReadKeepsTheListsAndAWrongPasswordLeavesTheUserText) {
  ScratchRoot scratch;
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set", "pageExts=\".html\";");
  vParseHelper h;
  LoadParserConfig(h, "");
  fs::remove(scratch.Parser() / "config.set");
  LoadParserConfig(h, "");
  // With neither file present the load leaves the lists as they were instead of emptying them.
  EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".html"}));
  EXPECT_NE(h.geoData.handle, nullptr);

  PackConfig(scratch.Parser() / "config.set", "pageExts=\".html\";", "0a1b2c3d4e5f6g7h8i9j");
  WriteWholeFile(scratch.Parser() / "config_user.txt", "imageExts=\".pic\";");
  LoadParserConfig(h, "");
  // Here there is a user file to read, so the old lists are emptied; the archive, packed under
  // another password, adds nothing to them.
  EXPECT_TRUE(Texts(h.pageExts).empty());
  EXPECT_EQ(Texts(h.imageExts), (std::vector<std::string>{".pic"}));
}

// A start loads the configuration and the run right after it loads it again:
// files that are still the ones read last time are not read twice. A list
// emptied by hand shows whether a load read the files.
TEST(ParseHelper, OnlyChangedOrFreshFilesAreReadAgain) {
  ScratchRoot scratch;
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set", "pageExts=\".html\";");
  vParseHelper h;
  {
    // Without this, the files written a moment ago would count as too fresh and be read at every
    // load.
    h.configSettleNs = 0;
    LoadParserConfig(h, "");
    EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".html"}));
    h.pageExts.DeleteAll();
    LoadParserConfig(h, "");
    EXPECT_TRUE(Texts(h.pageExts).empty()) << "read again though nothing changed";
    EXPECT_NE(h.geoData.handle, nullptr);

    WriteWholeFile(scratch.Parser() / "config_user.txt", "imageExts=\".pic\";");
    LoadParserConfig(h, "");
    // A new user file makes the load read both files, so the list emptied by hand is filled again
    // from the archive.
    EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".html"}));
    EXPECT_EQ(Texts(h.imageExts), (std::vector<std::string>{".pic"}));

    PackConfig(scratch.Parser() / "config.set", "pageExts=\".htm\"; fileExts=\".zip\";");
    LoadParserConfig(h, "");
    EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".htm"}));
    EXPECT_EQ(Texts(h.fileExts), (std::vector<std::string>{".zip"}));

    fs::remove(scratch.Parser() / "config_user.txt");
    LoadParserConfig(h, "");
    // A file that has gone counts as a change too, and what it had supplied goes with it.
    EXPECT_TRUE(Texts(h.imageExts).empty());
  }
  // Files changed within the usual settle time are always read again.
  h.configSettleNs = RunOptions().parserConfigSettleNs;
  h.pageExts.DeleteAll();
  LoadParserConfig(h, "");
  EXPECT_EQ(Texts(h.pageExts), (std::vector<std::string>{".htm"}));
  EXPECT_TRUE(messages.lines.empty());
}

TEST(ParseHelper, AMissingCountryDatabaseIsSaidAtEveryLoad) {
  ScratchRoot scratch(false);
  CaughtRunMessages messages;
  PackConfig(scratch.Parser() / "config.set", "pageExts=\".html\";");
  vParseHelper h;
  h.configSettleNs = 0;
  LoadParserConfig(h, "");
  LoadParserConfig(h, "");
  // The second load finds the configuration unchanged and need not read it, yet the message comes
  // again: one for each load.
  EXPECT_EQ(messages.lines.size(), 2u);
}

TEST(ParseHelper, AnExplicitPathNamesItsOwnArchiveAndUserFile) {
  ScratchRoot scratch;
  CaughtRunMessages messages;
  const fs::path dir = scratch.root / "elsewhere";
  PackConfig(dir / "rules.set", "fileExts=\".tar\";");
  WriteWholeFile(dir / "rules_user.txt", "videoExts=\".mkv\";");
  vParseHelper h;
  // No rules.txt exists. The path only gives the folder and the stem, from which rules.set and
  // rules_user.txt follow.
  EXPECT_TRUE(LoadParserConfig(h, AnsiString((dir / "rules.txt").string())));
  EXPECT_EQ(Texts(h.fileExts), (std::vector<std::string>{".tar"}));
  EXPECT_EQ(Texts(h.videoExts), (std::vector<std::string>{".mkv"}));
}

TEST(ParseHelper, ShippedConfigurationLoadsWithItsPlaceholderEntries) {
  ShippedHelper s;
  vParseHelper& h = s.helper;
  // These are lower bounds, so the shipped configuration may grow. They also prove that entry 0
  // exists: a lookup outside the list would answer "Unknown" as well.
  EXPECT_GT(h.robotList.count, 40);
  EXPECT_GT(h.osList.count, 10);
  EXPECT_GT(h.browserList.count, 10);
  EXPECT_GE(h.engineList.count, 12);
  EXPECT_EQ(h.GetBotName(0), "Unknown");
  EXPECT_EQ(h.GetOSName(0), "Unknown");
  EXPECT_EQ(h.GetBrowserName(0), "Unknown");
  EXPECT_EQ(h.GetResCodeName(404), "Not Found");
  EXPECT_EQ(h.GetResCodeName(200), "OK");
  EXPECT_EQ(h.GetResCodeName(503), "Service Unavailable");
  EXPECT_NE(h.geoData.handle, nullptr);
  EXPECT_TRUE(s.messages.lines.empty());
}

TEST(ParseHelper, TheBuildPacksTheConfigurationAndCopiesTheDatabases) {
  const fs::path runtime(ORVANTA_RUNTIME_DIR);
  ASSERT_TRUE(fs::exists(runtime / "data" / "parser" / "config.set"));
  // A plain file left here would bring up the damaged installation message at a load.
  EXPECT_FALSE(fs::exists(runtime / "data" / "parser" / "config.txt"));
  ASSERT_TRUE(fs::exists(runtime / "data" / "geoip.dat"));
  vZip zip;
  ASSERT_TRUE(zip.Open(AnsiString((runtime / "data" / "parser" / "config.set").string()), false,
                       GetParserConfigPassword()));
  // The packed text has to equal the source text exactly, which also shows that the program's
  // password opens the archive.
  EXPECT_EQ(zip.ReadText("config.txt").str(), ShippedConfigText());
}

}  // namespace
