// Function types of the data library: a function's name with its input and
// output parameters, defined from the structured text, written back to it and
// kept in package files, one pocket "<name>.functype" per function type. A
// function library gathers the function types one library object lists.
//
//   PARAMETER{type=DOUBLE;size=8;}U;  PARAMETER{type=INT32;size=4;}P;
//   FUNCTION{info='P(t)';inputArgs='U';outputArgs='P';growSpeed='1024';} PBYU;
//   FUNCLIB{items='PBYU';} timeFuncLib;
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/data/DParameter.h"
#include "QolnLib/services/Dfile.h"
#include "platform/rtl/AnsiString.h"

class FPACK;
class StructTXTReader;

// A buffer of computed function values; code outside the library fills it.
class DFuncValues : public FOBJECT {
public:
  uint32_t spareWord = 0;
  std::unique_ptr<TMEM> buffer;  // may be absent
  int32_t count = 0;
  int32_t capacity = 0;

  ~DFuncValues() override;
};

class DFuncType : public FOBJECT {
public:
  // Not owned; emptied whenever the parameters change.
  DFuncValues* values = nullptr;
  int32_t growSpeed = 1000;
  AnsiString info;
  bool isGeneric = false;
  FOBJLIST<DParameter> inputs;
  FOBJLIST<DParameter> outputs;
  AnsiString inputNames;   // the inputs' names joined by ","
  AnsiString outputNames;  // the outputs' names joined by ","

  ~DFuncType() override = default;

  // Empties both parameter lists, then defines the function from the
  // reader's top-level object of that name and the parameter objects its
  // "inputArgs" and "outputArgs" name. False when the function or one of its
  // parameters is missing (the parameters read so far stay), or it names
  // more than 512 arguments.
  bool Define(StructTXTReader& reader, const AnsiString& functionName);
  // Every input's and then every output's PARAMETER text, joined by ";".
  AnsiString GetArgBodyAsText();
  // FUNCTION{info='..';inputArgs='..';outputArgs='..';growSpeed='..';}name,
  // with "isGeneric=true;" before the "}" of a generic function.
  AnsiString GetFuncBodyAsText();
  // GetArgBodyAsText + ";" + GetFuncBodyAsText: no ";" after the name.
  AnsiString GetFullBodyAsText();
  // The name followed by ".functype": the function's pocket.
  AnsiString GetFullName() const;
  // Stores the full text as the STRING "DefBody" in the function's pocket,
  // made when missing; the pocket stays selected. False when the pocket
  // cannot be had or the text not stored.
  bool SaveToPacket(FPACK& pack);
  // Reads the function back from its pocket. A name given (with or without
  // ".functype") becomes the function's name first; an empty one keeps it.
  // False when there is no such pocket or the text does not define it.
  bool LoadFromPacket(FPACK& pack, const AnsiString& functionName);
};

class DFuncLib {
public:
  AnsiString name;
  FOBJLIST<DFuncType> functions;
  AnsiString info;

  // Rebuilds the library from the reader: for "*" from every "FUNCTION"
  // object (named "GLOBALFUNCLIB"), otherwise from the items of the library
  // object of that name (false, leaving it empty, when there is none). Items
  // that cannot be defined are left out and, with errorText, appended to it
  // after a ",": a missing object by its name, a failed definition with
  // " - не определена (см.параметры)".
  bool Define(StructTXTReader& reader, const AnsiString& libraryName, AnsiString* errorText = nullptr);
};

// The definitions of a group of time functions: for every top-level
// "PARAMETER" object whose name P fits mask (IsMaskEqual; an empty mask fits
// all) a function PBYU from U to P, then the library "timeFuncLib" and the
// data object "valautoTime_Lib" that list them.
AnsiString AutoCreateTimeGroupText(StructTXTReader& reader, const AnsiString& mask);
// Parses AutoCreateTimeGroupText into the reader, which keeps its objects.
bool AutoCreateTimeGroupFuncs(StructTXTReader& reader, const AnsiString& mask);
