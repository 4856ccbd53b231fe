// A plain-text dump of the statistics, the same bytes on every machine: no
// pointers, integers in decimal, floating figures in fixed notation with "."
// and six decimals, texts quoted with control bytes escaped. Tests compare it
// against golden text to see every figure the counting produced.
#pragma once

#include <string>

class vAInfo;
class vCustomCollection;
class vOneTimeIntervalInterest;

enum vDumpFlags : unsigned {
  kDumpAll = 0,
  // Leaves out collections without rows and scalar collections whose total is 0.
  kDumpSkipEmpty = 1,
};

// One collection: its kind, class, titles, column codes with their header
// texts, every row in index order with all its figures, and the sums.
void DumpCollection(vCustomCollection& collection, std::string& out);
// The interval's own fields, then every catalogued collection in kind order.
void DumpInterval(const vOneTimeIntervalInterest& interval, std::string& out, unsigned flags = kDumpAll);
// The counters, the whole range, then each series in period-type order.
void DumpStatistics(const vAInfo& info, std::string& out, unsigned flags = kDumpAll);
