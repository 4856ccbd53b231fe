/*
 * Turns the program settings into one text object and back, and puts the main values to use for a
 * window's place. SaveToFile writes what GetAsText builds and LoadFromFile hands what it read to
 * LoadFromText, so those two methods must agree on keys and encodings. Bounds travel from a window
 * through StoreBounds into the fields and return through ApplyBounds, which uses them only if
 * BoundsFit accepts them.
 */
#include "app/shell/vCustomProgSettings.h"

#include "QolnLib/services/RunTimeFiles.h"
#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/shell/ProjectFile.h"
#include "platform/rtl/LeadingInt32.h"
#include "platform/rtl/PlainText.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Screen.h"

AnsiString QuoteStoredPath(const AnsiString& path) {
  const std::string_view v = path.view();
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    // An escape takes four characters, hence the test of i + 3. In C:\x41 the backslash is itself
    // written as the escape for byte 0x5C, while C:\logs stays as it is.
    const bool startsEscape = c == '\\' && i + 3 < v.size() && (v[i + 1] == 'x' || v[i + 1] == 'X') &&
                              HexDigitValue(v[i + 2]) >= 0 && HexDigitValue(v[i + 3]) >= 0;
    if (c == '"' || c < 0x20 || startsEscape) {
      out += "\\x";
      AppendHexByte(out, c);
    } else {
      out += char(c);
    }
  }
  return AnsiString(std::move(out));
}

AnsiString vCustomProgSettings::GetAsText() const {
  AnsiString text = "PRGCFG {easyMode=";
  text += easyMode ? "true" : "false";
  text += ";\n";
  text += "defaultProjectFile=\"" + QuoteStoredPath(defaultProjectFile) + "\";\n";
  text += "siteNameInSimpleMode=\"" + EncodeMIMEStr(siteNameInSimpleMode) + "\";\n";
  text += "x=" + AnsiString(int(x)) + ";\n";
  text += "y=" + AnsiString(int(y)) + ";\n";
  text += "w=" + AnsiString(int(w)) + ";\n";
  text += "h=" + AnsiString(int(h)) + ";\n";
  // LoadFromText finds the object by this name after the closing brace, so the name must be the
  // same when saving and loading.
  text += ";} " + name + ";\n";
  return text;
}

void vCustomProgSettings::LoadFromText(const AnsiString& text) {
  StructTXTReader root;
  root.ParseText(text, true, false, true);
  StructTXTReader empty;
  StructTXTReader* found = root.FindObjectStruct(name);
  // The reference points into either root or empty, so both readers have to live until the last
  // value is taken.
  OBJEQU_HOLDER& values = (found ? *found : empty).holder;

  const AnsiString mode = values.GetValue("easyMode");
  // A missing value means easy mode, although the field itself starts as false. A value other than
  // the two spellings of true turns it off.
  easyMode = mode.IsEmpty() || mode == "true" || mode == "True";
  defaultProjectFile = values.GetValue("defaultProjectFile");
  siteNameInSimpleMode = DecodeMIMEStr(values.GetValue("siteNameInSimpleMode"));
  x = ClampedLeadingInt32(values.GetValue("x").view());
  y = ClampedLeadingInt32(values.GetValue("y").view());
  w = ClampedLeadingInt32(values.GetValue("w").view());
  h = ClampedLeadingInt32(values.GetValue("h").view());
  if (siteNameInSimpleMode.IsEmpty()) siteNameInSimpleMode = kPlaceholderSiteName;
}

void vCustomProgSettings::LoadFromFile(const AnsiString& fileName) {
  AnsiString text;
  ReadSavedText(fileName, text);
  LoadFromText(text);
}

bool vCustomProgSettings::SaveToFile(const AnsiString& fileName) const {
  return SaveFileSafely(fileName, GetAsText().view());
}

void vCustomProgSettings::StoreBounds(const TControl& window) {
  x = window.Left();
  y = window.Top();
  w = window.Width();
  h = window.Height();
}

// Turns down a window that lies wholly beyond an edge: with w = 800, x = -100 passes since the sum
// is 700, but x = -900 gives -100 and fails.
bool vCustomProgSettings::BoundsFit(int32_t screenWidth, int32_t screenHeight) const {
  // In 64 bits: stored values near the 32-bit limits must not wrap.
  if (int64_t(x) + w < 0 || x > screenWidth) return false;
  if (int64_t(y) + h < 0 || y > screenHeight) return false;
  // A zero size, which is also what a text without bounds loads as, is refused, and ApplyBounds
  // then leaves the window where it is.
  return w != 0 && h != 0;
}

void vCustomProgSettings::ApplyBounds(TControl& window, int32_t screenWidth, int32_t screenHeight) const {
  if (BoundsFit(screenWidth, screenHeight)) window.SetBounds(x, y, w, h);
}

void vCustomProgSettings::ApplyBounds(TControl& window) const {
  if (Screen) ApplyBounds(window, Screen->Width(), Screen->Height());
}

AnsiString ProgramSettingsPath() { return RunTimePath(runtimefiles::kSettings); }

AnsiString TailStorePath() { return RunTimePath(runtimefiles::kTailStore); }

AnsiString OutputMemoryPath() { return RunTimePath(runtimefiles::kOutputMemory); }
