/*
 * Keeps the classes registered on each palette page in one shared map, which lookups copy from and
 * never grow.
 */
#include "platform/vcl/Palette.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

std::map<std::string, std::vector<TClass>>& Pages() {
  // Built on first use, so registrations made during static initialisation find it ready.
  static std::map<std::string, std::vector<TClass>> pages;
  return pages;
}

}  // namespace

void RegisterComponents(const AnsiString& page, std::initializer_list<TClass> classes) {
  auto& list = Pages()[page.c_str()];
  for (TClass cls : classes)
    if (cls && std::find(list.begin(), list.end(), cls) == list.end()) list.push_back(cls);
}

std::vector<TClass> PaletteComponents(const AnsiString& page) {
  auto it = Pages().find(page.c_str());
  return it == Pages().end() ? std::vector<TClass>() : it->second;
}
