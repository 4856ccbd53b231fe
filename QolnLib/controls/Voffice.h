// Voffice: a spreadsheet program driven through late-bound automation: a
// book opened or created by its file, named objects found in the program's
// collections, and a range searched for a text cell by cell, one hit per call.
// Any automation back end serves (platform/office); CreateOleObject
// ("Excel.Application") starts the in-process one.
#pragma once

#include "platform/office/ComObj.h"
#include "platform/rtl/AnsiString.h"

// Receives the class's error messages; the two numbers are always 0.
class vExcelMessageReceiver {
public:
  virtual ~vExcelMessageReceiver() = default;
  virtual void ExcelMessage(const AnsiString& text, int a, int b) = 0;
};

class vExcel {
public:
  // The caller sets the application (and, for FindCell, the worksheet): the
  // class itself only reads them.
  Variant excel;      // the spreadsheet application
  Variant book;       // the current workbook
  Variant sheet;      // the current worksheet
  Variant cell;       // the current cell
  Variant findRange;  // the range FindCell searches
  Variant lastFound;  // FindCell's last hit; clear before a search and after one ends
  Variant reserved;
  vExcelMessageReceiver* receiver = nullptr;

  // Opens the book of that path, or creates it there when the file does not
  // exist; with deleteFirst an existing file is deleted first. False, with a
  // message to the receiver, when the delete or any automation call fails.
  bool OpenBook(const AnsiString& path, bool deleteFirst);
  // The object named name in the collection of one of the current objects:
  // kind "excel" (the application), "book", "sheet" or "cell"; clear for any
  // other kind or when no item has that name.
  Variant FindObjectInCollection(const AnsiString& kind, const AnsiString& collection, const AnsiString& name);
  // The next cell of the worksheet's range that holds the text, in the
  // spreadsheet's search order: true with it made the current cell and its
  // text, column and row given out (each output may be null); false when the
  // range holds no further one, after which the next call searches anew.
  bool FindCell(const AnsiString& text, AnsiString* cellText, int* column, int* row, const AnsiString& rangeText);
};

// "A" for 1 to "ZZ" for 702; "" for any other number.
AnsiString ConverToNamedExcelColumn(int column);
