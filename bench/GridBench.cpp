// The grid on a large sheet: 50 columns by 2,000 rows with a fixed header row
// and column, shown in a 1280 x 1024 view. A full repaint draws every visible
// cell as a window repaint does; a cursor move is one input event's
// difference pass (remember, move, compare, draw the changed cells).
#include <benchmark/benchmark.h>

#include <string>

#include "QolnLib/grid/vBookEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"
#include "platform/win32/Paint.h"
#include "platform/win32/Window.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kCols = 50;
constexpr int kRows = 2000;

// Answers the engines' window-handle question.
class WindowInformer : public vVariableValueSourcer {
public:
  HWND window = 0;
  bool SendCommandArg(int code, void*) override {
    if (code == ceGetWindowHandle) IntArg1 = int32_t(window);
    return true;
  }
};

struct Grid {
  Grid() {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "OrvGridBench";
      return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    window = CreateWindowExA(0, "OrvGridBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0, 0, nullptr);
    informer.window = window;
    book.InformedObject = &informer;
    book.SizeChanged(kWidth, kHeight);
    sheet = book.CreateSheet("bench", true, false, false, false);
    sheet->SetGridSize(kCols, kRows);
    sheet->FixedCols = 1;
    sheet->FixedRows = 1;
    sheet->SetDefaultCellW(64, 0, kCols);
    sheet->SetDefaultCellH(18, 0, kRows);
    for (int c = 0; c < kCols; ++c)
      for (int r = 0; r < kRows; ++r) sheet->SetCellText(c, r, zvar(std::to_string(r * 7919 + c * 104729).c_str()));
    sheet->Selections.SetSize(0);
    sheet->Selections.Add(vRect<int>(3, 3, 3, 3));
    sheet->XPos = sheet->YPos = 3;
    book.Paint();
    ValidateRect(window, nullptr);
  }
  ~Grid() { DestroyWindow(window); }

  HWND window = 0;
  WindowInformer informer;
  vBookEngine book;
  vCellEngine* sheet = nullptr;
};

void BM_FullRepaint(benchmark::State& state) {
  Grid g;
  for (auto _ : state) {
    g.book.Paint();
    ValidateRect(g.window, nullptr);
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_CursorMove(benchmark::State& state) {
  Grid g;
  vCellEngine& s = *g.sheet;
  int step = 0;
  for (auto _ : state) {
    vPainter<vEngineDisplayDriver> bracket(s.DisplayDriver, g.window);
    s.RememberInvalidateObjects();
    // Right and back along row 3, within the view, so nothing scrolls.
    s.XPos = 3 + (++step & 1);
    s.Selections.data[0] = vRect<int>(s.XPos, s.YPos, s.XPos, s.YPos);
    s.CheckInvalidating(false, false);
    // The host releases the matrix when no repaint is pending.
    s.ReleaseUpdateMatrix();
  }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond);

}  // namespace
