// The reader of the structured configuration text in which settings, projects,
// filter sets, lists and the parser's configuration are stored:
//
//   objectName=project1;            // statements: key, "=", value, ";"
//   FILTER { zoneText='GMT'; } filter, f;   // objects: type { body } names;
//
// ParseText turns a text into a tree of readers, one per object, each with
// its statements in an OBJEQU_HOLDER. Apostrophes and double quotes protect
// ";", "{", "}", "=", blanks and comment starts inside values.
//
// A malformed text is read as far as it makes sense, and the first fault is
// kept with its place (LastError, ErrorText) so that callers can tell the user
// which file and line to mend.
#pragma once

#include <cstdint>
#include <string_view>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/Dfile.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "platform/rtl/AnsiString.h"

// Results of StructTXTReader::ParseText.
enum StructTXTResult : int {
  kStructTXTOk = 0,
  // No ";" follows an object's closing "}": nothing of the text (or of the
  // body that held that object) is taken in. The only result that says so.
  kStructTXTNoSemicolonAfterObject = 1,
  // The text ends inside a quoted section: everything after the opening quote
  // went into one value.
  kStructTXTUnclosedQuote = 2,
  // A statement before an object lacks its ";": it became part of the
  // object's type name.
  kStructTXTNoSemicolonBeforeObject = 3,
  // A "{" without its "}", or a "}" without its "{".
  kStructTXTUnbalancedBrace = 4,
  // An object with an empty type name, body or name list was left out.
  kStructTXTObjectDropped = 5,
  // Objects nested deeper than kStructTXTMaxDepth: the deepest stay empty.
  kStructTXTTooDeep = 6,
  // The names after an object's "}" hold "{", "}" or "=": most likely its
  // ";" is missing and the next statement or object ran into its names. The
  // object is taken in under those names.
  kStructTXTMarkupInNames = 7,
};

constexpr int kStructTXTMaxDepth = 256;

// The first fault of a parse. offset is the byte in the text given to
// ParseText, line and column (1-based, in bytes) are where it stands.
struct StructTXTError {
  int32_t code = kStructTXTOk;
  int32_t offset = -1;
  int32_t line = 0;
  int32_t column = 0;
  AnsiString message;
};

class StructTXTReader : public FOBJECT {
public:
  // The reader whose body held this object; null for the top-level reader.
  StructTXTReader* parent = nullptr;
  // The object's type name; for the top-level reader the value of "objectType".
  AnsiString typeName;
  OBJEQU_HOLDER holder;
  // Nested objects in text order.
  FOBJLIST<StructTXTReader> children;
  // All of the object's names in text order; `name` is the first.
  FOBJLIST<zvar> names;
  // ParseText's work area, empty outside it.
  TMEM buffer;

  StructTXTReader() = default;
  StructTXTReader(const StructTXTReader&) = delete;
  StructTXTReader& operator=(const StructTXTReader&) = delete;

  // Empties holder, children and names; name, type name and parent stay.
  void Clear() override;
  ~StructTXTReader() override = default;

  // Reads text into this reader. prepare blanks comments and line breaks
  // first (and removes blanks outside quotes with removeSpaces); append keeps
  // what is already there. The top-level reader takes its name and type from
  // "objectName" and "objectType" while its name is empty. A UTF-8
  // byte-order mark at the start of text is passed over. Returns a
  // StructTXTResult: 0, or the code of the first fault found (LastError).
  int ParseText(const AnsiString& text, bool prepare, bool append, bool removeSpaces);

  // The first direct child one of whose names equals name (case-sensitive).
  StructTXTReader* FindObjectStruct(const AnsiString& name);

  // The first fault of the last ParseText; code 0 when there was none.
  const StructTXTError& LastError() const { return lastError; }
  // "line L, column C: what" for the last fault, empty when there was none.
  AnsiString ErrorText() const;

private:
  struct ParseState;

  StructTXTError lastError;

  // Reads one body (already prepared) that stands at base in the whole
  // prepared text. False when nothing of it was taken in.
  bool ParseBody(std::string_view text, size_t base, int depth, ParseState& state);
  // Reads one piece between cuts: statements, or one object.
  void TakePiece(std::string_view text, size_t base, size_t begin, size_t end, const size_t* braces, size_t braceCount,
                 int depth, ParseState& state);
};

// The statement scan: from *pos to the first ";" or "{" outside quotes (fresh
// quote flag). *pos gets the stop position; 1 for ";", 2 for "{", 0 when the
// text ended (*pos is then its length). An empty text gives 0 without moving.
int IsItVarDef(const char* text, int* pos);
// The same scan.
int IsItObjDef(const char* text, int* pos);
