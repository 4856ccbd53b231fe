/*
 * Turns structured text into function types and libraries, and back into text. Define looks up a
 * named object among the reader's top-level objects, takes its keys, and then resolves each
 * argument name to a parameter object in the same reader, so definitions and parameters must be
 * parsed together. The text builders compose the same form from the lists, and the packet methods
 * store it in a pocket and parse it again through Define. The library and the time-group generator
 * work on the same top-level objects, the generator feeding new text back into the reader.
 */
#include "QolnLib/data/DFuncType.h"

#include <string>
#include <vector>

#include "QolnLib/core/zvar.h"
#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "QolnLib/services/SStrings.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/TextUtils.h"
#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/Wildcard.h"

namespace {

// Bounds both the count check in Define and the SStrings lists made after it, so the two must stay
// the same number.
constexpr int kMaxArguments = 512;
constexpr const char* kPocketSuffix = ".functype";
constexpr const char* kBodyObject = "DefBody";

// The reader's first top-level object of exactly that name; no list cursor moves.
StructTXTReader* TopObject(StructTXTReader& reader, const AnsiString& name) {
  for (auto* n = reader.children.first; n; n = n->next)
    if (n->item && n->item->name == name) return n->item;
  return nullptr;
}

// The parameters that names lists, read into list; false at the first one
// missing.
bool DefineParameters(StructTXTReader& reader, const SStrings& names, FOBJLIST<DParameter>& list,
                      AnsiString& joined, DFuncValues*& values) {
  // Names are resolved in order, and a missing one stops the loop with the earlier parameters
  // still in the list.
  for (int i = 0; i < names.count; ++i) {
    StructTXTReader* object = TopObject(reader, names[i]);
    if (!object) return false;
    auto parameter = std::make_unique<DParameter>();
    parameter->ReadDefinition(*object);
    // A name listed twice ends up once: the search leaves the list's cursor on the earlier entry,
    // which is deleted before the new one is added at its turn.
    if (list.FindByName(parameter->name)) list.DeleteCurrent();
    list.Add(parameter.release());
    // Rebuilt after each addition rather than once at the end, so that the joined names match the
    // list even when a later name is missing.
    joined = list.Join(",");
    // The values were computed for the former parameters. The function does not own them, so the
    // pointer is dropped and nothing is deleted.
    values = nullptr;
  }
  return true;
}

void AppendError(AnsiString* errorText, const AnsiString& text) {
  if (!errorText) return;
  if (!errorText->IsEmpty()) *errorText += ",";
  *errorText += text;
}

}  // namespace

DFuncValues::~DFuncValues() {
  count = 0;
  capacity = 0;
  buffer.reset();
}

bool DFuncType::Define(StructTXTReader& reader, const AnsiString& functionName) {
  // Emptied before the lookup, so even a failed call leaves no parameters of the former definition
  // behind.
  inputs.DeleteAll();
  outputs.DeleteAll();
  inputNames = outputNames = AnsiString();
  StructTXTReader* object = TopObject(reader, functionName);
  if (!object) return false;
  // Set only once the object is found; a missing object leaves the old name, info and growSpeed in
  // place.
  name = functionName;
  OBJEQU_HOLDER& h = object->holder;
  const AnsiString inputArgs = h.GetValue("inputArgs");
  const AnsiString outputArgs = h.GetValue("outputArgs");
  info = h.GetValue("info");
  growSpeed = StrToLong(h.GetValue("growSpeed"));
  isGeneric = h.GetAsBoolE("isGeneric,false");
  // Argument lists come from files: one too long for the list is refused
  // here instead of escaping as the list's capacity error.
  if (CountBreakPieces(inputArgs, ',', false, true) > kMaxArguments ||
      CountBreakPieces(outputArgs, ',', false, true) > kMaxArguments)
    return false;
  const SStrings inputList(inputArgs, ',', kMaxArguments);
  const SStrings outputList(outputArgs, ',', kMaxArguments);
  // Outputs are read only after every input was found, so a missing input leaves the output list
  // empty.
  return DefineParameters(reader, inputList, inputs, inputNames, values) &&
         DefineParameters(reader, outputList, outputs, outputNames, values);
}

AnsiString DFuncType::GetArgBodyAsText() {
  AnsiString out;
  bool any = false;
  // First and Next move the lists' own cursors, so a caller must not be in the middle of walking
  // either list.
  for (FOBJLIST<DParameter>* list : {&inputs, &outputs}) {
    for (DParameter* p = list->First(); p; p = list->Next()) {
      // The separator goes before every parameter but the first, counted across both lists: input
      // U and output P give "PARAMETER{..}U;PARAMETER{..}P", and empty inputs leave no leading
      // ";".
      if (any) out += ";";
      out += p->GetBodyAsTextStruct(";");
      any = true;
    }
  }
  return out;
}

