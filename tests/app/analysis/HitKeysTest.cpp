// The keys a URI is counted by: the URI, its file type and its folder, the
// same whether worked out afresh or remembered from a URI met before.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/analysis/HitKeys.h"
#include "app/statistics/vStrCollection.h"

namespace {

struct UriCase {
  std::string uri;
  bool extCounts;
  std::string ext;     // the file type, when counted
  std::string folder;  // empty: no folder
};

void ExpectKey(const vStrKey& key, std::string_view text, std::string_view uri, const char* what) {
  const vStrKey plain = vStrCollection::MakeKey(text);
  EXPECT_EQ(key.text, text) << what;
  EXPECT_EQ(key.hash, plain.hash) << what;
  EXPECT_EQ(key.code, plain.code) << what;
  // The texts lie in the URI, so the record's copy serves every collection.
  if (!key.text.empty()) {
    EXPECT_GE(key.text.data(), uri.data()) << what;
    EXPECT_LE(key.text.data() + key.text.size(), uri.data() + uri.size()) << what;
  }
}

}  // namespace

TEST(HitKeys, UriKeysAreTheSameFreshAndRemembered) {
  const std::string longName(70, 'n');
  const std::vector<UriCase> cases = {
      {"/", true, "", ""},
      {"/index.html", true, ".html", ""},
      {"/blog/2024/03/post-37.html", true, ".html", "/blog/2024/03"},
      {"/blog/2024/05/post-37.html", true, ".html", "/blog/2024/05"},
      {"/img/logo.png", true, ".png", "/img"},
      {"/docs/readme", true, "", "/docs"},
      {"/a.b/c", true, "", "/a.b"},
      {"/dots.in/name.tar.gz", true, ".gz", "/dots.in"},
      {"relative.txt", true, ".txt", ""},
      {"/x." + std::string(30, 'e'), true, "." + std::string(30, 'e'), ""},  // 31 characters, the dot counted
      {"/x." + std::string(31, 'e'), false, "", ""},
      {"/long/" + longName + ".php", true, ".php", "/long"},  // beyond what is remembered
      {"", true, "", ""},
  };
  // How the URI's place among the remembered ones is chosen: by its own
  // words, by its field hash, or by a hash of another text (a field hash
  // left from an earlier line), which must cost a miss, never a wrong key.
  enum Placing { kOwnWords, kFieldHash, kOtherHash };
  // Each URI three times, the others between, so the later rounds find it
  // remembered (or, for a URI sharing its slot, not).
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const UriCase& c = cases[i];
      for (Placing placing : {kOwnWords, kFieldHash, kOtherHash}) {
        SCOPED_TRACE(c.uri + " round " + std::to_string(round) + " placing " + std::to_string(placing));
        const std::string uri = c.uri;  // a fresh copy: the keys must point into it
        const std::string& other = cases[(i + 1 + size_t(round)) % cases.size()].uri;
        HitKeys keys;
        if (placing == kOwnWords)
          MakeUriKeys(uri, keys);
        else
          MakeUriKeys(uri, uint16_t(vStrCollection::MakeKey(placing == kFieldHash ? uri : other).hash), keys);
        ExpectKey(keys.uri, uri, uri, "uri");
        EXPECT_EQ(keys.extCounts, c.extCounts);
        if (c.extCounts) {
          ExpectKey(keys.ext, c.ext, uri, "ext");
        } else {
          EXPECT_TRUE(keys.ext.text.empty());
          EXPECT_EQ(keys.ext.hash, 0);
          EXPECT_EQ(keys.ext.code, 0u);
        }
        ExpectKey(keys.folder, c.folder, uri, "folder");
      }
    }
  }
}

