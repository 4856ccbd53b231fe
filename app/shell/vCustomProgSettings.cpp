#include "app/shell/vCustomProgSettings.h"

#include <cctype>
#include <cstdio>

#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/shell/ProjectFile.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Screen.h"

namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// An optional sign and the digits after it; 0 when there are none. Values
// beyond 32 bits are clamped rather than wrapped.
int32_t LeadingInt(const AnsiString& value) {
  const std::string_view v = value.view();
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  int64_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    if (n > INT32_MAX) n = int64_t(INT32_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT32_MAX) n = INT32_MAX;
  return int32_t(n);
}

}  // namespace

AnsiString QuoteStoredPath(const AnsiString& path) {
  const std::string_view v = path.view();
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(v[i]);
    const bool startsEscape =
        c == '\\' && i + 3 < v.size() && (v[i + 1] == 'x' || v[i + 1] == 'X') && IsHex(v[i + 2]) && IsHex(v[i + 3]);
    if (c == '"' || c < 0x20 || startsEscape) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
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
  text += ";} " + name + ";\n";
  return text;
}

void vCustomProgSettings::LoadFromText(const AnsiString& text) {
  StructTXTReader root;
  root.ParseText(text, true, false, true);
  StructTXTReader empty;
  StructTXTReader* found = root.FindObjectStruct(name);
  OBJEQU_HOLDER& values = (found ? *found : empty).holder;

  const AnsiString mode = values.GetValue("easyMode");
  easyMode = mode.IsEmpty() || mode == "true" || mode == "True";
  defaultProjectFile = values.GetValue("defaultProjectFile");
  siteNameInSimpleMode = DecodeMIMEStr(values.GetValue("siteNameInSimpleMode"));
  x = LeadingInt(values.GetValue("x"));
  y = LeadingInt(values.GetValue("y"));
  w = LeadingInt(values.GetValue("w"));
  h = LeadingInt(values.GetValue("h"));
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

bool vCustomProgSettings::BoundsFit(int32_t screenWidth, int32_t screenHeight) const {
  // In 64 bits: stored values near the 32-bit limits must not wrap.
  if (int64_t(x) + w < 0 || x > screenWidth) return false;
  if (int64_t(y) + h < 0 || y > screenHeight) return false;
  return w != 0 && h != 0;
}

void vCustomProgSettings::ApplyBounds(TControl& window, int32_t screenWidth, int32_t screenHeight) const {
  if (BoundsFit(screenWidth, screenHeight)) window.SetBounds(x, y, w, h);
}

void vCustomProgSettings::ApplyBounds(TControl& window) const {
  if (Screen) ApplyBounds(window, Screen->Width(), Screen->Height());
}

AnsiString ProgramSettingsPath() { return ExpandPathMacros("%APP_ROOT%") + "/settings.t"; }

AnsiString TailStorePath() { return ExpandPathMacros("%APP_ROOT%") + "/logtails.dat"; }
