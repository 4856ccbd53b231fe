// What the statistics ask of the analysis engine, as a small interface the
// engine implements: names of integer keys (search engines, robots, operating
// systems, browsers, countries), the country of an address, the numbers of a
// client text, and the visit time-out of the module that owns a collection.
// The statistics never include the engine; the engine's parse helper derives
// from vStatisticsEngine and sets globalParseHelper when the module is built.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/AnsiString.h"

// The analysis module; only the engine knows its layout. Collections keep its
// pointer and hand it on, and ask the engine about it through the interface.
class vAModule;

class vStatisticsEngine {
public:
  virtual ~vStatisticsEngine() = default;

  // Description of search-engine group n (from 0); "Unknown" out of range.
  virtual AnsiString GetSearchEngineName(int n) = 0;
  // Name of entry n of the robot, operating-system or browser list.
  virtual AnsiString GetBotName(int n) = 0;
  virtual AnsiString GetOSName(int n) = 0;
  virtual AnsiString GetBrowserName(int n) = 0;
  // Name of a GeoIP country number, cut before its first comma.
  virtual AnsiString GetCountryName(int country) = 0;
  // GeoIP country number of an IPv4 address (first octet most significant); 0 for none.
  virtual int GetCountryId(uint32_t address) = 0;
  // Visit time-out in days of the module's site settings.
  virtual double GetMaxSessionTime(const vAModule* module) = 0;

  // Robot, operating-system and browser numbers of a client text: position
  // from 1 of the first matching entry, 0 for none.
  virtual int GetRobotNumber(std::string_view /*client*/) { return 0; }
  virtual int GetOSNumber(std::string_view /*client*/) { return 0; }
  virtual int GetBrowserNumber(std::string_view /*client*/) { return 0; }
};

// Set by the engine when the module is built, valid for the rest of the
// process; null before (then every name is "UNKNOWN TYPE"-safe: see KeyToText).
extern vStatisticsEngine* globalParseHelper;
