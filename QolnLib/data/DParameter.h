// DParameter: the description of one typed value (its name, value type, byte
// size and descriptive texts), which reads and writes values of its type in
// raw memory and is stored as a "PARAMETER" object of the structured text:
//
//   PARAMETER{type=INT32;size=4;unit='m';canbeInterpolated=false;}pressure
//
// Function types keep their arguments as parameters, and the grid's parameter
// arrays describe their elements with one.
#pragma once

#include <cstdint>

#include "QolnLib/core/vObject.h"
#include "QolnLib/services/vTypes.h"
#include "platform/rtl/AnsiString.h"

class StructTXTReader;

class DParameter : public FOBJECT {
public:
  ZVAR::vTYPES type = ZVAR::DEFAULTTYPE;
  // Carried along by owners that copy a parameter; nothing here reads them.
  int32_t extra1 = 0;
  int32_t extra2 = 0;
  AnsiString unit;
  AnsiString visUnit;
  AnsiString visMask;
  // Bytes of one value; owners step through arrays of values by it.
  int32_t size = 0;
  AnsiString info;
  bool canbeInterpolated = true;
  AnsiString visual;
  AnsiString attrib;
  AnsiString valid;

  DParameter() = default;
  DParameter(const DParameter&) = default;
  DParameter& operator=(const DParameter&) = default;
  ~DParameter() override = default;

  // The value at raw, laid out by type (little-endian, no alignment needed):
  // integers exactly (UINT64 unsigned), FLOAT, DOUBLE, LDOUBLE, FIXFLOAT and
  // SFIXFLOAT as 16.16 fixed point. 0, reading nothing, for any other type.
  long double GetAsFloat(const void* raw) const;
  // Writes x at raw in the same layout, so GetAsFloat reads back what was
  // written: integers take x cut toward zero and keep their low bytes, the
  // fixed-point types x times 65536. Any other type writes nothing.
  void SetAsFloat(void* raw, long double x) const;

  // The statements of the text form, each followed by sep: type and size,
  // the non-empty texts between apostrophes, and "canbeInterpolated=false"
  // when interpolation is off. The texts are escaped so that they read back
  // as they were whatever they hold.
  AnsiString GetBodyDef(const AnsiString& sep) const;
  // "PARAMETER{" + GetBodyDef(sep) + "}" + the name.
  AnsiString GetBodyAsTextStruct(const AnsiString& sep) const;
  // Fills the parameter from one parsed object: its name, and the keys of the
  // text form with their defaults (type DEFAULTTYPE, size 0, empty texts,
  // interpolation allowed). The object's type name plays no part.
  void ReadDefinition(StructTXTReader& object);
};
