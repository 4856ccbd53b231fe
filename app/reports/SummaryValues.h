// The summary-value element: one number of the last analysis (visits, hits,
// page views, traffic, visit time, or a collection's total, count or daily
// average) formatted for the report text.
#pragma once
#include "platform/rtl/AnsiString.h"

class vAModule;

struct SummaryRequest {
  AnsiString coll;     // "vis", or the kind of a whole-range collection
  AnsiString calc;
  AnsiString subCalc;
  AnsiString frmt;     // printf form for one double; "%.0f" when empty or unusable
};

// Empty when "coll" names no whole-range collection.
AnsiString RenderSummaryValue(vAModule* module, const SummaryRequest& request);
