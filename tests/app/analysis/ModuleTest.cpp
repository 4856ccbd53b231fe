// How the analysis module is put together and taken apart.
#include <gtest/gtest.h>

#include "app/analysis/RunOptions.h"
#include "app/analysis/vAModule.h"
#include "app/analysis/vApAnalyzer.h"
#include "app/analysis/vGzReader.h"
#include "app/analysis/vTextReader.h"
#include "app/analysis/vWAnalyzer.h"
#include "app/statistics/AddressText.h"
#include "app/statistics/vVisitCollection.h"
#include "app/transfer/vTransferShared.h"
#include "tests/app/analysis/LogTestSupport.h"

namespace {

TEST(Module, OwnsItsReadersFormatsAndNamedParts) {
  vAModule module;
  // The position in this list counts: the reader test further down names the reader it expects by
  // it, 0 for gzip and 1 for text.
  ASSERT_EQ(module.readers.count, 2);
  EXPECT_NE(dynamic_cast<vGzReader*>(module.readers.itemPtrs.data[0]), nullptr);
  EXPECT_NE(dynamic_cast<vTextReader*>(module.readers.itemPtrs.data[1]), nullptr);
  ASSERT_EQ(module.lineFormats.count, 2);
  EXPECT_NE(dynamic_cast<vApAnalyzer*>(module.lineFormats.itemPtrs.data[0]), nullptr);
  EXPECT_NE(dynamic_cast<vWAnalyzer*>(module.lineFormats.itemPtrs.data[1]), nullptr);
  // Each format points back at the module, its stop flag and its address keys. These are addresses
  // inside the module, so they hold only while it lives and stays where it is.
  for (int i = 0; i < module.lineFormats.count; ++i) {
    const vFieldProvider* f = module.lineFormats.itemPtrs.data[i];
    EXPECT_EQ(f->owner, &module);
    EXPECT_EQ(f->stopFlag, &module.stopRequested);
    EXPECT_EQ(f->addressKeys, &module.addressKeys);
  }
  EXPECT_STREQ(module.logSourcer.name.c_str(), "logSrc");
  EXPECT_STREQ(module.repTargeter.name.c_str(), "repTrg");
  EXPECT_STREQ(module.filter.name.c_str(), "filter");
  EXPECT_EQ(module.filter.module, &module);
  EXPECT_EQ(module.info.module, &module);
  EXPECT_TRUE(module.projectFileName.IsEmpty());
  EXPECT_EQ(module.filteredOutput, nullptr);
  EXPECT_EQ(module.stopRequested.load(), 0);
  EXPECT_EQ(module.parseHelper.GetMaxSessionTime(&module), module.siteSettings.maxSessionTime);
}

// The options a module is built with reach what it owns: its formats read
// by them, its parse helper settles its configuration by them, its whole
// range stores visits by them. Without options the machine chooses.
TEST(Module, ItsRunOptionsReachItsFormatsHelperAndVisits) {
  RunOptions options;
  options.parseThreads = 3;
  options.firstStoredVisits = 64;
  options.parserConfigSettleNs = 0;
  vAModule module(options);
  // Addresses are compared, not values: the formats look at the module's own options, so there is
  // no copy that could fall behind.
  for (int i = 0; i < module.lineFormats.count; ++i)
    EXPECT_EQ(&module.lineFormats.itemPtrs.data[i]->Options(), &module.runOptions);
  EXPECT_EQ(module.runOptions.parseThreads, 3);
  EXPECT_EQ(module.parseHelper.configSettleNs, 0);
  EXPECT_EQ(module.info.wholeRange.visitors->firstStoredVisits, 64);
  // Built by hand and absent from lineFormats, this format still finds the options through the
  // module pointer it is given.
  const vApAnalyzer formatOfModule(&module);
  EXPECT_EQ(&formatOfModule.Options(), &module.runOptions);

  const vAModule plain;
  EXPECT_EQ(plain.runOptions.parseThreads, RunOptions::kMachine);
  EXPECT_EQ(plain.parseHelper.configSettleNs, RunOptions().parserConfigSettleNs);
  EXPECT_EQ(plain.info.wholeRange.visitors->firstStoredVisits, vVisitCollection::kFirstStoredVisits);
  // With no module to ask, a format falls back on MachineRunOptions(), which has to hand out the
  // same object at each call for the addresses to agree.
  const vApAnalyzer alone;
  EXPECT_EQ(&alone.Options(), &MachineRunOptions());
}

TEST(Module, ParseHelperIsGlobalWhileTheFirstModuleLives) {
  // A helper still registered from elsewhere in the process would keep the first module here from
  // becoming the global one.
  ASSERT_EQ(GetGlobalParseHelper(), nullptr);
  {
    auto first = std::make_unique<vAModule>();
    EXPECT_EQ(GetGlobalParseHelper(), &first->parseHelper);
    {
      vAModule second;
      EXPECT_EQ(GetGlobalParseHelper(), &first->parseHelper);
    }
    // The second module is gone by now, and its going must not clear a pointer that belongs to the
    // first.
    EXPECT_EQ(GetGlobalParseHelper(), &first->parseHelper);
  }
  EXPECT_EQ(GetGlobalParseHelper(), nullptr);
}

TEST(Module, ChoosesReaderByNameAndFormatByContent) {
  vAModule module;
  logtest::ScratchDir dir;
  const std::string apache =
      "1.2.3.4 - - [01/Jan/2009:10:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 10 \"-\" \"Mozilla/5.0\"\n";
  const std::string w3c =
      "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes\n2009-01-01 10:00:00 1.2.3.4 GET /a.html 200 10\n";
  struct Case {
    std::string path;
    int reader;  // position in the module's list, -1 none
    int format;
  };
  const Case cases[] = {
      {dir.Write("a.log", apache), 1, 0},
      {dir.WriteGz("a.log.gz", apache), 0, 0},
      {dir.Write("w.log", w3c), 1, 1},
      {dir.Write("words.txt", "nothing here looks like a log line at all\n"), -1, -1},
  };
  for (const Case& c : cases) {
    vCommonTxtSource* reader = module.ChooseReader(c.path.c_str());
    EXPECT_EQ(reader, c.reader < 0 ? nullptr : module.readers.itemPtrs.data[c.reader]) << c.path;
    if (!reader) continue;
    // The format is judged by content read through the reader, so the file has to be open first.
    // a.log.gz goes through reader 0 and still gets format 0, like a.log, because the reader hands
    // on decompressed text.
    ASSERT_TRUE(reader->Open(c.path.c_str()));
    EXPECT_EQ(module.ChooseLineFormat(reader), module.lineFormats.itemPtrs.data[c.format]) << c.path;
    reader->Open(nullptr);
  }
}

}  // namespace

TEST(ModuleStop, TheTransfersSeeTheModulesStopByte) {
  vAModule module;
  EXPECT_FALSE(TransferStopRequested());
  // Only the module's own byte is written, yet the answer of a function that takes no module turns
  // with it: it reads the live byte, not a copy.
  module.stopRequested = 1;
  EXPECT_TRUE(TransferStopRequested());
  module.stopRequested = 0;
}
