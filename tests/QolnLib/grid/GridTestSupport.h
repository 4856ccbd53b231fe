// What the grid's tests share: an informed object that records every event
// a sheet or book sends, and a book on a real (in-process) window, so that
// painting brackets get a device context.
#pragma once

#include <gtest/gtest.h>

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

// A book with its informed object on a window of the given size.
class TestBook {
public:
  TestBook(int width = 400, int height = 300);

  // A new sheet of that name made current.
  vCellEngine& AddSheet(const char* name);
  // Font presets in the fixed-metrics test face (8 pixels a character, 16 high).
  void UseFixedFace();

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
