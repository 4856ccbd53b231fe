// vParseHelper: the engine's knowledge base for reading meaning into log
// lines. It holds the robots, operating systems and browsers that user-agent
// texts name, the search engines with the query parameters that carry the
// searched phrase, the URL suffixes of pages, images, files, video and audio,
// the texts of the HTTP status codes, the country database and the colour
// palettes of the report charts. LoadParserConfig fills it from the parser
// configuration; Classification.cpp holds the look-ups over it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QolnLib/core/vArray.h"
#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/services/RunTimeFiles.h"
#include "app/analysis/RunOptions.h"
#include "app/analysis/vAG.h"
#include "app/analysis/vCustomSiteSettings.h"
#include "app/analysis/SearchPhraseKey.h"
#include "app/analysis/SharedTextTable.h"
#include "app/analysis/vGeoDataProvider.h"
#include "app/analysis/vSE.h"
#include "app/statistics/StatisticsEngine.h"
#include "app/statistics/vOptStr.h"
#include "platform/rtl/Types.h"

class vFieldProvider;
class vStrCollection;
class vIntCollection2;

// Referrer classes.
constexpr int kReferrerNone = 0;
constexpr int kReferrerOwnSite = 1;
constexpr int kReferrerOtherSite = 2;
constexpr int kReferrerSearchEngine = 3;

class vParseHelper : public vCustomSiteSettings, public vStatisticsEngine {
public:
  vGeoDataProvider geoData;
  vArray<TColor> baseColors;
  vArray<TColor> topChartColors;
  vArray<TColor> trendChartColors;
  vOptStr robotsFile;
  vArray<int> resCodes;
  vDualList<zvar> resCodeNames;
  vDualList<zvar> pageExts;
  vDualList<zvar> imageExts;
  vDualList<zvar> fileExts;
  vDualList<zvar> videoExts;
  vDualList<zvar> audioExts;
  vDualList<vSE> engineList;
  vDualList<vBOT> robotList;
  vDualList<vAG> osList;
  vDualList<vAG> browserList;

  // The site settings that a record's module analyses with (the module embeds
  // its own). The module installs this; without it the helper's own settings
  // serve.
  const vCustomSiteSettings* (*moduleSettings)(const vAModule* module) = nullptr;

  // What LoadParserConfig last read the helper from (the files' identities and
  // times); empty when a later load must read them again in any case.
  std::string loadedConfigStamp;
  // Files changed less than this long before a load are read again at the
  // next one, whatever their times say (the module sets its run options').
  int64_t configSettleNs = RunOptions().parserConfigSettleNs;

  vParseHelper();
  ~vParseHelper() override;
  vParseHelper(const vParseHelper&) = delete;
  vParseHelper& operator=(const vParseHelper&) = delete;

  // Names by id; "Unknown" for an id outside the list, which statistics of a
  // run made before the configuration was reloaded may still hold.
  AnsiString GetOSName(int id) override;
  AnsiString GetBrowserName(int id) override;
  AnsiString GetBotName(int id) override;
  AnsiString GetSearchEngineName(int id) override;
  AnsiString GetCountryName(int country) override;
  int GetCountryId(uint32_t address) override;
  double GetMaxSessionTime(const vAModule* module) override;
  int GetRobotNumber(std::string_view client) override;
  int GetOSNumber(std::string_view client) override;
  int GetBrowserNumber(std::string_view client) override;
  // The configured text of an HTTP status code; empty when none is listed.
  AnsiString GetResCodeName(int code) const;
  // The filter kind's name (1..11) in the active language; empty for any other value.
  AnsiString GetFilterTypeName(int kind) const;

  const vCustomSiteSettings& SiteSettingsOf(const vFieldProvider& record) const;

