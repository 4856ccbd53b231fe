// PathPieces: the texts of the pages in click paths, each kept once and known
// by its number. A path is the pages joined by '*'; a site has far fewer pages
// than paths, so paths are kept as the numbers of their pieces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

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
    auto found = numbers_.find(piece);
    if (found == numbers_.end()) {
      // Keyed by the kept copy, which a deque leaves where it is.
      texts_.emplace_back(piece);
      found = numbers_.emplace(texts_.back(), uint32_t(texts_.size() - 1)).first;
    }
    return found->second;
  }
  // The number of a piece already kept; false when it is not.
  bool Find(std::string_view piece, uint32_t& number) const {
    const auto found = numbers_.find(piece);
    if (found == numbers_.end()) return false;
    number = found->second;
    return true;
  }
  std::string_view Text(uint32_t number) const { return texts_[number]; }
  void Clear() {
    std::unordered_map<std::string_view, uint32_t, PieceHash>().swap(numbers_);
    std::deque<std::string>().swap(texts_);
  }

private:
  // Pages are hashed for every visit stored: eight bytes at a time, without
  // the library's general byte loop.
  struct PieceHash {
    size_t operator()(std::string_view text) const noexcept {
      constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
      const char* p = text.data();
      size_t n = text.size();
      uint64_t h = kMul ^ n;
      auto mix = [&](uint64_t w) {
        h = (h ^ w) * kMul;
        h ^= h >> 32;
      };
      for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
      }
      if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        mix(uint64_t(a) << 32 | b);
      } else if (n > 0) {
        mix(uint64_t(uint8_t(p[0])) | uint64_t(uint8_t(p[n / 2])) << 8 | uint64_t(uint8_t(p[n - 1])) << 16);
      }
      return size_t(h);
    }
  };
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, uint32_t, PieceHash> numbers_;
};
