#include "app/statistics/VisitPages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Room for a few more pages once a visit has two: most visits end after a
// handful, and a path that keeps growing grows by half its length at a time.
uint32_t GrownCapacity(uint32_t needed, uint32_t capacity) {
  const uint32_t grown = capacity + capacity / 2;
  return grown > needed ? grown : needed;
}

// A visit's first page comes with room for a second of its length and a
// third of a short one: most visits have two or three pages, and growing a
// block costs a copy each time. The room is rounded up to what the
// allocator hands out anyway (blocks of 16 bytes with an 8-byte header).
uint32_t FirstCapacity(uint32_t page, size_t header) {
  const size_t wanted = header + size_t(page) * 2 + 1 + 24;
  const size_t block = (wanted + 8 + 15) / 16 * 16 - 8;
  return uint32_t(block - header);
}

// Room a visit's block keeps when it is closed rather than give back.
constexpr uint32_t kKeptSpare = 64;

}  // namespace

VisitPages::Block* VisitPages::Allocate(uint32_t capacity) {
  auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + capacity));
  if (!block) throw std::bad_alloc();
  *block = Block{0, capacity, 0, 0, 0, 0, 0};
  return block;
}

void VisitPages::Release(Block* block) {
  if (block && !block->lent) std::free(block);
}

uint32_t VisitPages::RoomFor(uint32_t page, size_t before) {
  return uint32_t(sizeof(Block) + FirstCapacity(page, before + sizeof(Block)));
}

void VisitPages::Lend(void* room, uint32_t bytes) {
  Release(block_);
  block_ = static_cast<Block*>(room);
  *block_ = Block{0, uint32_t(bytes - sizeof(Block)), 0, 0, 0, 0, 1};
}

VisitPages::~VisitPages() { Release(block_); }

VisitPages& VisitPages::operator=(const VisitPages& other) {
  if (this != &other) Set(other.Entry(), other.Exit(), other.Path());
  return *this;
}

void VisitPages::Clear() {
  // Lent room is kept for the visit's next pages, holding none.
  if (block_ && block_->lent) {
    *block_ = Block{0, block_->capacity, 0, 0, 0, 0, 1};
    return;
  }
  std::free(block_);
  block_ = nullptr;
}

void VisitPages::Start(std::string_view page) {
  const auto n = uint32_t(page.size());
  if (!block_ || block_->capacity < n) {
    Block* fresh = Allocate(FirstCapacity(n, sizeof(Block)));
    Release(block_);
    block_ = fresh;
  }
  std::memcpy(Chars(), page.data(), n);
  *block_ = Block{n, block_->capacity, 0, n, 0, n, block_->lent};
}

void VisitPages::AddSlowly(std::string_view page) {
  if (!block_) return Start(page);
  Block& b = *block_;
  // Only while the entry and the exit lie within the path can it grow in place.
  if (b.entryAt + b.entryLength > b.pathLength || b.exitAt + b.exitLength > b.pathLength) {
    const std::string_view entry = b.entryLength > 0 ? Entry() : page;
    std::string path(Path());
    if (!path.empty()) path += '*';
    path.append(page);
    return Set(entry, page, path);
  }
  const auto n = uint32_t(page.size());
  const uint32_t at = b.pathLength + (b.pathLength > 0 ? 1 : 0);
  if (at + n > b.capacity) {
    const uint32_t capacity = GrownCapacity(at + n, b.capacity);
    Block* grown;
    if (b.lent) {
      // Out of the owner's room into a block of its own.
      grown = Allocate(capacity);
      std::memcpy(grown, block_, sizeof(Block) + b.pathLength);
      grown->lent = 0;
    } else {
      grown = static_cast<Block*>(std::realloc(block_, sizeof(Block) + capacity));
      if (!grown) throw std::bad_alloc();
    }
    block_ = grown;
    block_->capacity = capacity;
  }
  char* chars = Chars();
  if (at > 0) chars[at - 1] = '*';
  std::memcpy(chars + at, page.data(), n);
  Block& g = *block_;
  g.pathLength = at + n;
  g.exitAt = at;
  g.exitLength = n;
  if (g.entryLength == 0) {
    g.entryAt = at;
    g.entryLength = n;
  }
}

void VisitPages::Set(std::string_view entry, std::string_view exit, std::string_view path) {
  if (entry.empty() && exit.empty() && path.empty()) return Clear();
  const bool entryInPath = path.substr(0, entry.size()) == entry;
  const bool exitInPath = path.size() >= exit.size() && path.substr(path.size() - exit.size()) == exit;
  const auto capacity =
      uint32_t(path.size() + (entryInPath ? 0 : entry.size()) + (exitInPath ? 0 : exit.size()));
  // The block in hand takes them when it has room and not much more (as
  // ShrinkToFit would leave it): a visit read back one after another, as a
  // walk over stored visits does, mostly needs no block of its own each time.
  // The texts may lie in the block being replaced: then a fresh one.
  const auto within = [this](std::string_view text) {
    const auto at = reinterpret_cast<uintptr_t>(text.data()), start = reinterpret_cast<uintptr_t>(block_);
    return at < start + sizeof(Block) + block_->capacity && at + text.size() > start;
  };
  const bool reuse = block_ && !block_->lent && block_->capacity >= capacity &&
                     block_->capacity - capacity < kKeptSpare && !within(path) && !within(entry) && !within(exit);
  Block* fresh = reuse ? block_ : Allocate(capacity);
  if (reuse) *fresh = Block{0, block_->capacity, 0, 0, 0, 0, 0};
  char* chars = reinterpret_cast<char*>(fresh + 1);
  uint32_t used = uint32_t(path.size());
  std::memcpy(chars, path.data(), path.size());
  fresh->pathLength = used;
  fresh->entryLength = uint32_t(entry.size());
  fresh->exitLength = uint32_t(exit.size());
  if (entryInPath) {
    fresh->entryAt = 0;
  } else {
    fresh->entryAt = used;
    std::memcpy(chars + used, entry.data(), entry.size());
    used += uint32_t(entry.size());
  }
  if (exitInPath) {
    fresh->exitAt = uint32_t(path.size() - exit.size());
  } else {
    fresh->exitAt = used;
    std::memcpy(chars + used, exit.data(), exit.size());
  }
  if (fresh == block_) return;
  Release(block_);
  block_ = fresh;
}

void VisitPages::ShrinkToFit() {
  if (!block_ || block_->lent) return;
  uint32_t used = block_->pathLength;
  for (uint32_t end : {block_->entryAt + block_->entryLength, block_->exitAt + block_->exitLength})
    if (end > used) used = end;
  // A few bytes more are not worth a reallocation: the allocator hands out
  // blocks in steps of 16 bytes and most visits are stored and freed soon.
  if (block_->capacity - used < kKeptSpare) return;
  if (auto* shrunk = static_cast<Block*>(std::realloc(block_, sizeof(Block) + used))) {
    block_ = shrunk;
    block_->capacity = used;
  }
}
