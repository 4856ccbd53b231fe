// What the grid's tests share: an informed object that records every event
// a sheet or book sends, and a book on a real (in-process) window, so that
// painting brackets get a device context.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "QolnLib/grid/vBookEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

struct RecordedEvent {
  int code;
  void* sender;
  int32_t arg1;
  int32_t arg2;
};

class RecordingInformer : public vVariableValueSourcer {
public:
  std::vector<RecordedEvent> events;  // every code but the window-handle question
  HWND window = 0;                    // the answer to that question
  bool allowPageChange = true;        // the answer to cePageChanging

  bool SendCommandArg(int code, void* sender) override;
  std::vector<int> Codes() const;
  void Clear() { events.clear(); }
};

// The book's driver with a trace of the calls painting makes, each a short
// text: "brush 9", "font 3", "pen 7" (activations, asked for even when the
// preset is active already), "applypen 1" (a frame's own pen), "paper
// 8ad1db", "line x1,y1 x2,y2", "moveto x,y", "lineto x,y", "text l,t,r,b
// @x,y abc" (the rectangle in window pixels), "fill l,t,r,b", "invert
// l,t,r,b". Painting still reaches the window.
class RecordingDriver : public VCLDisplayDriver {
public:
  std::vector<std::string> calls;
  bool recording = true;

  void ActivatePen(int32_t n) override;
  void ActivateBrush(int32_t n) override;
  void ActivateFont(int32_t n) override;
  void ApplyPen(int32_t n) override;
  void ChangeFontPaper(uint32_t colour) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void TextRect(RECT& rect, int32_t x, int32_t y, const zvar& text, bool transparent) override;
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void InvertRect(const vRect<int>& r) override;

  // The calls whose text starts with one of the prefixes, in order.
  std::vector<std::string> Only(std::initializer_list<const char*> prefixes) const;
  void Clear() { calls.clear(); }

private:
  void Note(std::string call);
  bool inLine_ = false;      // Line calls MoveTo and LineTo: one entry for the three
  bool activating_ = false;  // ActivatePen calls ApplyPen: one entry for the two
};

// A book with its informed object on a window of the given size.
class TestBook {
public:
  TestBook(int width = 400, int height = 300);

  // A new sheet of that name made current.
  vCellEngine& AddSheet(const char* name);
  // Font presets in the fixed-metrics test face (8 pixels a character, 16 high).
  void UseFixedFace();
  // Replaces the book's driver by a recording one; before any sheet is made.
  RecordingDriver& UseRecordingDriver();

  TestWindow window;
  RecordingInformer informer;
  vBookEngine book;
};

// The sheet names of a book in order.
std::vector<std::string> SheetNames(vBookEngine& book);

// A sheet's stored text at a display cell ("" for none).
std::string Text(vCellEngine& sheet, int col, int row);
// One display column's texts from row `from` down.
std::vector<std::string> Column(vCellEngine& sheet, int col, int from = 0);
