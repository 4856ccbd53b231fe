// TMaskEdit: a single-line edit whose text follows an edit mask, as the VCL's
// Mask unit has it. A mask is up to three fields separated by ";":
//   1. the positions: "0" digit, "9" optional digit, "#" optional digit or
//      sign, "L"/"l" letter, "A"/"a" letter or digit, "C"/"c" any character
//      (upper case: required), "_" a blank, "\" takes the next character as
//      it is, any other character stands for itself; the directives "!"
//      (optional positions count from the right: a short text is aligned
//      right), ">" (upper case from here), "<" (lower case), "<>" (as typed)
//      take no position;
//   2. "0" when Text leaves the literal characters out, else they are in it;
//   3. the character shown in an empty position ("_" unless given).
// The field (EditText) holds one character per position. Typing overwrites
// the position at the caret and steps over literals; a character the
// position does not take is refused with a beep. Text is EditText with empty
// positions as blanks (without literals when the mask says so, and then
// without the blanks at the end, or with "!" at the start). Setting Text
// places its characters into the positions. Every change runs OnChange.
// Masked positions take ASCII characters; without a mask the edit is a TEdit.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/StdCtrls.h"

// One position of a parsed mask.
struct TMaskPosition {
  char kind = 0;       // the mask character, 0 for a literal
  char literal = 0;    // the character a literal shows
  char charCase = 0;   // '>' upper, '<' lower, 0 as typed
};

// A parsed edit mask.
class TEditMask {
public:
  TEditMask() = default;
  explicit TEditMask(const AnsiString& mask);

  bool Empty() const { return positions_.empty(); }
  int Length() const { return int(positions_.size()); }
  const TMaskPosition& At(int index) const { return positions_[size_t(index)]; }
  bool IsLiteral(int index) const { return positions_[size_t(index)].kind == 0; }
  bool AlignsRight() const { return alignRight_; }
  bool SavesLiterals() const { return saveLiterals_; }
  char Blank() const { return blank_; }

  // The character as the position stores it (case applied), or 0 when the
  // position does not take it.
  char Accept(int index, char c) const;
  // The field for a Text value, and the Text of a field.
  std::string FieldFromText(const std::string& text) const;
  std::string TextFromField(const std::string& field) const;

private:
  std::vector<TMaskPosition> positions_;
  bool alignRight_ = false;
  bool saveLiterals_ = true;
  char blank_ = '_';
};

// The text a mask gives a value, as a masked edit would show it.
AnsiString FormatMaskText(const AnsiString& editMask, const AnsiString& value);

class TCustomMaskEdit : public TCustomEdit {
  VCL_DECLARE_CLASS(TCustomMaskEdit, TCustomEdit)

public:
  explicit TCustomMaskEdit(TComponent* owner);

  const AnsiString& EditMask() const { return editMask_; }
  // The current Text is placed into the new mask's positions.
  void SetEditMask(const AnsiString& mask);
  bool IsMasked() const { return !mask_.Empty(); }
  // The field as it shows, blanks included.
  const AnsiString& EditText() const { return FieldText(); }
  void SetEditText(const AnsiString& v);

  AnsiString Text() const override;
  void SetText(const AnsiString& v) override;

protected:
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;

private:
  // The field with the given characters, the caret at a position.
  void StoreField(const std::string& field, int caret, bool typed = false);
  // The first position from index on (or before it, going back) that takes input; -1 when none.
  int NextInput(int index) const;
  int PreviousInput(int index) const;
  // Empties the selected input positions; false when there is no selection.
  bool ClearSelection(std::string& field) const;
  void TypeChar(char c);
  void DeleteAtCaret(bool back);
  void PasteMasked();

  AnsiString editMask_;
  TEditMask mask_;
};

class TMaskEdit : public TCustomMaskEdit {
  VCL_DECLARE_CLASS(TMaskEdit, TCustomMaskEdit)

public:
  explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};
