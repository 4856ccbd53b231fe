// An in-process spreadsheet program reached through late binding (ComObj.h),
// with the objects and members a program driving a spreadsheet uses:
//
//   Application  "Workbooks", "ActiveWorkbook", "ActiveSheet", "Name", "Quit"
//   Workbooks    "Count", "Item"(index or name), "Open"(path), "Add"()
//   Workbook     "Name", "FullName", "Worksheets" / "Sheets", "ActiveSheet",
//                "SaveAs"(path), "Save"(), "Close"()
//   Worksheets   "Count", "Item"(index or name), "Add"()
//   Worksheet    "Name", "Range"(address), "Cells"(row, column)
//   Range        "Row", "Column", "Count", "Item"(index), "Address", "Text",
//                "Value" (read and set), "Cells"(row, column), "Find"(what[, after])
//
// Books are .xlsx files (XlsxFile.h). Indexes start at 1. "Find" searches the
// range by rows, left to right, for a cell whose shown text holds the text
// (letters case-blind), beginning after the cell "after" (by default the
// range's top-left cell, which is then looked at last) and wrapping around
// to the range's start; it gives the cell found or Nothing (an empty object
// reference). Members that fail raise EOleException with the reason.
#pragma once

#include <string>

#include "platform/office/ComObj.h"

// A new application object, with no book open.
DispatchPtr NewSpreadsheetApplication();

// How a cell shows a number in the general format: up to 15 significant
// digits, an exponent ("1E+20") for very large and very small values.
std::string GeneralNumberText(double v);
