// The pages of a visit: its click path (the pages joined by '*'), its entry
// page and its exit page, held in one block. A visit's pages come one by one,
// so the entry page is where its path starts and the exit page where it
// ends: each text is kept once, and a visit without pages keeps no block at
// all. Visits are many, and each carried three texts of its own before. The
// block may be room its owner lends from its own allocation, so a new visit
// and its first pages are one allocation; a path outgrowing it moves out.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

class VisitPages {
public:
  VisitPages() = default;
  VisitPages(const VisitPages& other) { Set(other.Entry(), other.Exit(), other.Path()); }
  VisitPages& operator=(const VisitPages& other);
  ~VisitPages();

  std::string_view Path() const { return block_ ? std::string_view(Chars(), block_->pathLength) : std::string_view(); }
  std::string_view Entry() const {
    return block_ ? std::string_view(Chars() + block_->entryAt, block_->entryLength) : std::string_view();
  }
  std::string_view Exit() const {
    return block_ ? std::string_view(Chars() + block_->exitAt, block_->exitLength) : std::string_view();
  }

  // The first page of a visit: path, entry and exit.
  void Start(std::string_view page);
  // A visit without pages so far.
  void Clear();
  // The next page: joined to the path with '*' (none before the first), the
  // exit page, and the entry page while there is none. Nearly every page of
  // a visit's counting fits the room after its path: that case is put in
  // place.
  void Add(std::string_view page) {
    const auto n = uint32_t(page.size());
    Block* b = block_;
    if (!b || b->entryAt + b->entryLength > b->pathLength || b->exitAt + b->exitLength > b->pathLength ||
        b->pathLength + 1 + n > b->capacity || b->pathLength == 0 || b->entryLength == 0)
      return AddSlowly(page);
    char* chars = Chars();
    const uint32_t at = b->pathLength + 1;
    chars[at - 1] = '*';
    std::memcpy(chars + at, page.data(), n);
    b->pathLength = at + n;
    b->exitAt = at;
    b->exitLength = n;
  }
  // Any three texts, the entry not being the path's start or the exit not
  // its end included.
  void Set(std::string_view entry, std::string_view exit, std::string_view path);
  // Gives back the room kept for further pages, unless it is little.
  void ShrinkToFit();

  // Room that holds a visit's first page of `page` characters with what
  // Start keeps for the next ones, for an owner that allocates `before`
  // bytes of its own together with it (sized to fill what the allocator
  // hands out for both).
  static uint32_t RoomFor(uint32_t page, size_t before);
  // Takes `bytes` of the owner's memory as its room, with no pages, instead
  // of a block of its own; any pages held before are given up. The room is
  // 4-byte aligned, at least what RoomFor gives for an empty page, and
  // outlives this. A path that outgrows it moves to a block of its own.
  void Lend(void* room, uint32_t bytes);

private:
  struct Block {
    uint32_t pathLength;
    uint32_t capacity;  // characters the block has room for
    uint32_t entryAt, entryLength;
    uint32_t exitAt, exitLength;
    uint32_t lent;  // the room is the owner's: never freed or reallocated here
  };
  char* Chars() const { return reinterpret_cast<char*>(block_ + 1); }
  // A block of room for `capacity` characters; the texts are the caller's.
  static Block* Allocate(uint32_t capacity);
  // Frees a block of its own; lent room stays the owner's.
  static void Release(Block* block);
  // Add when the block must be made, grown or made again.
  void AddSlowly(std::string_view page);
  Block* block_ = nullptr;
};