  // Referrers.
  int ClassifyReferrer(vFieldProvider& record, vStrCollection* phrases, vIntCollection2* engines);
  bool IsOwnSiteReferrer(const vFieldProvider& record) const;
  static bool IsEmptyReferrer(const vOptStr& referrer);
  bool MatchSearchEngine(vFieldProvider& record, vStrCollection* phrases, vIntCollection2* engines);
  // ClassifyReferrer in two steps, so that a record counted in several
  // intervals has its referrer matched once: the kind with, for a search
  // engine, its index and the offset of the path (-1 for none); then the
  // counting of the engine and its phrase into one interval's collections.
  int ReferrerKindOf(vFieldProvider& record, int& engine, int& pathAt);
  // The same, the search engine of each referrer host asked once of the
  // engines' host masks and kept in `engineOfHost` (-1: none) for the rest of
  // the run; any thread.
  int ReferrerKindOf(vFieldProvider& record, int& engine, int& pathAt, SharedTextTable<int>& engineOfHost);
  // `phrase` carries the phrase found from one interval to the next that
  // counts the same record; a fresh one makes it.
  void CountSearchEngineReferrer(vFieldProvider& record, int engine, int pathAt, vStrCollection* phrases,
                                 vIntCollection2* engines, SearchPhraseKey& phrase);
  void CountSearchPhrase(vFieldProvider& record, int engineId, char* pathText, vStrCollection* phrases,
                         const vSE& engine, SearchPhraseKey& phrase);
  // The phrase a search engine's referrer path carries (folded unless the
  // site keeps keyword case); false when it names none of the engine's
  // query parameters.
  bool SearchPhraseOf(vFieldProvider& record, char* pathText, const vSE& engine, std::string& phrase);
  static char* FindQueryParam(char* text, const char* name);
  // Where the phrase stands in a search engine referrer's path: after the
  // first of the engine's query parameters found, up to the next "&" (the
  // "+" blanks before it left out). False when it names none of them.
  static bool SearchPhraseSpan(char* pathText, const vSE& engine, char*& begin, char*& end);

  // User agents: the position of the first matching entry from 1; 0 for none.
  int DetectRobot(const vOptStr& text) { return FindAgentBySubstring(text.View(), robotList); }
  int DetectOS(const vOptStr& text) { return FindAgentBySubstring(text.View(), osList); }
  int DetectBrowser(const vOptStr& text) { return FindAgentBySubstring(text.View(), browserList); }
  template <class T>
  static int FindAgentBySubstring(std::string_view text, vDualList<T>& list);

  // Ids by name, for filters.
  int FindBotIdByName(const vOptStr& text) { return FindAgentIdByName(text.View(), robotList); }
  int FindOSIdByName(const vOptStr& text) { return FindAgentIdByName(text.View(), osList); }
  int FindBrowserIdByName(const vOptStr& text) { return FindAgentIdByName(text.View(), browserList); }
  template <class T>
  static int FindAgentIdByName(std::string_view text, vDualList<T>& list);

  // URL kinds.
  bool IsPageUrl(const vOptStr& url);
  bool IsImageUrl(const vOptStr& url);
  bool IsFileUrl(const vOptStr& url);
  bool IsVideoUrl(const vOptStr& url);
  bool IsAudioUrl(const vOptStr& url);
  static bool EndsWithAny(const vOptStr& url, vDualList<zvar>& suffixes);
  // The same tests of a URL text.
  bool IsPageUrl(std::string_view url);
  bool IsImageUrl(std::string_view url);
  bool IsFileUrl(std::string_view url);
  bool IsVideoUrl(std::string_view url);
  bool IsAudioUrl(std::string_view url);
  static bool EndsWithAny(std::string_view url, vDualList<zvar>& suffixes);
  static bool EqualBytes(const void* a, const void* b, int count);

private:
  // The index of the first engine with a host mask that matches the host, or -1.
  int EngineOfHost(std::string_view host) const;
  int ReferrerKindOf(vFieldProvider& record, int& engine, int& pathAt, SharedTextTable<int>* engineOfHost);
};

// Fills the helper from the parser configuration and reopens the country
// databases. An empty configPath means "data/parser/config.txt" in the program
// folder. The user file (config_user.txt beside it) adds its own objects and
// the keys the main text lacks; the packed archive (config.set) is the main
// text, a plain config.txt only when there is no archive (its presence means
// a damaged installation and says so). Always true.
// A load returns at once when the files are still those of the helper's last
// load; files changed less than the helper's settle time (configSettleNs, 2 s)
// before a load are read again at the next one, whatever their times say.
bool LoadParserConfig(vParseHelper& helper, const AnsiString& configPath);
// The files it reads are ParserConfigFiles(configPath) (RunTimeFiles.h).

// The module's helper becomes globalParseHelper when none is set; Release
// clears it when it points to this helper.
void RegisterGlobalParseHelper(vParseHelper* helper);
void ReleaseGlobalParseHelper(vParseHelper* helper);
// The registered helper itself; null when none is.
vParseHelper* GetGlobalParseHelper();

// Cached URL kinds of the current record through the registered helper.
bool IsPageRequest(vFieldProvider& record);
bool IsFileRequest(vFieldProvider& record);
bool IsImageRequest(vFieldProvider& record);
bool IsVideoRequest(vFieldProvider& record);
bool IsAudioRequest(vFieldProvider& record);
