// PathPieces: the texts of the pages in click paths, each kept once and known
// by its number. A path is the pages joined by '*'; a site has far fewer pages
// than paths, so paths are kept as the numbers of their pieces.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/speed/WordsHash.h"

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
    const auto high = uint32_t(hash >> 32);
    for (size_t at = Home(high);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot slot = slots_[at];
      if (slot.number == 0) {
        texts_.push_back(Keep(piece));
        slots_[at] = Slot{uint32_t(texts_.size()), high, uint32_t(hash)};
        return uint32_t(texts_.size() - 1);
      }
      if (slot.high == high && slot.low == uint32_t(hash) && Holds(slot.number - 1, piece)) return slot.number - 1;
    }
  }
  // The number of a piece already kept; false when it is not.
  bool Find(std::string_view piece, uint32_t& number) const {
    if (slots_.empty()) return false;
    const uint64_t hash = WordsHash(piece);
    const auto high = uint32_t(hash >> 32);
    for (size_t at = Home(high);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot slot = slots_[at];
      if (slot.number == 0) return false;
      if (slot.high == high && slot.low == uint32_t(hash) && Holds(slot.number - 1, piece)) {
        number = slot.number - 1;
        return true;
      }
    }
  }
  std::string_view Text(uint32_t number) const { return std::string_view(texts_[number].at, texts_[number].length); }
  void Clear() {
    std::vector<Kept>().swap(texts_);
    std::vector<Slot>().swap(slots_);
    std::vector<std::unique_ptr<char[]>>().swap(chunks_);
    room_ = nullptr;
    roomLeft_ = 0;
    nextChunk_ = kFirstChunk;
    shift_ = 32;
  }

private:
  struct Kept {
    const char* at;
    size_t length;
  };
  // A slot holds a number plus 1 (0: free) and its text's hash, so a probe
  // reads the text only when the whole hash matches.
  struct Slot {
    uint32_t number = 0;
    uint32_t high = 0;
    uint32_t low = 0;
  };
  // The texts lie in chunks that never move, so a text read through Text
  // stays valid while others are added; the chunks grow with the pieces
  // kept, since a collection may keep only a few.
  static constexpr size_t kFirstChunk = 1024, kLargestChunk = 64 * 1024;

  bool Holds(uint32_t number, std::string_view piece) const {
    const Kept& k = texts_[number];
    return std::string_view(k.at, k.length) == piece;
  }
  Kept Keep(std::string_view piece) {
    if (piece.size() > roomLeft_) {
      const size_t size = std::max(nextChunk_, piece.size());
      chunks_.push_back(std::unique_ptr<char[]>(new char[size]));
      room_ = chunks_.back().get();
      roomLeft_ = size;
      nextChunk_ = std::min(nextChunk_ * 2, kLargestChunk);
    }
    char* at = room_;
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    room_ += piece.size();
    roomLeft_ -= piece.size();
    return Kept{at, piece.size()};
  }
  // The high bits of the hash are the well mixed ones.
  size_t Home(uint32_t high) const { return size_t(high >> shift_); }
  void Grow() {
    std::vector<Slot> slots(slots_.empty() ? 64 : slots_.size() * 2);
    shift_ = 32 - std::countr_zero(slots.size());
    for (const Slot& slot : slots_) {
      if (slot.number == 0) continue;
      size_t at = Home(slot.high);
      while (slots[at].number != 0) at = (at + 1) & (slots.size() - 1);
      slots[at] = slot;
    }
    slots_.swap(slots);
  }

  // The texts by number.
  std::vector<Kept> texts_;
  // Open addressing over the numbers; a power of two long, at most three
  // quarters full.
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* room_ = nullptr;
  size_t roomLeft_ = 0;
  size_t nextChunk_ = kFirstChunk;
  int shift_ = 32;
};
