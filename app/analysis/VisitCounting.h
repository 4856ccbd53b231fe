// The visit steps of the per-record counting with the page test already
// answered: the record caches its page test, so counting a request need not
// ask the suffix lists a second time. The public forms in vAModule.h ask the
// parse helper themselves.
#pragma once

#include <cstdint>

class vOneVisit;
class vOptStr;
class vVisitCollection;

vOneVisit* FindOrOpenVisitOfPage(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes,
                                 const vOptStr* uri, bool isPage, double time);
// The same with the collection's visit time-out (MaxSessionTime) given.
vOneVisit* FindOrOpenVisitOfPage(vVisitCollection* visits, uint32_t address, int16_t clientKey, int64_t bytes,
                                 const vOptStr* uri, bool isPage, double time, double timeout);
void UpdateVisitOfPage(vOneVisit* visit, const vOptStr* uri, bool isPage, int64_t bytes, double time);

// Closing time of CloseAllVisits; anything at or above kClosingTimeFloor is
// taken as the closing call and opens no new visit.
constexpr double kClosingTime = 999999.0;
constexpr double kClosingTimeFloor = 900000.0;

// Tests: the next n visits that would be opened fail as if memory ran out.
void FailVisitAllocationsForTest(int n);

extern const char* const kVisitMemoryMessage;
