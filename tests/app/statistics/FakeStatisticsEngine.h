// A stand-in for the analysis engine: names built from the number, so a test
// sees which lookup a collection made.
#pragma once

#include <string>

#include "app/statistics/StatisticsEngine.h"

class FakeStatisticsEngine : public vStatisticsEngine {
public:
  int engines = 3;
  double maxSessionTime = 1.0 / 48;

  AnsiString GetSearchEngineName(int n) override {
    if (n < 0 || n >= engines) return "Unknown";
    return AnsiString("engine" + std::to_string(n));
  }
  AnsiString GetBotName(int n) override { return AnsiString("bot" + std::to_string(n)); }
  AnsiString GetOSName(int n) override { return AnsiString("os" + std::to_string(n)); }
  AnsiString GetBrowserName(int n) override { return AnsiString("browser" + std::to_string(n)); }
  AnsiString GetCountryName(int country) override { return AnsiString("country" + std::to_string(country)); }
  int GetCountryId(uint32_t address) override { return int(address >> 24); }
  double GetMaxSessionTime(const vAModule* /*module*/) override { return maxSessionTime; }
};

// Installs a fake as globalParseHelper for one scope.
class ScopedFakeEngine {
public:
  FakeStatisticsEngine fake;
  ScopedFakeEngine() : saved_(globalParseHelper) { globalParseHelper = &fake; }
  ~ScopedFakeEngine() { globalParseHelper = saved_; }
  ScopedFakeEngine(const ScopedFakeEngine&) = delete;
  ScopedFakeEngine& operator=(const ScopedFakeEngine&) = delete;

private:
  vStatisticsEngine* saved_;
};
