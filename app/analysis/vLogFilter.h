// vLogFilter: the analysis module's filter. Its time half chooses the range of
// dates an analysis covers by a mode ("Today", "N Last weeks", ...); its other
// half holds the include and exclude items of eleven filter kinds that
// PassesFilter tests every parsed record against. The FILTER object of
// projects and filter sets is its stored form.
#pragma once

#include <cstdint>
#include <string>

#include "QolnLib/core/vDualList.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/services/StructTXTFile.h"
#include "app/analysis/vOneFilter.h"
#include "platform/rtl/AnsiString.h"

class vAModule;
class vCustomSiteSettings;
class vFieldProvider;
class vParseHelper;
vParseHelper* GetGlobalParseHelper();
class StructTXTReader;

// Time-range modes.
enum vTimeRangeMode : int {
  kRangeAll = 0,
  kRangeCustom = 1,
  kRangeToday = 2,
  kRangeThisWeek = 3,
  kRangeThisMonth = 4,
  kRangeThisYear = 5,
  kRangeLastDays = 6,
  kRangeLastWeeks = 7,
  kRangeLastMonths = 8,
  kRangeLastYears = 9,
};
constexpr int kTimeRangeModeCount = 10;

// The English names of the modes, in mode order.
extern const char* const kTimeRangeModeNames[kTimeRangeModeCount];

// The FILTER text a new filter and a new project start from.
extern const char* const kDefaultFilterText;

class vLogFilter : public vNamedObject {
public:
  vAModule* module = nullptr;
  // The module's site settings, set with `module`; the week starts on Monday
  // when they say so (or when there are none, as new settings do).
  const vCustomSiteSettings* siteSettings = nullptr;
  // The parse-rule database for agent and country look-ups; null means the
  // registered global one.
  vParseHelper* parseHelper = nullptr;

  vDualList<vOneFilter> filters;
  int currentKind = 1;
  int useFilterEnabFlag = 0;
  int excludeMask = 0;
  int includeMask = 0;
  bool autoDetectTimeRange = true;
  double loDate = 0;
  double hiDate = 0;
  double detectedLoDate = 0;
  double detectedHiDate = 0;
  double customLoDate = 0;
  double customHiDate = 0;
  AnsiString zoneText;
  int timeRangeInd = 0;
  int nLast0 = 2;
  int nLast1 = 2;
  int nLast2 = 2;
  int nLast3 = 2;
  bool skipRobots = true;

  vLogFilter();
  vLogFilter(const vLogFilter&) = delete;
  vLogFilter& operator=(const vLogFilter&) = delete;
  ~vLogFilter() override;

  // Empties the items of all twelve kinds; the range and flags stay.
  void Clear() override;

  vOneFilter& Item(int kind) { return *filters.itemPtrs.data[kind]; }
  const vOneFilter& Item(int kind) const { return *filters.itemPtrs.data[kind]; }

  // ---- time range ----
  int GetLastCount(int mode) const;
  double GetRangeStart() const;
  double GetRangeEnd() const;
  void SetRangeStart(double d);
  void SetRangeEnd(double d);
  void SetTimeRangeMode(int mode);
  bool WeekStartsOnMonday() const;

  // ---- include and exclude items ----
  // Compiles kinds 1 to 11 (after the filter page replaced their texts).
  void Compile();
  // Rebuilds excludeMask and includeMask from the switched-on kinds' items.
  void UpdateMasks();

  // Asked for every line: put in place.
  vParseHelper* Helper() const { return parseHelper ? parseHelper : GetGlobalParseHelper(); }

  // Scratch for case-folding record values that hold non-ASCII letters; kept
  // so that testing a line does not allocate once it has grown.
  std::string foldBuffer;
};

// Day numbers of the calendar walks: the N-th most recent week-start day,
// 1st of a month or 1 January on or before day T (N below 1 counts as 1).
double FindWeekStart(double today, int n, bool mondayFirst);
double FindMonthStart(double today, int n);
double FindYearStart(double today, int n);

// The record test run for every parsed line; may store the looked-up robot,
// system and browser ids into the record.
bool PassesFilter(vLogFilter& filter, vFieldProvider& record);

// Applies a filter set: the first FILTER object of a file, whatever its name
// (an empty name: the built-in default text). False when nothing was applied,
// with refusal (when given) saying why: the file cannot be read, is empty or
// does not parse whole (ReadStructFile), holds no FILTER object or a damaged
// value, or holds include or exclude texts of which none stands in a slot of
// a filter kind. The filter is then unchanged.
bool LoadFilterFromFile(vLogFilter& filter, const AnsiString& fileName, vLoadRefusal* refusal = nullptr);
bool LoadFilterTextString(vLogFilter& filter, const AnsiString& text, vLoadRefusal* refusal = nullptr);
void LoadFilterText(vLogFilter& filter, StructTXTReader& object);
// The key of the first encoded value of a FILTER object's items that no
// writer could have made (cut short, or holding a foreign character); empty
// when every one is sound.
AnsiString DamagedFilterValueKey(StructTXTReader& object);

// The FILTER object as projects and filter sets store it, named by the
// filter's name ("filter" when it has none).
AnsiString GetFilterAsText(const vLogFilter& filter);
// A filter-set file, saved safely.
bool SaveFilterToFile(const vLogFilter& filter, const AnsiString& fileName);
