// PathPieces: the texts of the pages in click paths, each kept once and known
// by its number. A path is the pages joined by '*'; a site has far fewer pages
// than paths, so paths are kept as the numbers of their pieces.
#pragma once

#include <algorithm>
#include <cstdint>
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
    std::unordered_map<std::string_view, uint32_t>().swap(numbers_);
    std::deque<std::string>().swap(texts_);
  }

private:
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, uint32_t> numbers_;
};
