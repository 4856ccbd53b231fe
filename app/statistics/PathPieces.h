// PathPieces: the texts of the pages in click paths, each kept once and known
// by its number. A path is the pages joined by '*'; a site has far fewer pages
// than paths, so paths are kept as the numbers of their pieces.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/statistics/WordsHash.h"

class PathPieces {
public:
  // Calls piece(text) for each piece of path between its '*'s, empty pieces
  // included (an empty path is one empty piece); stops at the first false.
  template <class OnPiece>
  static bool ForEach(std::string_view path, OnPiece piece) {
    for (size_t start = 0;;) {
      const size_t end = std::min(path.find('*', start), path.size());
      if (!piece(path.substr(start, end - start))) return false;
      if (end == path.size()) return true;
      start = end + 1;
    }
  }

  // How many pieces ForEach gives for a path that is not empty: one more
  // than its '*'s, found by the library's search rather than byte by byte.
  static size_t CountOf(std::string_view path) {
    size_t pieces = 1;
    for (size_t at = path.find('*'); at != std::string_view::npos; at = path.find('*', at + 1)) ++pieces;
    return pieces;
  }

  // The number of the piece, kept when it is new.
  uint32_t Number(std::string_view piece) {
    if ((texts_.size() + 1) * 4 > slots_.size() * 3) Grow();
    const uint64_t hash = WordsHash(piece);
    for (size_t at = Home(hash);; at = (at + 1) & (slots_.size() - 1)) {
      const uint32_t slot = slots_[at];
      if (slot == 0) {
        texts_.emplace_back(piece);
        hashes_.push_back(hash);
        slots_[at] = uint32_t(texts_.size());
        return uint32_t(texts_.size() - 1);
      }
      if (hashes_[slot - 1] == hash && texts_[slot - 1] == piece) return slot - 1;
    }
  }
  // The number of a piece already kept; false when it is not.
  bool Find(std::string_view piece, uint32_t& number) const {
    if (slots_.empty()) return false;
    const uint64_t hash = WordsHash(piece);
    for (size_t at = Home(hash);; at = (at + 1) & (slots_.size() - 1)) {
      const uint32_t slot = slots_[at];
      if (slot == 0) return false;
      if (hashes_[slot - 1] == hash && texts_[slot - 1] == piece) {
        number = slot - 1;
        return true;
      }
    }
  }
  std::string_view Text(uint32_t number) const { return texts_[number]; }
  void Clear() {
    std::deque<std::string>().swap(texts_);
    std::vector<uint64_t>().swap(hashes_);
    std::vector<uint32_t>().swap(slots_);
    shift_ = 64;
  }

private:
  // The high bits of the hash are the well mixed ones.
  size_t Home(uint64_t hash) const { return size_t(hash >> shift_); }
  void Grow() {
    std::vector<uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
    shift_ = 64 - std::countr_zero(slots.size());
    for (uint32_t number = 0; number < texts_.size(); ++number) {
      size_t at = Home(hashes_[number]);
      while (slots[at] != 0) at = (at + 1) & (slots.size() - 1);
      slots[at] = number + 1;
    }
    slots_.swap(slots);
  }

  // The texts by number; a deque leaves each where it is, so a text read
  // through Text stays valid while others are added.
  std::deque<std::string> texts_;
  // Each text's hash, checked before its bytes.
  std::vector<uint64_t> hashes_;
  // Open addressing over the numbers, each plus 1; 0 is free. A power of two
  // long, at most three quarters full.
  std::vector<uint32_t> slots_;
  int shift_ = 64;
};
