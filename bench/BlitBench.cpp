// Whole-picture copies as the double-buffered grid and the display layer's
// scroll cache make them: a 1200 x 900 picture copied, filled and scrolled.
#include <benchmark/benchmark.h>

#include "platform/win32/Gdi.h"

namespace {

constexpr int kWidth = 1200, kHeight = 900;

// Owns a memory DC and the bitmap selected into it. The object that was selected before is kept in
// old, because the destructor needs it.
class Picture {
public:
  Picture() {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(0, kWidth, kHeight);
    old = SelectObject(dc, bitmap);
  }
  ~Picture() {
    // The bitmap has to leave the DC first, since GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
};

void BM_BitBltCopy(benchmark::State& state) {
  Picture from, to;
  for (auto _ : state) BitBlt(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BitBltCopy)->Unit(benchmark::kMillisecond);

void BM_BitBltWithinOnePicture(benchmark::State& state) {
  Picture picture;
  // Source and target overlap: rows 0 to 883 land on rows 16 to 899. A plain copy from the top
  // down would overwrite row 16 before reading it.
  for (auto _ : state) BitBlt(picture.dc, 0, 16, kWidth, kHeight - 16, picture.dc, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * kWidth * (kHeight - 16));
}
BENCHMARK(BM_BitBltWithinOnePicture)->Unit(benchmark::kMillisecond);

void BM_PatBltSolid(benchmark::State& state) {
  Picture picture;
  HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x80, 0xC0));
  HGDIOBJ old = SelectObject(picture.dc, brush);
  for (auto _ : state) PatBlt(picture.dc, 0, 0, kWidth, kHeight, PATCOPY);
  // Takes the brush out of the DC so that it can be deleted.
  SelectObject(picture.dc, old);
  DeleteObject(brush);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PatBltSolid)->Unit(benchmark::kMillisecond);

void BM_ScrollDC(benchmark::State& state) {
  Picture picture;
  const RECT all{0, 0, kWidth, kHeight};
  // Moves the content up 16 rows, with no update region or rectangle asked for.
  for (auto _ : state) ScrollDC(picture.dc, 0, -16, &all, &all, 0, nullptr);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ScrollDC)->Unit(benchmark::kMillisecond);

}  // namespace
