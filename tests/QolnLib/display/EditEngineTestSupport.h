// An edit engine painting into a test window through a VCL driver, in the
// tests' fixed-metrics face: every character 8 pixels wide, every line 16
// pixels high, so columns, caret rectangles and page rows can be pinned.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QolnLib/display/vEditEngine.h"
#include "QolnLib/display/vEditPresets.h"
#include "platform/rtl/Utf8.h"
#include "platform/win32/Caret.h"
#include "platform/win32/Paint.h"
#include "platform/win32/TestFixedFont.h"
#include "tests/QolnLib/display/DriverTestSupport.h"

inline vFont FixedFont(TColor ink = 0, TColor paper = vFontNoPaper) {
  vFont f;
  f.faceName = kTestFixedFace;
  f.ink = ink;
  f.paper = paper;
  VFontToVLOGFONT(&f, &f.logFont);
  f.CreateHandleFromLog();
  return f;
}

inline void SetLines(vEditEngine& engine, std::initializer_list<const char*> lines) {
  engine.Lines.DeleteAll();
  for (const char* text : lines) engine.Lines.Add(new vEditLine(zvar(text)));
}

struct EngineOnWindow {
  // A view of width x height at (x, y) of a window big enough for it.
  EngineOnWindow(int width, int height, int x = 0, int y = 0) : window(x + width + 10, y + height + 10) {
    driver.CanvasSet = &engine.CanvasSet;
    engine.CanvasSet.WindowHandle = window.hwnd;
    engine.DisplayDriver = &driver;
    engine.Font = FixedFont(0, TColor(0xFFFFFF));
    engine.SetVisualSize(width, height);
    engine.SetXYOffset(x, y);
  }
  ~EngineOnWindow() {
    engine.SetFocus(false);
    engine.DisplayDriver = nullptr;
  }

  void Paint() {
    vPainter<VCLDisplayDriver> scope(&driver, window.hwnd);
    engine.PaintEdit();
  }
  // The colour at view coordinates.
  COLORREF At(int x, int y) const {
    HDC dc = GetDC(window.hwnd);
    const COLORREF c = GetPixel(dc, engine.XOffset + x, engine.YOffset + y);
    ReleaseDC(window.hwnd, dc);
    return c;
  }

  TestWindow window;
  VCLDisplayDriver driver;
  vEditEngine engine;
};

// The engine's text with "\n" between its lines.
inline std::string TextOf(vEditEngine& engine) {
  std::string text(engine.GetText().View());
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, "\n");
  return text;
}

// Runs a keystroke script on the engine as its host would, inside a painting
// scope: plain text is typed character by character; {Key} presses a key
// (down, then the character it types), with "C-", "S-" or "CS-" in front for
// Ctrl, Shift or both. Keys: Left Right Up Down Home End PgUp PgDn Ins Del
// Bksp Enter Tab, a capital letter, Here and Afresh (the pseudo keys 1 and 2).
// Up, Down, PgUp and PgDn come with their directions, as from a host that
// moves the cursor by them.
inline void RunKeys(EngineOnWindow& w, std::string_view script) {
  struct Named {
    const char* name;
    uint16_t vk;
    char32_t typed;
    vBorderSet direction;
  };
  static const Named keys[] = {
      {"Left", kVkLeft, 0, vbHere},   {"Right", kVkRight, 0, vbHere},   {"Up", kVkUp, 0, vbUp},
      {"Down", kVkDown, 0, vbDown},   {"Home", kVkHome, 0, vbHere},     {"End", kVkEnd, 0, vbHere},
      {"PgUp", kVkPrior, 0, vbPageUp}, {"PgDn", kVkNext, 0, vbPageDown}, {"Ins", kVkInsert, 0, vbHere},
      {"Del", kVkDelete, 0, vbHere},  {"Bksp", kVkBack, 8, vbHere},     {"Enter", kVkReturn, 13, vbHere},
      {"Tab", 9, 9, vbHere},          {"Here", kVkRecheck, 0, vbHere},  {"Afresh", kVkRecheckAfresh, 0, vbHere},
  };
  vPainter<VCLDisplayDriver> scope(&w.driver, w.window.hwnd);
  for (size_t i = 0; i < script.size();) {
    vShiftState none;
    if (script[i] != '{') {
      const Utf8Char c = DecodeUtf8At(script, i);
      w.engine.DoChar(c.cp, none);
      i += c.len;
      continue;
    }
    const size_t close = script.find('}', i);
    ASSERT_NE(close, std::string_view::npos) << script;
    std::string_view name = script.substr(i + 1, close - i - 1);
    i = close + 1;
    vShiftState shift;
    if (name.starts_with("CS-")) {
      shift.Include(vssCtrl);
      shift.Include(vssShift);
      name.remove_prefix(3);
    } else if (name.starts_with("C-")) {
      shift.Include(vssCtrl);
      name.remove_prefix(2);
    } else if (name.starts_with("S-")) {
      shift.Include(vssShift);
      name.remove_prefix(2);
    }
    uint16_t vk = 0;
    char32_t typed = 0;
    vDirectionSet directions;
    bool withDirections = false;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
      vk = uint16_t(name[0]);
      typed = char32_t(name[0] - 'A' + 'a');
    } else {
      const Named* key = nullptr;
      for (const Named& k : keys)
        if (name == k.name) key = &k;
      ASSERT_NE(key, nullptr) << name;
      vk = key->vk;
      typed = key->typed;
      if (key->direction != vbHere) {
        directions.Include(key->direction);
        withDirections = true;
      }
    }
    // With Ctrl a key types a control character: the letter's, or 127 for Backspace.
    if (shift.Contains(vssCtrl) && typed) typed = typed == 8 ? 127 : (typed >= 'a' ? typed - 'a' + 1 : 0);
    w.engine.KeyDown(vk, shift, withDirections ? &directions : nullptr);
    if (typed) w.engine.DoChar(typed, shift);
  }
}

