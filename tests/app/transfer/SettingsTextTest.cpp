// The settings text of every transfer kind and of both lists, against the
// bytes the program has always written: projects and list files made by one
// version must read, and compare, the same in the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vLogSourcer.h"
#include "app/transfer/vMailProp.h"
#include "app/transfer/vRepTargeter.h"
#include "tests/app/transfer/TransferTestSupport.h"
#include "tests/support/FileBytes.h"

namespace {

// Quotes, a would-be escape, control bytes, line breaks, ";" and UTF-8: every
// byte class the writer treats apart.
const char kAwkward[] = "it's \"q\" \\x41 tab\there\r\nnext; caf\xc3\xa9 \x01\x7f end";

const std::filesystem::path kExpected = std::filesystem::path(ORVANTA_FIXTURES) / "transfer" / "settings-text.txt";

void AddItem(vCustomPropCollection& list, vOneLogSource* item) {
  item->owner = &list;
  list.items.Add(item);
}

// Each kind twice (as created, and with every field set to something
// awkward), inside the two lists whose own keys are awkward too.
std::string EverySettingsText() {
  vLogSourcer sources;
  sources.logFolder = kAwkward;
  AddItem(sources, CreateSourceProperties("Disk", &sources));
  auto* disk = static_cast<vDiskProp*>(CreateSourceProperties("Disk", &sources));
  disk->name = "disk2";
  disk->pathOrMasks = std::string("%LOG_FOLDER%/a*.log;") + kAwkward;
  disk->includeSubDirs = true;
  AddItem(sources, disk);
  AddItem(sources, CreateSourceProperties("FTP", &sources));
  auto* ftp = static_cast<vFtpProp*>(CreateSourceProperties("FTP", &sources));
  ftp->name = "ftp2";
  ftp->server = kAwkward;
  ftp->remotePath = kAwkward;
  ftp->port = "21;ftpPassive=false";
  ftp->userName = kAwkward;
  ftp->password = kAwkward;
  ftp->localFolder = kAwkward;
  ftp->passive = false;
  AddItem(sources, ftp);
  auto* ftpDigits = static_cast<vFtpProp*>(CreateSourceProperties("FTP", &sources));
  ftpDigits->name = "ftp3";
  ftpDigits->port = "2121";
  ftpDigits->password = "pass";
  AddItem(sources, ftpDigits);
  AddItem(sources, CreateSourceProperties("HTTP", &sources));
  auto* http = static_cast<vHttpProp*>(CreateSourceProperties("HTTP", &sources));
  http->name = "http2";
  http->url = kAwkward;
  http->userName = kAwkward;
  http->password = kAwkward;
  http->localFolder = kAwkward;
  AddItem(sources, http);

  vRepTargeter targets;
  targets.reportPath = kAwkward;
  targets.templateName = kAwkward;
  AddItem(targets, CreateSourceProperties("Mail", &targets));
  auto* mail = static_cast<vMailProp*>(CreateSourceProperties("Mail", &targets));
  mail->name = "mail2";
  mail->addresses = kAwkward;
  mail->archiveType = kAwkward;
  mail->subject = kAwkward;
  mail->body = kAwkward;
  mail->serverName = kAwkward;
  mail->port = kAwkward;
  mail->userName = kAwkward;
  mail->password = kAwkward;
  mail->from = kAwkward;
  AddItem(targets, mail);
  // Unlike an FTP port, a mail port of digits stays quoted as it always was.
  auto* mailDigits = static_cast<vMailProp*>(CreateSourceProperties("Mail", &targets));
  mailDigits->name = "mail3";
  mailDigits->port = "25";
  AddItem(targets, mailDigits);
  AddItem(targets, CreateSourceProperties("Disk", &targets));

  vRepTargeter plain;
  return sources.GetAsText().str() + targets.GetAsText().str() + plain.GetAsText().str();
}

}  // namespace

TEST(SettingsText, EveryKindWritesTheBytesItAlwaysHas) {
  const std::string written = EverySettingsText();
  EXPECT_EQ(written, testsupport::ReadAll(kExpected));
}

// What was read from the text writes the same text again: both directions
// know the same keys in the same forms.
TEST(SettingsText, ReadingTheTextBackWritesItAgain) {
  const AnsiString text(testsupport::ReadAll(kExpected));
  auto reader = ParseObjects(text);
  vLogSourcer sources;
  vRepTargeter targets;
  vRepTargeter plain;
  ASSERT_EQ(reader->children.count, 3);
  sources.LoadItems(reader->children.GetItem(0));
  targets.LoadItems(reader->children.GetItem(1));
  plain.LoadItems(reader->children.GetItem(2));
  EXPECT_EQ(sources.items.count, 7);
  EXPECT_EQ(targets.items.count, 4);
  EXPECT_EQ(sources.GetAsText().str() + targets.GetAsText().str() + plain.GetAsText().str(), text.str());
}