AnsiString DFuncType::GetFuncBodyAsText() {
  // Argument names are joined afresh from the lists, not taken from inputNames and outputNames, so
  // parameters added directly to a list are written too. Only info is escaped.
  std::string out = "FUNCTION{info='" + EscapeStoredText(info.view()).str() + "';inputArgs='" +
                    inputs.Join(",").str() + "';outputArgs='" + outputs.Join(",").str() + "';growSpeed='" +
                    std::to_string(growSpeed) + "';";
  // Written only when set, so the text of other functions stays as it was.
  if (isGeneric) out += "isGeneric=true;";
  return AnsiString(out + "}" + name.str());
}

AnsiString DFuncType::GetFullBodyAsText() { return GetArgBodyAsText() + ";" + GetFuncBodyAsText(); }

AnsiString DFuncType::GetFullName() const { return name + kPocketSuffix; }

bool DFuncType::SaveToPacket(FPACK& pack) {
  if (!pack.SetPocket(GetFullName().c_str(), -1, true, true)) return false;
  // Written into the pocket that SetPocket has just made current, so no other pocket may be
  // selected between the two calls.
  return pack.UpdateVarByTextValue(kBodyObject, GetFullBodyAsText().c_str(), ZVAR::STRING);
}

bool DFuncType::LoadFromPacket(FPACK& pack, const AnsiString& functionName) {
  // "PBYU.functype" and "PBYU" both lead to the pocket "PBYU.functype". The name changes before
  // the pocket is looked for, so it stays changed when the load fails.
  if (!functionName.IsEmpty()) name = RemoveExtension(functionName);
  if (!pack.SetPocket(GetFullName().c_str(), -1, false, true)) return false;
  // The stored text ends with the function's name, and the reader takes an
  // object only when ";" follows its names: the ";" is supplied here, so the
  // stored form stays as it always was (a second ";" is an empty statement).
  const AnsiString body = pack.GetStringValue(kBodyObject).AsAnsiString() + ";";
  StructTXTReader reader;
  reader.ParseText(body, true, false, true);
  // A copy, because Define takes the name by reference and assigns to the member it would
  // otherwise refer to.
  const AnsiString ownName = name;
  if (!Define(reader, ownName)) return false;
  // DefineParameters drops the values only while adding a parameter; this covers a function
  // without arguments.
  values = nullptr;
  return true;
}

bool DFuncLib::Define(StructTXTReader& reader, const AnsiString& libraryName, AnsiString* errorText) {
  info = AnsiString();
  functions.DeleteAll();
  // Names are gathered first, so that both ways of choosing them share the defining loop below.
  std::vector<AnsiString> items;
  if (libraryName == "*") {
    for (auto* n = reader.children.first; n; n = n->next)
      if (n->item->typeName == "FUNCTION") items.push_back(n->item->name);
    name = "GLOBALFUNCLIB";
  } else {
    StructTXTReader* object = TopObject(reader, libraryName);
    if (!object) return false;
    FOBJLIST<zvar> pieces;
    zvar(object->holder.GetValue("items")).SplitByText(pieces, ",", true, true);
    for (zvar* piece = pieces.First(); piece; piece = pieces.Next()) items.push_back(piece->AsAnsiString());
    info = object->holder.GetValue("info");
    name = libraryName;
  }
  // An item that fails is reported and passed over, and the result is still true; a caller learns
  // of it only through errorText.
  for (const AnsiString& item : items) {
    if (!TopObject(reader, item)) {
      AppendError(errorText, item);
      continue;
    }
    auto function = std::make_unique<DFuncType>();
    if (!function->Define(reader, item)) {
      AppendError(errorText, item + " - не определена (см.параметры)");
      continue;
    }
    // Of two items with the same name the later definition replaces the earlier one.
    if (functions.FindByName(item)) functions.DeleteCurrent();
    functions.Add(function.release());
  }
  return true;
}

AnsiString AutoCreateTimeGroupText(StructTXTReader& reader, const AnsiString& mask) {
  // One pass fills three texts. A parameter P adds a function PBYU to the first, "PBYU
  // Series_PBYU;" to the second and "PBYU," to the third.
  std::string functions, series, items;
  for (auto* n = reader.children.first; n; n = n->next) {
    const StructTXTReader& object = *n->item;
    if (object.typeName != "PARAMETER" || !IsMaskEqual(object.name.c_str(), mask.c_str())) continue;
    const std::string p = object.name.str();
    const std::string function = p + "BYU";
    functions += "FUNCTION{info='" + p + "(t)';inputArgs='U';outputArgs='" + p + "';growSpeed='1024';} " + function +
                 ";\r\n";
    series += function + " Series_" + function + ";";
    items += function + ",";
  }
  return AnsiString(functions + "FUNCLIB{items='" + items + "';} timeFuncLib;" + "VALDORIDATA{items='" + series +
                    "';} valautoTime_Lib;");
}

bool AutoCreateTimeGroupFuncs(StructTXTReader& reader, const AnsiString& mask) {
  // The text is complete before parsing starts, so the walk over the reader's objects never meets
  // the ones being added.
  reader.ParseText(AutoCreateTimeGroupText(reader, mask), true, true, true);
  return true;
}
