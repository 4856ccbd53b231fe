// vCustomSiteSettings: the settings of the analysed web site that a project
// stores as its "CFG" object. The analysis module embeds one; the parse
// helper derives from this class.
//
// The report charset is "utf-8" in a new object and for a project that names
// none: the report pages are written in UTF-8 on this platform.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QolnLib/core/vObject.h"
#include "app/analysis/vRepObjSett.h"
#include "app/statistics/vOptStr.h"
#include "platform/rtl/AnsiString.h"

class StructTXTReader;

class vCustomSiteSettings : public vNamedObject {
public:
  // The longest address or host text kept; longer ones are cut.
  static constexpr int32_t kSiteTextMax = 2047;
  // An address that names no real host; it holds "ww." so that a host is
  // derived from it.
  static constexpr const char* kPlaceholderSiteURL = "http://www.your-site.invalid/";
  static constexpr const char* kDefaultCharSet = "utf-8";
  // A project without a time-out gets just under ten minutes.
  static constexpr double kAbsentMaxSessionTime = 0.006944444;

  int32_t smallImageLimit = 2048;
  double maxSessionTime = 1.0 / 48;
  bool isFirstWeekDayMonday = true;
  bool caseSensitiveKeywords = false;
  int16_t skipCurrentYear = 0;
  bool truncateQuestionMark = true;
  int32_t maxPopularItems = 5;
  bool skipLocalReferring = true;
  int32_t filterIndex = 0;
  AnsiString repViewer;
  AnsiString charSet;
  AnsiString title;
  AnsiString mainTitle;
  bool generateFilteredOutput = false;
  AnsiString filteredOutputPath;
  vOptStr siteStr;
  vOptStr siteHost;
  // One list per report type, each with one item per statistic collection.
  std::vector<std::vector<std::unique_ptr<vRepObjSett>>> repObjSettings;

  vCustomSiteSettings();
  ~vCustomSiteSettings() override;
  vCustomSiteSettings(const vCustomSiteSettings&) = delete;
  vCustomSiteSettings& operator=(const vCustomSiteSettings&) = delete;

  // siteStr takes the address; siteHost the text after its first "ww.", or,
  // without one, the text after "//" (the whole address when it has neither).
  void SetSiteURL(const AnsiString& address);
  AnsiString GetSiteURL() const;

  // Replaces the grid by `types` lists of `collections` items with no row count.
  void CreateRepObjSettings(int32_t types, int32_t collections);
  // Null when either index is outside the grid.
  vRepObjSett* GetRepObjSett(int32_t type, int32_t collection);

  // The project's "CFG" object: "CFG {", the keys, one "RepObj" sub-object
  // per item with a row count, ";} " + name + ";".
  AnsiString GetCfgText();
  // Reads the keys and "RepObj" sub-objects of a parsed "CFG" object (a null
  // object reads as an empty one). Absent keys take the project defaults;
  // every row count not in the object becomes 0; the grid keeps its size.
  void LoadCfg(StructTXTReader* cfg);
  // Parses a text holding the "CFG" object and loads it; false (settings
  // unchanged) when the text holds no "CFG" object.
  bool LoadCfgText(const AnsiString& text);
  // The key of the first encoded value of a parsed "CFG" object that no
  // writer could have made (cut short, or holding a foreign character); empty
  // when every one is sound. LoadCfg itself takes such a value as absent.
  static AnsiString DamagedValueKey(StructTXTReader& cfg);
};

// A charset name that can go into a report page as it is: letters, digits and
// "-", "_", ".", ":" only, at most 40 characters.
bool IsPlainCharSetName(const AnsiString& name);
