// vCustomCollection: the root of the statistic collections and, used as it
// is, the scalar collection (one row holding a 64-bit total). Every collection
// class answers the same fifteen virtual operations, in this slot order, so
// the counting code and the report read any of them without knowing its class.
// Besides its rows a collection carries its presentation: title, column codes
// and chart settings, which the interval's catalogue sets by kind.
#pragma once

#include <cstdint>

#include "QolnLib/core/vArray.h"
#include "app/statistics/StatisticsEngine.h"
#include "platform/rtl/AnsiString.h"

// A column code of a collection's report table, one signed byte.
using VTABCOLS = int8_t;

enum vTabColumn : VTABCOLS {
  tcNone = 0,              // skipped
  tcKey = 1,               // GetItemText
  tcFirstCount = 2,        // GetItemCount
  tcSecondCount = 3,       // GetItemCount2
  tcOutBytes = 4,          // GetItemOutBytes / byte unit
  tcInBytes = 5,           // GetItemInBytes / byte unit
  tcFirstCountShare = 6,   // percentages of the four figures above
  tcSecondCountShare = 7,
  tcOutBytesShare = 8,
  tcInBytesShare = 9,
  tcInfo = 10,             // GetItemInfo
  tcRowNumber = 11,        // "N"
};

class vCustomCollection {
public:
  vAModule* module = nullptr;
  int32_t kind = 0;              // position in the interval's catalogue, 0..30
  uint8_t sortMode = 0;          // 0 none, 1 by GetItemCount2, 2 by GetItemCount
  AnsiString periodNames[5];     // key-column title of a time table, by period type 0..4
  AnsiString headerLine;         // a ready header line, used instead of the column titles when set
  vArray<VTABCOLS> columns;
  uint64_t total = 0;            // the figure of a scalar collection
  uint8_t summaryChart = 1;      // 1: series charts draw GetSummaryValue; 0: trend lines of top rows
  int32_t summaryDivisor = 1;    // GetSummaryValue and time tables divide by it
  int32_t byteUnit = 1048576;    // popularity tables divide byte columns by it, rounding
  AnsiString byteUnitName;
  int32_t maxTableRows = 50;
  uint8_t topChartBars = 0;      // 1 bars, otherwise pie
  int32_t topChartItems = 6;
  int32_t chartLabelFlags = 0;   // bit 0 percentage, bit 1 count
  uint8_t fullKeyInLegend = 1;   // 0: legends show only the last path part
  AnsiString title;
  AnsiString valueCaption;
  AnsiString secondCountTitle;   // code 3 (stored before the code-2 title)
  AnsiString firstCountTitle;    // code 2
  AnsiString outBytesTitle;
  AnsiString inBytesTitle;
  AnsiString firstCountPercentTitle;
  AnsiString secondCountPercentTitle;
  AnsiString outBytesPercentTitle;
  AnsiString inBytesPercentTitle;
  AnsiString infoTitle;

  explicit vCustomCollection(vAModule* owner);
  vCustomCollection(const vCustomCollection&) = delete;
  vCustomCollection& operator=(const vCustomCollection&) = delete;
  // Virtual so that a collection made by CreateInstance can be deleted
  // through this class with its rows.
  virtual ~vCustomCollection();

  // Slots 0..14. Row positions are not checked against GetCount.
  virtual bool IsAscending();
  virtual long double GetSummaryValue();
  virtual int GetCount();
  virtual AnsiString GetItemText(int position);
  virtual void Sort();
  virtual void Clear();
  // A new empty collection of the same class, module and kind; the caller owns it.
  virtual vCustomCollection* CreateInstance();
  virtual void DeleteItems(int first, int last);
  // other is a collection of the same class; position is one of its rows.
  virtual void AddItemFrom(vCustomCollection* other, int position);
  virtual bool FindItemFrom(vCustomCollection* other, int position, int* outPosition);
  virtual int32_t GetItemCount(int position);
  virtual int32_t GetItemCount2(int position);
  virtual int64_t GetItemOutBytes(int position);
  virtual int64_t GetItemInBytes(int position);
  virtual AnsiString GetItemInfo(int position);
};

// A display text through the active language (the text itself without one).
AnsiString RenderStatText(const char* text);
