// A text with the two hashes that finding it in a string collection needs,
// made once when the same text is counted into several collections.
#pragma once

#include <cstdint>
#include <string_view>

struct vStrKey {
  std::string_view text;
  int32_t hash = 0;   // StatTextHash
  uint32_t code = 0;  // vStrCollection::TextCode
};
