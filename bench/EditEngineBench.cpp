// The text edit engine on a large source text: loading 1 MB of C++ with the
// code preset's colouring, and keystrokes in the middle of it as a host
// hands them over (each one edits, recolours and repaints its line).
#include <benchmark/benchmark.h>

#include <string>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "QolnLib/display/vEditEngine.h"
#include "QolnLib/display/vEditPresets.h"
#include "platform/win32/Window.h"

namespace {

// About 1 MB of source lines with keywords, symbols, strings and comments.
const zvar& SourceText() {
  static const zvar text = [] {
    const char* lines[] = {
        "// Visits of day %d, counted from the log",
        "static int CountVisits%d(const char* log, unsigned long size) {",
        "\tint n = 0;  // \"visits\" seen so far",
        "\tfor (unsigned long i = 0; i < size; i++) if (log[i] == 'v') n += 2 * i;",
        "\treturn n > 0 ? n : -1;",
        "}",
        "",
    };
    std::string s;
    for (int block = 0; s.size() < (1u << 20); ++block)
      for (const char* line : lines) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, line, block);
        s += buffer;
        s += "\r\n";
      }
    return zvar(s);
  }();
  return text;
}

// An engine with the code preset drawing into a window in a monospaced face.
struct Editor {
  Editor() {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = DefWindowProcA;
      wc.lpszClassName = "OrvEditBench";
      return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    window = CreateWindowExA(0, "OrvEditBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
    engine.CanvasSet.WindowHandle = window;
    driver.CanvasSet = &engine.CanvasSet;
    engine.DisplayDriver = &driver;
    engine.Font.faceName = "Courier New";
    engine.Font.size = 10;
    engine.Font.height = VFontHeightFromSize(10, engine.Font.pixelsPerInch);
    VFontToVLOGFONT(&engine.Font, &engine.Font.logFont);
    engine.Font.CreateHandleFromLog();
    engine.SetVisualSize(800, 600);
    ApplyEditPreset(engine, vepCPP);
  }
  ~Editor() {
    engine.DisplayDriver = nullptr;
    DestroyWindow(window);
  }

  HWND window = 0;
  VCLDisplayDriver driver;
  vEditEngine engine;
};

void BM_LoadText1MB(benchmark::State& state) {
  Editor editor;
  const zvar& text = SourceText();
  for (auto _ : state) {
    editor.engine.LoadText(text, false, false, true);
    benchmark::DoNotOptimize(editor.engine.Lines.count);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
  state.counters["lines"] = double(editor.engine.Lines.count);
}
BENCHMARK(BM_LoadText1MB)->Unit(benchmark::kMillisecond);

// 1,000 keystrokes typed in the middle of the text: letters, with a
// Backspace every tenth key and an Enter every fortieth.
void BM_Keystrokes(benchmark::State& state) {
  Editor editor;
  vEditEngine& e = editor.engine;
  constexpr int kKeys = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    e.LoadText(SourceText(), false, false, true);
    e.YPos = e.Lines.count / 2;
    e.XPos = 8;
    e.FirstVisibleLine = e.YPos - 10;
    {
      vPainter<VCLDisplayDriver> scope(&editor.driver, editor.window);
      e.RepaintAll(true);
    }
    state.ResumeTiming();
    vPainter<VCLDisplayDriver> scope(&editor.driver, editor.window);
    vShiftState none;
    for (int k = 0; k < kKeys; ++k) {
      if (k % 40 == 39) {
        uint16_t enter = kVkReturn;
        e.KeyDown(enter, none, nullptr);
      } else if (k % 10 == 9) {
        uint16_t back = kVkBack;
        e.KeyDown(back, none, nullptr);
      } else {
        e.DoChar(char32_t('a' + k % 26), none);
      }
    }
  }
  state.counters["per_keystroke"] =
      benchmark::Counter(kKeys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Keystrokes)->Unit(benchmark::kMillisecond);

}  // namespace
