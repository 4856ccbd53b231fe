// TStrings / TStringList: an ordered list of texts, each with an optional
// object pointer (not owned). Text joins the lines with CR LF; reading a text
// splits it at LF or CR LF. Files are read and written as exact bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/AnsiString.h"

class TObject;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings {
public:
  virtual ~TStrings() = default;

  int Count() const { return int(items_.size()); }
  // Throws "List index out of bounds" outside 0..Count()-1.
  AnsiString& operator[](int index);
  const AnsiString& operator[](int index) const;
  AnsiString Strings(int index) const { return (*this)[index]; }
  void Put(int index, const AnsiString& s);
  TObject* Objects(int index) const;
  void PutObject(int index, TObject* object);

  int Add(const AnsiString& s) { return AddObject(s, nullptr); }
  virtual int AddObject(const AnsiString& s, TObject* object);
  void Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }
  // An index outside 0..Count() throws "List index out of bounds".
  virtual void InsertObject(int index, const AnsiString& s, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  void Assign(const TStrings& other);
  void AddStrings(const TStrings& other);

  // -1 when absent; TStringList compares by its CaseSensitive setting.
  virtual int IndexOf(const AnsiString& s) const;
  int IndexOfObject(const TObject* object) const;

  AnsiString Text() const;
  void SetText(const AnsiString& text);
  // Items separated by ","; an item with a blank, comma or quote (or an empty
  // one) is written in double quotes with inner quotes doubled.
  AnsiString CommaText() const;
  // Items split at "," and at blanks outside double quotes.
  void SetCommaText(const AnsiString& text);

  // "name=value" items.
  AnsiString Names(int index) const;
  AnsiString ValueFromIndex(int index) const;
  int IndexOfName(const AnsiString& name) const;  // names compare case-blind (ASCII)
  AnsiString Values(const AnsiString& name) const;
  // An empty value removes the item.
  void SetValue(const AnsiString& name, const AnsiString& value);

  // False when the file cannot be read or written.
  bool LoadFromFile(const AnsiString& fileName);
  bool SaveToFile(const AnsiString& fileName) const;

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  // Called after every change (not after writes through operator[]), outside BeginUpdate/EndUpdate.
  std::function<void(TStrings&)> OnChange;

protected:
  struct Item {
    AnsiString text;
    TObject* object = nullptr;
    // State a list control keeps with its item (a check list's mark); it
    // travels with the item when items move, and a new item starts at 0.
    uint32_t data = 0;
  };
  // Runs OnChange; a list shown by a control may also repaint here.
  virtual void Changed();
  std::vector<Item> items_;

private:
  int updateCount_ = 0;
};

class TStringList : public TStrings {
public:
  TStringList() = default;
  TStringList(const TStringList& other) : TStrings() { Assign(other); CopySettings(other); }
  TStringList& operator=(const TStringList& other) {
    if (this != &other) { Assign(other); CopySettings(other); }
    return *this;
  }

  int AddObject(const AnsiString& s, TObject* object) override;
  // Inserting into a sorted list throws "Operation not allowed on sorted list".
  void InsertObject(int index, const AnsiString& s, TObject* object) override;
  int IndexOf(const AnsiString& s) const override;

  // Binary search in a sorted list; index is where s is or would go.
  bool Find(const AnsiString& s, int& index) const;
  void Sort();

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  // Only for sorted lists, as in the VCL. dupError throws "String list does not allow duplicates".
  TDuplicates Duplicates = dupIgnore;
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);

private:
  int Compare(const AnsiString& a, const AnsiString& b) const;
  void CopySettings(const TStringList& other) {
    Duplicates = other.Duplicates;
    caseSensitive_ = other.caseSensitive_;
    sorted_ = other.sorted_;
  }
  bool sorted_ = false;
  bool caseSensitive_ = false;
};