// A table row of keystroke tests: an engine set up in a mode with a text
// (lines separated by "\n"), a cursor and perhaps a selection; keys in;
// text, cursor and perhaps the selection out.
enum EditMode : unsigned {
  kInsert = 0,
  kOverwrite = 1,
  kNoGrow = 2,        // typing may not lengthen a line
  kNoContinuous = 4,  // the cursor stops at a line's end
  kSingleLine = 8,    // the one-line preset
};

struct Sel {
  int sx, sy, ex, ey;
};

struct KeyCase {
  const char* name;
  const char* text;  // lines separated by "\n"
  vPoint<int> cursor;
  const char* keys;
  const char* expected;
  vPoint<int> cursorAfter;
  std::optional<Sel> selection = std::nullopt;
  unsigned mode = kInsert;
  std::optional<Sel> selectionBefore = std::nullopt;
};

inline void LoadLines(vEditEngine& e, const char* text) {
  std::string crlf;
  for (const char* p = text; *p; ++p) crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
  e.LoadText(zvar(crlf), false, false, false);
}

inline void CheckKeys(const KeyCase& c) {
  SCOPED_TRACE(c.name);
  EngineOnWindow w(400, 160);
  vEditEngine& e = w.engine;
  e.WordDelimiters = kEditSourceDelimiters;
  e.KeepSelection = true;
  e.OverwriteMode = c.mode & kOverwrite;
  e.AllowGrowText = !(c.mode & kNoGrow);
  e.ContinuousLine = !(c.mode & kNoContinuous);
  if (c.mode & kSingleLine) e.InputMode = vepLINE;
  LoadLines(e, c.text);
  e.XPos = c.cursor.x;
  e.YPos = c.cursor.y;
  if (c.selectionBefore) {
    e.SelectionStart = vPoint<int>(c.selectionBefore->sx, c.selectionBefore->sy);
    e.SelectionEnd = vPoint<int>(c.selectionBefore->ex, c.selectionBefore->ey);
  }
  w.Paint();
  RunKeys(w, c.keys);
  EXPECT_EQ(TextOf(e), c.expected);
  EXPECT_EQ(e.XPos, c.cursorAfter.x);
  EXPECT_EQ(e.YPos, c.cursorAfter.y);
  if (c.selection) {
    EXPECT_EQ(e.SelectionStart, vPoint<int>(c.selection->sx, c.selection->sy));
    EXPECT_EQ(e.SelectionEnd, vPoint<int>(c.selection->ex, c.selection->ey));
  }
}

