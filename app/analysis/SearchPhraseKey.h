// A search engine referrer's phrase with its look-up hashes, found once for
// every interval that counts one record; the key's text is `phrase`, kept
// apart from the hashes so the record's keys can be copied.
#pragma once

#include <cstdint>
#include <string>

struct SearchPhraseKey {
  bool made = false;
  std::string phrase;  // empty when the referrer carries none
  int32_t hash = 0;
  uint32_t code = 0;
  // Made ahead of counting, the referrer left as it was: where the phrase is
  // folded in the referrer's own bytes, their offset (-1: nothing to fold),
  // written over with `phrase` when counting first comes to it.
  int32_t foldAt = -1;
};
