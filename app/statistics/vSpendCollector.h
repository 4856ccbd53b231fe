// vSpendCollector: the receiver of every visit that a visit collection closes.
// The statistics object derives from it and folds each closed visit into entry
// and exit pages, click paths and robots.
#pragma once

class vOneVisit;

class vSpendCollector {
public:
  vSpendCollector() = default;
  vSpendCollector(const vSpendCollector&) = delete;
  vSpendCollector& operator=(const vSpendCollector&) = delete;
  virtual ~vSpendCollector() = default;

  // Called with the visit before its open figures are added to its totals.
  virtual void AddSpentVisit(vOneVisit* /*visit*/) {}
};
