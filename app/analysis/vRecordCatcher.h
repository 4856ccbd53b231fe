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
  // End of the input.
  virtual void Finish() {}
};
