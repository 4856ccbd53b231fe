/*
 * Creates the four kinds of transfer item, writes them as text blocks and checks what comes back
 * when the text is parsed and read. Create makes an item through the factory and checks its real
 * type; RoundTrip writes one item and reads the text into a second, new one, so the tests compare
 * two separate objects. Tests on missing keys and boolean words bypass the writer and parse text
 * written by hand. The others cover password scrambling, the description texts and operations that
 * a kind does not have.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/SixBit.h"
#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vMailProp.h"
#include "app/transfer/vRepTargeter.h"
#include "tests/app/transfer/TransferTestSupport.h"

namespace {

// The factory returns the base type, so the cast checks that the name gave the expected kind. An
// owner is only recorded in the item here; the item is not added to its list, and the returned
// pointer frees it. On a wrong kind the test is marked failed and the result is null.
template <class Kind>
std::unique_ptr<Kind> Create(const char* typeName, vCustomPropCollection* owner = nullptr) {
  vOneLogSource* item = CreateSourceProperties(typeName, owner);
  auto* kind = dynamic_cast<Kind*>(item);
  EXPECT_NE(kind, nullptr) << typeName;
  // The cast can fail on a live item, which would then belong to nobody; on a null item the delete
  // does nothing.
  if (!kind) delete item;
  return std::unique_ptr<Kind>(kind);
}

// The block written by one item, parsed, and read into a fresh item of its kind.
template <class Kind>
std::unique_ptr<Kind> RoundTrip(Kind& item) {
  auto reader = ParseObjects(item.GetSettingsText());
  // The ASSERT macros return without a value and so cannot stand in a function that returns one;
  // that is why the missing child is tested by hand below.
  EXPECT_EQ(reader->children.count, 1);
  StructTXTReader* child = reader->children.first ? reader->children.first->item : nullptr;
  if (!child) return nullptr;
  EXPECT_EQ(child->typeName, item.GetTypeName());
  EXPECT_EQ(child->name, item.name);
  // The second item starts with the defaults of its kind, not with the values of the first, so a
  // key lost on the way shows up as a difference. Its name is not set from the block: the name is
  // compared on the parsed child above.
  auto back = Create<Kind>(item.GetTypeName().c_str());
  back->ReadSettings(child);
  return back;
}

std::unique_ptr<StructTXTReader> Block(const std::string& text) { return ParseObjects(AnsiString(text)); }

StructTXTReader* FirstChild(StructTXTReader& reader) {
  return reader.children.first ? reader.children.first->item : nullptr;
}

}  // namespace

TEST(CreateSourceProperties, MakesTheFourKindsByExactNameWithLowerCaseNames) {
  struct Case {
    const char* type;
    const char* name;
  } cases[] = {{"FTP", "ftp"}, {"Disk", "disk"}, {"HTTP", "http"}, {"Mail", "mail"}};
  // Declared before the items, so that the owner they point to outlives them.
  vLogSourcer owner;
  for (const Case& c : cases) {
    std::unique_ptr<vOneLogSource> item(CreateSourceProperties(c.type, &owner));
    ASSERT_NE(item, nullptr) << c.type;
    EXPECT_EQ(item->GetTypeName(), c.type);
    EXPECT_EQ(item->name, c.name);
    EXPECT_EQ(item->owner, &owner);
  }
  // Names differing only in case make nothing, and neither does LS, which is the type tag of a
  // whole source list.
  for (const char* other : {"ftp", "disk", "Ftp", "MAIL", "", "LS"})
    EXPECT_EQ(CreateSourceProperties(other, &owner), nullptr) << other;
}

TEST(CreateSourceProperties, NewItemsHoldTheirDefaults) {
  auto ftp = Create<vFtpProp>("FTP");
  EXPECT_EQ(ftp->port, "21");
  EXPECT_TRUE(ftp->passive);
  EXPECT_TRUE(ftp->remotePath.view().ends_with("access_log.1.gz"));
  EXPECT_FALSE(ftp->server.IsEmpty());
  // The listing file is the process's own, beside the program.
  EXPECT_EQ(ftp->catalogFile.str(),
            ExpandPathMacros("%APP_ROOT%").str() + "/$catalog." + std::to_string(getpid()) + ".txt");
  auto http = Create<vHttpProp>("HTTP");
  EXPECT_TRUE(http->url.view().ends_with("/logs/access_log.1.gz"));
  auto mail = Create<vMailProp>("Mail");
  EXPECT_EQ(mail->subject, "Orvanta Report");
  EXPECT_TRUE(mail->body.view().starts_with("Report file attached (created with Orvanta - "));
  EXPECT_EQ(mail->port, "smtp");
  EXPECT_EQ(mail->from, "Report engine");
  EXPECT_EQ(mail->archiveType, "zip");
  EXPECT_NE(mail->addresses.view().find(' '), std::string_view::npos);
  auto disk = Create<vDiskProp>("Disk");
  EXPECT_TRUE(disk->pathOrMasks.IsEmpty());
  EXPECT_FALSE(disk->includeSubDirs);
}

TEST(ItemBlock, DiskBlockHasItsExactFormAndReadsBack) {
  auto disk = Create<vDiskProp>("Disk");
  disk->name = "logs1";
  disk->pathOrMasks = "%LOG_FOLDER%/access*.log;/var/log/x.log";
  disk->includeSubDirs = true;
  const AnsiString block = disk->GetSettingsText();
  // The path stands twice on its line: encoded as the value, then as plain text in a comment for
  // people to read. The comment runs to the end of the line, so the next key has to start on a new
  // one.
  EXPECT_EQ(block, "Disk {\ndiskFilePathOrMask='" + EncodeMIMEStr(disk->pathOrMasks) + "';//" + disk->pathOrMasks +
                       "\ndiskIncludeSubDirs=true;\n;} logs1;\n");
  auto back = RoundTrip(*disk);
  EXPECT_EQ(back->pathOrMasks, disk->pathOrMasks);
  EXPECT_TRUE(back->includeSubDirs);
}

// Where a kind has a known default, the value set here differs from it (port 2121 against 21,
// passive false against true). Otherwise a key that was never written could pass as restored.
TEST(ItemBlock, EveryKindRestoresEveryStoredField) {
  auto ftp = Create<vFtpProp>("FTP");
  ftp->name = "site";
  ftp->server = "ftp.example.org";
  ftp->remotePath = "/logs/access_log.*";
  ftp->port = "2121";
  ftp->userName = "webmaster";
  // The blank, the semicolon and both quotes all mean something in the block syntax.
  ftp->password = "p4ss word;'\"";
  ftp->localFolder = "%MY_DOCUMENTS%/logs";
  ftp->passive = false;
  auto ftpBack = RoundTrip(*ftp);
  EXPECT_EQ(ftpBack->server, ftp->server);
  EXPECT_EQ(ftpBack->remotePath, ftp->remotePath);
  EXPECT_EQ(ftpBack->port, "2121");
  EXPECT_EQ(ftpBack->userName, "webmaster");
  EXPECT_EQ(ftpBack->password, ftp->password);
  EXPECT_EQ(ftpBack->localFolder, ftp->localFolder);
  EXPECT_FALSE(ftpBack->passive);

  auto http = Create<vHttpProp>("HTTP");
  http->name = "web";
  http->url = "https://example.org/logs/a.gz";
  http->userName = "u";
  http->password = "secret";
  http->localFolder = "/tmp/dl";
  auto httpBack = RoundTrip(*http);
  EXPECT_EQ(httpBack->url, http->url);
  EXPECT_EQ(httpBack->userName, "u");
  EXPECT_EQ(httpBack->password, "secret");
  EXPECT_EQ(httpBack->localFolder, "/tmp/dl");

  auto mail = Create<vMailProp>("Mail");
  mail->name = "boss";
  mail->addresses = "a@example.org b@example.org";
  // A new mail item holds "zip", so reading back an empty text proves that a stored empty value
  // replaces the default.
  mail->archiveType = "";
  mail->subject = "Weekly: report";
  mail->body = "Line one\nLine two; with 'quotes'";
  mail->serverName = "smtp.example.org";
  mail->port = "587";
  mail->userName = "me@example.org";
  mail->password = "mail pass";
  mail->from = "Reports <me@example.org>";
  auto mailBack = RoundTrip(*mail);
  EXPECT_EQ(mailBack->addresses, mail->addresses);
  EXPECT_EQ(mailBack->archiveType, "");
  EXPECT_EQ(mailBack->subject, mail->subject);
  EXPECT_EQ(mailBack->body, mail->body);
  EXPECT_EQ(mailBack->serverName, mail->serverName);
  EXPECT_EQ(mailBack->port, "587");
  EXPECT_EQ(mailBack->userName, mail->userName);
  EXPECT_EQ(mailBack->password, "mail pass");
  EXPECT_EQ(mailBack->from, mail->from);
}

TEST(ItemBlock, PasswordsAreStoredScrambledThenEncoded) {
  auto ftp = Create<vFtpProp>("FTP");
  ftp->password = "topsecret";
  const AnsiString block = ftp->GetSettingsText();
  const AnsiString stored = EncodeMIMEStr(ScramblePassword("topsecret", true));
  // The order is fixed: scramble first, then encode. Pos answers 0 when the text is absent, so
  // "not 0" means found.
  EXPECT_NE(block.Pos("ftpPassword='" + stored + "';"), 0);
  EXPECT_EQ(block.Pos("topsecret"), 0);
  EXPECT_NE(ScramblePassword("topsecret", true), "topsecret");
  EXPECT_EQ(DecodeMIMEStr(stored), ScramblePassword("topsecret", true));
}

TEST(ScramblePassword, BackwardUndoesForwardAndKeepsTheLength) {
  // The texts cover nothing at all, a single byte, syntax characters and bytes outside ASCII. An
  // equal length means that scrambling neither pads nor drops bytes.
  for (const char* text : {"", "a", "topsecret", "with blanks and ;'\"", "\x01\x7f\xc3\xa9\xff long text 1234567890"}) {
    const AnsiString scrambled = ScramblePassword(text, true);
    EXPECT_EQ(scrambled.Length(), AnsiString(text).Length());
    EXPECT_EQ(ScramblePassword(scrambled, false), text);
  }
}

// Raw values that hold quotes or line breaks must not end their statement or
// smuggle in keys of their own.
TEST(ItemBlock, RawValuesWithQuotesAndBreaksStayInTheirKey) {
  auto ftp = Create<vFtpProp>("FTP");
  // Written raw, this value would end at "evil" and the rest would set ftpPassword to x; the empty
  // password checked below shows that it did not. The port does the same with ftpPassive, which
  // must stay true.
  ftp->server = "evil';ftpPassword='x";
  // Holds one real line break, and a backslash followed by x41 that must return as those four
  // characters, not as the letter A.
  ftp->userName = "line\nbreak \\x41 back\\slash";
  ftp->port = "21;ftpPassive=false";
  ftp->passive = true;
  auto back = RoundTrip(*ftp);
  EXPECT_EQ(back->server, ftp->server);
  EXPECT_EQ(back->userName, ftp->userName);
  EXPECT_EQ(back->port, ftp->port);
  EXPECT_TRUE(back->passive);
  EXPECT_EQ(back->password, "");

  auto disk = Create<vDiskProp>("Disk");
  disk->pathOrMasks = "/logs/it's\nhere;/b";
  auto diskBack = RoundTrip(*disk);
  EXPECT_EQ(diskBack->pathOrMasks, disk->pathOrMasks);
}

TEST(ItemBlock, AbsentKeysReadAsEmptyTextsAndBooleanDefaults) {
  // The reader drops a block with an empty body, so the disk block holds one key.
  auto reader = Block("Disk{diskFilePathOrMask='';} d; FTP{ftpRemoteServer='s';} f; Mail{mailAddress='x@y';} m;");
  ASSERT_EQ(reader->children.count, 3);
  auto disk = Create<vDiskProp>("Disk");
  // Set to the opposite of the expected value, so the check passes only if reading resets the
  // field. The same is done with passive below, whose value for a missing key is true rather than
  // false.
  disk->includeSubDirs = true;
  disk->ReadSettings(reader->children.GetItem(0));
  EXPECT_FALSE(disk->includeSubDirs);
  EXPECT_TRUE(disk->pathOrMasks.IsEmpty());

  auto ftp = Create<vFtpProp>("FTP");
  ftp->passive = false;
  ftp->ReadSettings(reader->children.GetItem(1));
  EXPECT_EQ(ftp->server, "s");
  EXPECT_TRUE(ftp->passive);
  EXPECT_EQ(ftp->port, "");  // not "21": a missing key is an empty text
  EXPECT_EQ(ftp->remotePath, "");
  EXPECT_EQ(ftp->localFolder, "");

  auto mail = Create<vMailProp>("Mail");
  mail->ReadSettings(reader->children.GetItem(2));
  EXPECT_EQ(mail->addresses, "x@y");
  EXPECT_EQ(mail->port, "");  // not "smtp"
  EXPECT_EQ(mail->subject, "");
  EXPECT_EQ(mail->archiveType, "");
}

TEST(ItemBlock, BooleansReadOnlyTrueAndTrueCapitalisedAsTrue) {
  struct Case {
    const char* value;
    bool passive;
  } cases[] = {{"true", true}, {"True", true}, {"1", false}, {"false", false}, {"TRUE", false}, {"''", true}};
  for (const Case& c : cases) {
    auto reader = Block(std::string("FTP{ftpPassive=") + c.value + ";} f;");
    ASSERT_EQ(reader->children.count, 1) << c.value;
    auto ftp = Create<vFtpProp>("FTP");
    ftp->ReadSettings(FirstChild(*reader));
    EXPECT_EQ(ftp->passive, c.passive) << c.value;
  }
}

TEST(ItemBlock, DiskPathWithMacroStaysUnexpandedAndItsDetailShowsItExpanded) {
  vLogSourcer sources;
  vRepTargeter targets;
  auto disk = Create<vDiskProp>("Disk", &sources);
  disk->pathOrMasks = "%LOG_FOLDER%/access.log";
  const AnsiString block = disk->GetSettingsText();
  EXPECT_NE(block.Pos(";//%LOG_FOLDER%/access.log\n"), 0);
  auto back = RoundTrip(*disk);
  EXPECT_EQ(back->pathOrMasks, "%LOG_FOLDER%/access.log");
  // The first argument selects between the detail (true) and the heading (false). Only the detail
  // expands the macro; the field and the stored block keep it as typed.
  EXPECT_EQ(disk->GetDescription(true, nullptr, 0), ExpandPathMacros("%LOG_FOLDER%/access.log"));
  EXPECT_EQ(disk->GetDescription(false, nullptr, 0), "Source log file(s):");
  // The disk heading depends on the kind of list that owns the item, so the same item changes its
  // heading with its owner and has none without one.
  disk->owner = &targets;
  EXPECT_EQ(disk->GetDescription(false, nullptr, 0), "Target report folder:");
  disk->owner = nullptr;
  EXPECT_EQ(disk->GetDescription(false, nullptr, 0), "");
  disk->pathOrMasks = "";
  EXPECT_EQ(disk->GetDescription(true, nullptr, 0), "Not specified");
}

TEST(ItemBlock, DescriptionsOfTheNetworkKinds) {
  auto ftp = Create<vFtpProp>("FTP");
  ftp->server = "ftp.example.org";
  ftp->userName = "bob";
  // These items have no owner, yet their headings are not empty: unlike the disk kind, they do not
  // need a list to choose the words. For FTP the second text is the user name, not a fixed
  // heading.
  EXPECT_EQ(ftp->GetDescription(true, nullptr, 100), "ftp.example.org");
  EXPECT_EQ(ftp->GetDescription(false, nullptr, 100), "User Name: bob");
  auto http = Create<vHttpProp>("HTTP");
  EXPECT_EQ(http->GetDescription(true, nullptr, 0), http->url);
  EXPECT_EQ(http->GetDescription(false, nullptr, 0), "Download file:");
  auto mail = Create<vMailProp>("Mail");
  EXPECT_EQ(mail->GetDescription(true, nullptr, 0), mail->addresses);
  EXPECT_EQ(mail->GetDescription(false, nullptr, 0), "Send mail to:");
}

// Operations a kind does not have answer as the base: nothing to do counts as
// success, and only disk items name files.
TEST(ItemBlock, KindsWithoutAnOperationSucceedWithNothingDone) {
  vLogSourcer sources;
  vRepTargeter targets;
  // Each item is asked for what its kind lacks: HTTP does not deliver, mail does not fetch, and a
  // disk source has nothing to fetch.
  auto http = Create<vHttpProp>("HTTP", &targets);
  EXPECT_TRUE(http->DeliverReport());
  auto mail = Create<vMailProp>("Mail", &sources);
  EXPECT_TRUE(mail->FetchLogs());
  auto disk = Create<vDiskProp>("Disk", &sources);
  EXPECT_TRUE(disk->FetchLogs());
  // One list is passed to all three kinds, so a name added by any of them would show in the final
  // count.
  vDualList<zvar> names;
  for (const char* type : {"FTP", "HTTP", "Mail"}) {
    std::unique_ptr<vOneLogSource> item(CreateSourceProperties(type, &sources));
    item->ListFiles(names);
  }
  EXPECT_EQ(names.count, 0);
}
