// The keys a URI is counted by: the URI, its file type and its folder, the
// same whether worked out afresh or remembered from a URI met before.
#include <gtest/gtest.h>

#include <string>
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
  // Each URI three times, the others between, so the later rounds find it
  // remembered (or, for a URI sharing its slot, not).
  for (int round = 0; round < 3; ++round) {
    for (const UriCase& c : cases) {
      SCOPED_TRACE(c.uri + " round " + std::to_string(round));
      const std::string uri = c.uri;  // a fresh copy: the keys must point into it
      HitKeys keys;
      MakeUriKeys(uri, keys);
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
