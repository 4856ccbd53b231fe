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

// A stand-in for the library's function `name`: calls it when the library has
// it, else answers `failed` the way the library reports a failure.
#define LAZY_LIBRARY_FORWARD(library, type, name, failed, params, args) \
  type name params {                                                    \
    LAZY_LIBRARY_REAL(library, name);                                   \
    return real ? real args : failed;                                   \
  }
// The same for a function that returns nothing: without the library, nothing.
#define LAZY_LIBRARY_FORWARD_VOID(library, name, params, args) \
  void name params {                                           \
    LAZY_LIBRARY_REAL(library, name);                          \
    if (real) real args;                                       \
  }
