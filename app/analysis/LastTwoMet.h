// LastTwoMet: what the last two keys met stood for. Most lines have the key
// of the line before (their day, their date's text), and lines written late
// go back a day and forth again: what a key stands for is worked out only
// for a key that is neither of the two. Made to be kept thread_local: its
// making is constant, so a thread asks for no guard each time.
#pragma once

#include <utility>

template <class Key, class Value>
class LastTwoMet {
public:
  // `none` is a key no caller asks for.
  constexpr explicit LastTwoMet(Key none) : keys_{none, none} {}

  // What `key` stands for; make() works it out when it is neither of the two.
  template <class Make>
  [[gnu::always_inline]] const Value& Of(const Key& key, Make make) {
    if (!(key == keys_[0])) [[unlikely]] {
      std::swap(keys_[0], keys_[1]);
      std::swap(values_[0], values_[1]);
      if (!(key == keys_[0])) {
        values_[0] = make();
        keys_[0] = key;
      }
    }
    return values_[0];
  }

private:
  Key keys_[2];
  Value values_[2]{};
};
