// The receiver of parsed log records. The record handed over is the line
// format object itself (or, for a catcher that takes record copies, a record
// object the format parsed into) and is valid only during the call.
#pragma once

class vFieldProvider;

class vRecordCatcher {
public:
  virtual ~vRecordCatcher() = default;
  virtual void CatchRecord(vFieldProvider* /*record*/) {}
  // True when the catcher relies on nothing but the record's fields, so a
  // record parsed ahead into an object other than the format serves as well.
  virtual bool TakesRecordCopies() const { return false; }
  // Called on the parsing thread for each record parsed ahead, before the
  // record is handed to CatchRecord: work that needs only the record and
  // settings that do not change during a run.
  virtual void PrepareRecord(vFieldProvider* /*record*/) {}
  // A catcher may count part of each record on a thread of its own. A
  // reader that parses ahead asks BeginSecondStage before its first record; when it
  // answers true, CatchRecordSecondStage is called on one other thread with every
  // record given to CatchRecord, in the same order, after CatchRecord has
  // returned, and EndSecondStage once the last has been.
  virtual bool BeginSecondStage() { return false; }
  virtual void CatchRecordSecondStage(vFieldProvider* /*record*/) {}
  virtual void EndSecondStage() {}
  // A reader without parsing threads has no second stage at first: it asks
  // this between records, on the thread that calls CatchRecord, whether the
  // lines caught since it last asked are costly enough that a second stage
  // would pay now. On true it asks BeginSecondStage, and when that answers
  // true, the records from the next one on are counted as above.
  virtual bool SecondStageWouldPay() { return false; }
  // Where the thread that calls CatchRecord, or the one that calls
  // CatchRecordSecondStage, would otherwise wait for records, it gives the catcher
  // the time for a little of the work it put off; true while some is left.
  virtual bool UseSpareTime() { return false; }
  virtual bool UseSpareTimeSecondStage() { return false; }
  // End of the input.
  virtual void Finish() {}
};
