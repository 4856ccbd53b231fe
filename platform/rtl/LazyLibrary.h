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

// The stand-ins for a library's functions come from one list per library,
//   #define LIST(FORWARD, FORWARD_VOID, BY_HAND) FORWARD(...) FORWARD_VOID(...) BY_HAND(...)
// whose entries are
//   FORWARD(name, type, failed, params, args)  calls the library's `name`, or
//                                              answers `failed` without it
//   FORWARD_VOID(name, params, args)           the same for a function that
//                                              returns nothing
//   BY_HAND(name)                              written out beside the list
// Each stand-in is declared by the library's own header, so a wrong signature
// does not compile (other parameters make the stand-in an overload, whose
// look-up of `real` is then ambiguous; another result type conflicts with the
// header). A misspelt name does compile, as a new function of its own; the
// library's function then stays undefined, so the program fails to link
// where it calls that function. The list names every function the program
// takes from the library, and a test finds each name in the installed one,
// which catches the misspelt name even where nothing calls it.

// Every name of the list, as text: {"name", ...}.
#define LAZY_LIBRARY_NAME_TEXT(name, ...) #name,
#define LAZY_LIBRARY_NAMES(list) \
  { list(LAZY_LIBRARY_NAME_TEXT, LAZY_LIBRARY_NAME_TEXT, LAZY_LIBRARY_NAME_TEXT) }

// The names of the list as an enumeration, which a stand-in written by hand
// names: a function missing from the list does not compile.
#define LAZY_LIBRARY_ENUMERATOR(name, ...) name,
#define LAZY_LIBRARY_LISTED(enumeration, list) \
  enum class enumeration { list(LAZY_LIBRARY_ENUMERATOR, LAZY_LIBRARY_ENUMERATOR, LAZY_LIBRARY_ENUMERATOR) }

// Inside a stand-in for the library's function `name`: `real`, the library's
// own, looked up once.
#define LAZY_LIBRARY_REAL(library, listed, name) \
  static_cast<void>(listed::name);               \
  static const auto real = (library).Find<decltype(&::name)>(#name)

// The stand-ins of FORWARD and FORWARD_VOID entries.
#define LAZY_LIBRARY_FORWARD(library, listed, name, type, failed, params, args) \
  type name params {                                                            \
    LAZY_LIBRARY_REAL(library, listed, name);                                   \
    return real ? real args : failed;                                           \
  }
#define LAZY_LIBRARY_FORWARD_VOID(library, listed, name, params, args) \
  void name params {                                                   \
    LAZY_LIBRARY_REAL(library, listed, name);                          \
    if (real) real args;                                               \
  }
#define LAZY_LIBRARY_BY_HAND(name)

// Tells packaging tools, which read the libraries a program links, that the
// program opens `soname` itself: a note in the freedesktop.org format for
// dlopen metadata (section ".note.dlopen", owner "FDO", type 0x407c0c0a, a
// JSON array). Written in assembly so that no sanitizer pads it.
// clang-format off
#define LAZY_LIBRARY_JSON_PAIR(key, value) "\\\"" key "\\\":\\\"" value "\\\""
#define LAZY_LIBRARY_DLOPEN_NOTE(feature, description, priority, soname)   \
  asm(".pushsection .note.dlopen,\"a\",%note\n"                            \
      ".balign 4\n"                                                        \
      ".long 4, 2f - 1f, 0x407c0c0a\n" /* owner size, text size, type */   \
      ".asciz \"FDO\"\n"                                                   \
      "1: .asciz \"[{"                                                     \
      LAZY_LIBRARY_JSON_PAIR("feature", feature) ","                       \
      LAZY_LIBRARY_JSON_PAIR("description", description) ","               \
      LAZY_LIBRARY_JSON_PAIR("priority", priority) ","                     \
      "\\\"soname\\\":[\\\"" soname "\\\"]}]\"\n"                          \
      "2: .balign 4\n"                                                     \
      ".popsection\n")
// clang-format on
