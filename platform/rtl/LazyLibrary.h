// A shared library opened on the first call into it, for libraries that most
// runs never use: linked at start, each costs its pages and those of its own
// dependencies in every run.
#pragma once

#include <mutex>

class LazyLibrary {
public:
  constexpr explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The library's function of that name, F being a pointer to it; null when
  // the library cannot be opened or lacks the name.
  template <class F>
  F Find(const char* name) {
    return reinterpret_cast<F>(FindSymbol(name));
  }

private:
  void* FindSymbol(const char* name);

  const char* soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
};

// Inside a stand-in for the library's function `name`: `real`, the library's
// own, looked up once.
#define LAZY_LIBRARY_REAL(library, name) static const auto real = (library).Find<decltype(&::name)>(#name)
