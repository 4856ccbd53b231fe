/*
 * Maps the one-byte type tags to names and sizes, sorts them into classes, and searches text
 * without regard to ASCII case. The name and size look-ups share one constant table whose row
 * number is the tag value; the two negative tags fall outside it and are answered separately.
 * Nothing here changes state, so the functions can be called in any order.
 */
#include "QolnLib/services/vTypes.h"

#include <array>
#include <string>
#include <string_view>

#include "QolnLib/core/zvar.h"

namespace ZVAR {

namespace {

struct TypeInfo {
  std::string_view name;
  int8_t size;
};

// Indexed by tag 0..VERSION.
constexpr std::array<TypeInfo, VERSION + 1> kTypes = {{
    {"INT8", 1},       {"INT16", 2},    {"INT32", 4},   {"INT64", 8},         {"FLOAT", 4},
    {"DOUBLE", 8},     {"LDOUBLE", 10}, {"STRING", 0},  {"RANGE", 1},         {"LIST", 1},
    {"DATE", 1},       {"TIME", 1},     {"DFILEBODY", 0}, {"DFILEINF", 1},    {"ADDRESS", 1},
    {"RESDESCRIPTION", 1}, {"RESJUMP", 1}, {"RESSTOP", 1}, {"DFILEBODYCOMPRESSED", 0}, {"UINT8", 1},
    {"UINT16", 2},     {"UINT32", 4},   {"UINT64", 8},  {"RESBACKJUMP", 1},   {"INDEXTABLE", 1},
    {"FIXFLOAT", 4},   {"SFIXFLOAT", 4}, {"WELL", 4},   {"VERSION", 2},
}};

// Tags are signed, so the lower bound keeps -2 and -1 from turning into huge indexes in the size_t
// casts.
bool InTable(vTYPES tag) { return tag >= 0 && tag <= VERSION; }

}  // namespace

AnsiString GetNameOfType(vTYPES tag) {
  if (InTable(tag)) return AnsiString(kTypes[size_t(tag)].name);
  if (tag == NODETYPE) return AnsiString("NODETYPE");
  if (tag == DEFAULTTYPE) return AnsiString("DEFAULTTYPE");
  return AnsiString("НЕИЗВЕСТНЫЙ ТИП (" + std::to_string(int(tag)) + ")");
}

vTYPES GetTypeNum(const AnsiString& name) {
  const std::string_view n = name.view();
  for (size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i].name == n) return vTYPES(i);
  if (n == "NODETYPE") return NODETYPE;
  // The text "DEFAULTTYPE" ends here too, so the result alone does not tell it from an unknown
  // name.
  return DEFAULTTYPE;
}

int FixSizeOf(vTYPES tag) { return InTable(tag) ? kTypes[size_t(tag)].size : 1; }

bool IsIntegerType(vTYPES tag) { return (tag >= INT8 && tag <= INT64) || (tag >= UINT8 && tag <= UINT64); }

bool IsTextualType(vTYPES tag) { return tag == STRING; }

bool IsResourceType(vTYPES tag) { return (tag >= ADDRESS && tag <= RESSTOP) || tag == RESBACKJUMP || tag == INDEXTABLE; }

// Of the resource tags, RESDESCRIPTION and INDEXTABLE are left out.
bool IsVirtualType(vTYPES tag) { return tag == ADDRESS || tag == RESJUMP || tag == RESSTOP || tag == RESBACKJUMP; }

}  // namespace ZVAR

bool IsInDebugMode() { return false; }

const char* strstrIC(const char* text, const zvar& what) {
  if (!text || !*text) return nullptr;
  // Letters fold by ASCII only, whatever the process locale.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  // count includes the terminator: "ab" has count 3 and gives n = 2, while 0 or 1 gives an empty
  // pattern.
  const int n = what.count > 1 ? what.count - 1 : 0;
  for (const char* p = text; *p; ++p) {
    int i = 0;
    while (i < n && p[i] && lower(p[i]) == lower(what.data[i])) ++i;
    if (i == n) return p;
  }
  return nullptr;
}
