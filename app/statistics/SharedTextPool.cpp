/*
 * Looks texts up by characters and hash under the lock; a new entry's key views the copy, never
 * the caller's text.
 */
#include "app/statistics/SharedTextPool.h"

std::shared_ptr<const vOptStr> SharedTextPool::Get(const vOptStr& text) {
  std::lock_guard lock(mutex_);
  if (auto found = texts_.find(Key{text.View(), text.hash}); found != texts_.end()) return found->second;
  auto copy = std::make_shared<const vOptStr>(text);
  if (texts_.size() < kMaxTexts) texts_.emplace(Key{copy->View(), copy->hash}, copy);
  return copy;
}
