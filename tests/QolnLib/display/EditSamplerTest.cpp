// Writes a picture of the edit engine for a person to look at: a short C++
// text coloured by rules made here, with a selection, the gutter and the
// caret: build/test/screenshots/edit_engine.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/WindowDC.h"
#include "tests/QolnLib/display/EditEngineTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Builds a font ready for drawing: the size in points becomes a pixel height through the font's
// own pixelsPerInch, and every field is set before the handle is made.
vFont CodeFont(TColor ink, bool bold = false) {
  vFont f;
  f.faceName = "Courier New";
  f.size = 10;
  f.height = VFontHeightFromSize(f.size, f.pixelsPerInch);
  f.ink = ink;
  if (bold) f.style |= vfsBold;
  // The handle is created from logFont, so this copy must come after the height and bold style are
  // set; a later change to either would not reach the handle.
  VFontToVLOGFONT(&f, &f.logFont);
  f.CreateHandleFromLog();
  return f;
}

TEST(EditSampler, WritesThePicture) {
  EngineOnWindow w(420, 150, 5, 5);
  vEditEngine& e = w.engine;
  e.Font = CodeFont(0);
  e.Font.paper = TColor(0xFFFFFF);
  e.GuiterWidth = 20;

  auto* keywords = new vWordsColoringInfoHolder;
  for (const char* k : {"int", "char", "const", "if", "return"}) keywords->words.Add(zvar(k));
  keywords->delimiters = " ;:,.?/|{}()[]!=<>^&*-\\+'\"~";
  // Colours are laid out blue, green, red from the high byte down, so 0x800000 is dark blue and
  // 0x0000C0 further down is red.
  keywords->font = CodeFont(TColor(0x800000), true);
  e.ColoringHolders.Add(keywords);
  auto* comment = new vELCommentColoringInfoHolder;
  comment->font = CodeFont(TColor(0x008000));
  e.ColoringHolders.Add(comment);
  auto* symbols = new vSymbolColoringInfoHolder;
  symbols->symbols = ";:,.?/|{}()[]!=<>^&*-\\+~";
  symbols->font = CodeFont(TColor(0x0000C0));
  e.ColoringHolders.Add(symbols);
  auto* strings = new vSBrColoringInfoHolder;
  strings->firstQuote = '\'';
  strings->secondQuote = '"';
  strings->font = CodeFont(TColor(0x800080));
  e.ColoringHolders.Add(strings);

  SetLines(e, {"// A short sample", "int main(int argc, char** argv) {", "  const char* greeting = \"hello\";",
               "  if (argc > 1) return 0;  // done", "  return 1;", "}"});
  // Both bounds are inclusive: six lines give 0 to 5.
  e.DoSyntaxHighLightAt(0, e.Lines.count - 1);
  e.SelectionStart = vPoint<int>(8, 2);
  e.SelectionEnd = vPoint<int>(9, 3);
  e.XPos = 9;
  e.YPos = 3;
  e.SetFocus(true);
  w.Paint();
  ASSERT_TRUE(GetCaretState().drawn);

  const fs::path folder = fs::path(ORVANTA_RUNTIME_DIR).parent_path() / "screenshots";
  fs::create_directories(folder);
  const fs::path file = folder / "edit_engine.png";
  std::string error;
  ASSERT_TRUE(SaveWindowToPng(w.window.hwnd, file.string(), &error)) << error;
  // A floor on the size only catches an almost empty file; the colours are left to the viewer.
  EXPECT_GT(fs::file_size(file), 1000u);
}

}  // namespace
