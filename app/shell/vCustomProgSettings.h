// vCustomProgSettings: the values that belong to the installation rather than
// to a project (easy mode, the project opened at start, the easy-mode site
// name, the main window's place), kept in "settings.t" in the program folder
// as one "PRGCFG { ... } prgCfg;" object.
#pragma once

#include <cstdint>

#include "QolnLib/core/vObject.h"
#include "platform/rtl/AnsiString.h"

class TControl;

class vCustomProgSettings : public vNamedObject {
public:
  // Shown in easy mode until the user enters the site's own address.
  static constexpr const char* kPlaceholderSiteName = "http://www.enter-your-site-name.invalid/";

  bool easyMode = false;
  AnsiString defaultProjectFile;
  AnsiString siteNameInSimpleMode;
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;

  vCustomProgSettings() { name = "prgCfg"; }
  ~vCustomProgSettings() override = default;

  // The file's whole text, LF line ends.
  AnsiString GetAsText() const;
  // Takes the values of the "prgCfg" object in text; a text without it gives
  // the values of an empty object (easy mode, placeholder site name, no
  // bounds).
  void LoadFromText(const AnsiString& text);
  // LoadFromText on the file's content (its ".bak" when the file is missing;
  // an empty text when neither is there).
  void LoadFromFile(const AnsiString& fileName);
  // Writes GetAsText safely; false when the file does not hold it afterwards.
  bool SaveToFile(const AnsiString& fileName) const;

  void StoreBounds(const TControl& window);
  // The stored bounds put at least part of the window on a screen of this size.
  bool BoundsFit(int32_t screenWidth, int32_t screenHeight) const;
  // Sets the window's bounds in one call when they fit; else leaves it.
  void ApplyBounds(TControl& window, int32_t screenWidth, int32_t screenHeight) const;
  // The same for the current screen; nothing without one.
  void ApplyBounds(TControl& window) const;
};

// "%APP_ROOT%/settings.t".
AnsiString ProgramSettingsPath();
// Beside it, what the readers remember of settled logs between runs.
AnsiString TailStorePath();
// And what the runs remember of the filtered outputs they wrote.
AnsiString OutputMemoryPath();

// A path as it is stored between double quotes: the reader turns "\x" and two
// hexadecimal digits into one byte and ends the value at its last quote, so a
// quote, a control character and a backslash that would start such an escape
// are written as escapes themselves. Ordinary paths stay as they are.
AnsiString QuoteStoredPath(const AnsiString& path);
