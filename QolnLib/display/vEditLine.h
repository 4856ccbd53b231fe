// vEditLine: one line of the text edit engine: its text (without the line
// break), where painting last laid it out, and its appearance changes (fonts,
// colours, highlights) by character position.
//
// The packed form is what persists between operations: three 16-bit values
// per change (position, kind widened with its sign, value). The unpacked form,
// one change list per position, exists only while a line is coloured, edited
// or drawn. Neither follows inserted or deleted characters: after an edit the
// stored changes stay where they were until the line is coloured again.
#pragma once

#include <climits>
#include <cstdint>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/VDOChange.h"

// The kinds of appearance change; n is the value without bit 15.
enum VEDITAPPEARANCECHANGE : int8_t {
  vacNothing = 0,
  vacFont = 1,       // the font of colouring holder n
  vacPaper = 2,      // register colour n as the paper
  vacInk = 3,        // register colour n as the ink
  vacBold = 4,       // bold when n is not 0
  vacItalic = 5,     // italic when n is not 0
  vacUnderline = 6,  // underline when n is not 0
  vacHighlight = 7,  // highlight n (the selection is highlight 1)
  vacCloseHighlight = 8,
  vacSize = 9,         // font size n points
  vacForcedSize = 10,  // font size n points, even inside a highlight
  vacForcedBold = 11,  // bold when n is not 0, even inside a highlight
  vacNone = 12,        // the default of a new change
};

// Bit 15 of a change's value marks the end of a range.
constexpr uint16_t kAppearEndMark = 0x8000;
// Changes are kept for positions 0 to this; a mark further right is dropped.
constexpr int32_t kMaxAppearPos = 65535;
// As the end of a highlight: it runs to the end of the line.
constexpr int32_t kToLineEnd = INT_MAX;

class vEditLine : public zvar {
public:
  int32_t leftX = 0;        // where the line was last laid out
  int32_t top = 0;          // y of its top when last laid out
  int32_t height = 0;       // pixel height
  int32_t drawnWidth = 0;   // width when drawn without right limit
  vArray<uint16_t> packedAppear;
  ObjArray<ObjArray<VDOChange>> unpackedAppear;

  vEditLine() = default;
  explicit vEditLine(const zvar& text) : zvar(text) {}
  vEditLine(const vEditLine& src);
  vEditLine& operator=(const vEditLine& src);

  // Marks [from, to) with a change of the given kind: the start marker at
  // from and the end marker (bit 15 set) at to. Without keep, the lists of
  // from and to and those between are emptied first. A highlight's end goes
  // first in its list, so the highlight closes before anything else opens
  // there; to = kToLineEnd gives a highlight no end. Nothing for from = to;
  // marks at negative positions or beyond kMaxAppearPos are not stored.
  void MarkAppearDiap(int32_t from, int32_t to, VEDITAPPEARANCECHANGE kind, uint16_t value, bool keep);
  // Appends the unpacked changes, position by position, to the packed form
  // and drops the unpacked lists.
  void PackAppear();
  // Makes the unpacked lists (one per position, the terminator's included,
  // keeping any there) and appends each packed change to its position's list.
  void UnpackAppear();
  bool HasUnpackedAppear() const { return unpackedAppear.count > 0; }
  // The list of a position, or null when it has none (yet).
  ObjArray<VDOChange>* ChangesAt(int32_t position);

private:
  // The list of a position, made (with those before it) when missing.
  ObjArray<VDOChange>& ListAt(int32_t position);
};

// The engine's lines: the owning list, which can also take a line in at an
// index without walking the whole list.
class vEditLineList : public FOBJLIST<vEditLine> {
public:
  // The line becomes line index (the last one when index is the count or
  // more); the list owns it.
  void InsertAt(int32_t index, vEditLine* line) {
    if (!line) return;
    if (index >= count) {
      Add(line);
      return;
    }
    if (index < 0) index = 0;
    GetItem(index);
    Node* at = cachedNode;
    Node* n = MakeNode(line);
    n->prev = at->prev;
    n->next = at;
    (at->prev ? at->prev->next : first) = n;
    at->prev = n;
    ++count;
    SetCursorAndCache(n, index);
  }
};
