// vChanFilt: the language tables. Every text the user sees is written in
// English in the code and passed through vChanFilt::Render with that text as
// its key; forms are translated by component name and published string
// property from the blocks of the active language's file.
//
// The language folder holds one UTF-8 file per language ("<name>.txt"),
// "active.txt" with the name of the active language, and per language a file
// of the texts met without translation ("<name>_untranslated.txt").
//
// A language file holds component blocks and one string section:
//
//   <frmMain>
//    Caption=<ru>Главное окно</ru><de>Hauptfenster</de>
//    <btnOk>
//     Caption=<ru>Готово</ru>
//    </btnOk>
//   </frmMain>
//   <stringSection>
//   Open file%=<ru>Открыть файл</ru><de>Datei öffnen</de>
//   </stringSection>
//
// A language's tag is its name's first two characters, lower-cased, between
// angle brackets. "~" in a property value is a line break; "\n" and "\r" in
// any line (outside quotes) are LF and CR.
//
// Names that build paths (the active language, a template's language) must be
// plain file names: no separators, no "..". A name read from "active.txt" must
// also be one of the languages found in the folder, or the base language.
#pragma once

#include <cstdint>
#include <string_view>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/vFileRec.h"
#include "platform/rtl/AnsiString.h"

class TComponent;

class vChanFilt : public vNamedObject {
public:
  AnsiString BaseRendName;          // "English"
  AnsiString RendFolder;            // the language folder, no trailing delimiter
  zvar ActiveRendName;
  zvar RendOpenTag;                 // "<xx>"
  zvar RendCloseTag;                // "</xx>"
  zvar StoreIndent;                 // indentation of the block StoreItemsValues writes
  bool CollectUnrendered = true;
  FOBJLIST<zvar> Unrendered;        // untranslated texts, each once, in the order met
  FOBJLIST<zvar> Keys;              // English texts of the string section, hash-tagged
  FOBJLIST<zvar> Translations;      // parallel to Keys; empty items untagged
  vArray<zvar*> KeyIndex;           // items of Keys in list order; owns nothing
  vArray<zvar*> TranslationIndex;   // items of Translations in list order; owns nothing
  FOBJLIST<zvar> AvailRends;        // names of the languages found
  FOBJLIST<zvar> RendLines;         // lines of the loaded file, escapes resolved

  vChanFilt() = default;
  vChanFilt(const vChanFilt&) = delete;
  vChanFilt& operator=(const vChanFilt&) = delete;
  // Writes the untranslated texts of the active language.
  ~vChanFilt() override;

  // The program's own language folder: "Languages" beside the program.
  static AnsiString DefaultRendFolder();

  // Lists the languages of RendFolder into AvailRends and reads "active.txt";
  // with no acceptable active name, English becomes active.
  void ScanAvailRends();
  // Makes the name the active language and appends the lines of its file (or,
  // when that is missing or empty, of "russian.txt", then "english.txt") to
  // RendLines. The untranslated texts of the previous language are written first.
  void LoadRend(const AnsiString& name);
  // Builds Keys, Translations and both indexes from the first closed string
  // section in RendLines; without one nothing changes.
  void PrepareStringSection();

  // The translation of an English text (reverse: the English text of a
  // translation). With the base language active every text comes back as it is.
  AnsiString Render(const char* text, bool reverse = false);
  AnsiString Render(const AnsiString& text, bool reverse = false);
  zvar Render(const zvar& text, bool reverse = false);
  // The form members: they walk components and their published properties, so
  // they are built with the VCL, in QolnLib/vclservices (vChanFiltForms.cpp);
  // the tables themselves need none of it.
  //
  // Translates the component and the components it owns from RendLines;
  // returns the index of its block's closing line, 0 when it has no block.
  int Render(TComponent* component);

  // Applies the component's block found between lines start and end, then the
  // blocks of the components it owns, nested inside it.
  int LoadItemsValues(TComponent* component, FOBJLIST<zvar>& lines, int start, int end);
  // Appends the block of the component's string properties (with recurse, the
  // blocks of the components it owns inside it) to out; true when anything was
  // written. A form inside another component's block is left out.
  bool StoreItemsValues(TComponent* component, zvar& out, bool recurse);
  // Writes the component's block as a template into the named language's file
  // (after the file's old content with append).
  void StoreRender(TComponent* component, const AnsiString& name, bool append);

  void StoreActiveRendName();
  void AddUnrendered(const AnsiString& text);
  // Replaces the active language's untranslated file with the texts collected
  // since it was loaded, and empties the collection.
  void CloseUnrendered();
  bool IsEmpty() const { return RendLines.count == 0; }

  // A name that may be joined to the language folder: not empty, no "/" or
  // "\", no "..".
  static bool IsSafeRendName(std::string_view name);

private:
  // Index of the entry whose key (reverse: translation) equals text; -1 for none.
  int FindEntry(std::string_view text, bool reverse) const;
  bool IsBaseActive() const;
  void BuildTags(std::string_view name);
  // RendFolder joined with name and suffix; false when there is no folder or
  // the name is not safe.
  bool RendFilePath(std::string_view name, const char* suffix, AnsiString& path) const;
};

// The one language-table object, set at start-up before the languages are
// scanned and cleared once it is deleted.
extern vChanFilt* globalChanFilt;

// Lists one folder (not its subfolders) into list: its folders first, in the
// order found, then the files matching one of the comma-separated masks ("*"
// and "?"; an empty mask matches only an empty name). Without append the list
// is emptied first; with skipPrefixed names beginning with "#" or "@" are left out.
void FillArrayByDirContent(const AnsiString& folder, const AnsiString& masks, FOBJLIST<vFileRec>& list, bool append,
                           bool skipPrefixed);
