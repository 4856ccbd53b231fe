// vTYPES: the one-byte type tags of stored values (package-file catalogues,
// typed parameters, cell objects). A tag is read as a signed byte, so the two
// special tags NODETYPE and DEFAULTTYPE, the bytes 254 and 255, are -2 and -1.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

class zvar;

namespace ZVAR {

enum vTYPES : int8_t {
  INT8 = 0,
  INT16 = 1,
  INT32 = 2,
  INT64 = 3,
  FLOAT = 4,
  DOUBLE = 5,
  LDOUBLE = 6,
  STRING = 7,
  RANGE = 8,
  LIST = 9,
  DATE = 10,
  TIME = 11,
  DFILEBODY = 12,
  DFILEINF = 13,
  ADDRESS = 14,
  RESDESCRIPTION = 15,
  RESJUMP = 16,
  RESSTOP = 17,
  DFILEBODYCOMPRESSED = 18,
  UINT8 = 19,
  UINT16 = 20,
  UINT32 = 21,
  UINT64 = 22,
  RESBACKJUMP = 23,
  INDEXTABLE = 24,
  FIXFLOAT = 25,
  SFIXFLOAT = 26,
  WELL = 27,
  VERSION = 28,
  NODETYPE = -2,
  DEFAULTTYPE = -1,
};

// The tag's name; "НЕИЗВЕСТНЫЙ ТИП (" + the tag as a signed number + ")" for
// a tag without one.
AnsiString GetNameOfType(vTYPES tag);
// The tag of exactly this name (case-sensitive); DEFAULTTYPE for any other text.
vTYPES GetTypeNum(const AnsiString& name);
// Bytes of a value of the tag; 0 for a variable length (texts, file bodies),
// 1 for every tag without a size of its own.
int FixSizeOf(vTYPES tag);
bool IsIntegerType(vTYPES tag);
bool IsTextualType(vTYPES tag);
bool IsResourceType(vTYPES tag);
bool IsVirtualType(vTYPES tag);

}  // namespace ZVAR

// Whether the library was built for debugging: this build says no.
bool IsInDebugMode();

// The first place in text where what's characters occur, ASCII letters
// compared case-blind; null when there is none or text is empty. An empty
// what is found at the first character.
const char* strstrIC(const char* text, const zvar& what);