// A record's keys serve line after line: reset, they hold nothing of the
// line before, as fresh ones would.
TEST(HitKeys, ResetKeysAreAsFreshOnes) {
  const std::string uri = "/shop/cart.php", referrer = "example.org/page";
  HitKeys used;
  MakeUriKeys(uri, used);
  used.referrerMade = true;
  used.referrer = vStrCollection::MakeKey(referrer);
  used.referringSite = vStrCollection::MakeKey("example.org");
  used.referrerKind = 2;
  used.referrerEngine = 3;
  used.referrerPathAt = 4;
  used.phrase = SearchPhraseKey{true, "blue widgets", 5, 6};
  used.agent = std::make_shared<const vOptStr>();
  used.sameAgent = used.agent.get();
  used.agentTexts = reinterpret_cast<SharedTextPool*>(&used);
  used.visitTimeoutModule = reinterpret_cast<const vAModule*>(&used);
  used.visitTimeout = 0.5;
  used.Reset();
  const HitKeys fresh;
  for (auto [key, freshKey] : {std::pair{&used.uri, &fresh.uri}, {&used.ext, &fresh.ext}, {&used.folder, &fresh.folder},
                               {&used.referrer, &fresh.referrer}, {&used.referringSite, &fresh.referringSite}}) {
    EXPECT_EQ(key->text, freshKey->text);
    EXPECT_EQ(key->hash, freshKey->hash);
    EXPECT_EQ(key->code, freshKey->code);
  }
  EXPECT_EQ(used.extCounts, fresh.extCounts);
  EXPECT_EQ(used.referrerMade, fresh.referrerMade);
  EXPECT_EQ(used.referrerKind, fresh.referrerKind);
  EXPECT_EQ(used.referrerEngine, fresh.referrerEngine);
  EXPECT_EQ(used.referrerPathAt, fresh.referrerPathAt);
  EXPECT_EQ(used.phrase.made, fresh.phrase.made);
  EXPECT_EQ(used.phrase.phrase, fresh.phrase.phrase);
  EXPECT_EQ(used.phrase.hash, fresh.phrase.hash);
  EXPECT_EQ(used.phrase.code, fresh.phrase.code);
  EXPECT_EQ(used.agentTexts, nullptr);
  EXPECT_EQ(used.agent, nullptr);
  EXPECT_EQ(used.sameAgent, nullptr);
  EXPECT_EQ(used.visitTimeoutModule, nullptr);  // the time-out is asked again
}

// The rows a numbered text was counted in last: the same number finds them
// again, another number in its slot starts empty, and a collection whose rows
// changed since (or another collection) is looked up afresh, so the count
// always goes to the row a look-up by text would give.
TEST(HitKeys, RowsAnchoredByTextNumberGoWhereTheLookUpWould) {
  auto anchors = std::make_unique<RowAnchors>();
  EXPECT_EQ(anchors->UriRows(0), nullptr);
  EXPECT_EQ(anchors->ReferrerRows(0), nullptr);

  using Change = void (*)(vStrCollection&);
  const std::vector<std::pair<const char*, Change>> changes{
      {"none", [](vStrCollection&) {}},
      {"sort", [](vStrCollection& c) { c.Sort(); }},
      {"delete", [](vStrCollection& c) { c.DeleteItems(0, 0); }},
      {"clear", [](vStrCollection& c) { c.Clear(); }},
  };
  const std::vector<std::string> texts{"/a.html", "/b.html", "/img"};
  for (int extraRows : {0, 40}) {
    for (const auto& [name, change] : changes) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(extraRows));
      vStrCollection pages(nullptr), other(nullptr);
      for (int i = 0; i < extraRows; ++i) pages.CountItem("/other/" + std::to_string(i));
      for (int round = 0; round < 3; ++round) {
        if (round == 2) change(pages);
        for (size_t t = 0; t < texts.size(); ++t) {
          const vStrCollection::Key key = vStrCollection::MakeKey(texts[t]);
          RowAnchor* rows = anchors->UriRows(1000 + t);
          ASSERT_NE(rows, nullptr);
          vOneStrCollectionItem* found = pages.FindItem(key);
          const int32_t before = found ? found->count : 0;
          vOneStrCollectionItem* row = pages.CountTwin(key, rows[RowAnchors::kKindRow]);
          ASSERT_NE(row, nullptr);
          EXPECT_EQ(row, pages.FindItem(key));
          EXPECT_EQ(row->count, before + 1);
          // The same anchor in another collection finds that one's row.
          vOneStrCollectionItem* elsewhere = other.CountTwin(key, rows[RowAnchors::kKindRow]);
          EXPECT_EQ(elsewhere, other.FindItem(key));
          EXPECT_EQ(elsewhere->text.view(), texts[t]);
        }
      }
      // Another number in the slot of one kept: its anchors start empty.
      RowAnchor* kept = anchors->UriRows(1000);
      EXPECT_NE(kept[RowAnchors::kKindRow].twinStamp, 0u);
      RowAnchor* fresh = anchors->UriRows(1000 + RowAnchors::kSlots);
      EXPECT_EQ(fresh, kept);
      for (int r = 0; r < RowAnchors::kUriRows; ++r) {
        EXPECT_EQ(fresh[r].twin, nullptr);
        EXPECT_EQ(fresh[r].twinStamp, 0u);
      }
    }
  }
}
