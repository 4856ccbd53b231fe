// The receiver of parsed log records. The record handed over is the line
// format object itself and is valid only during the call.
#pragma once

class vFieldProvider;

class vRecordCatcher {
public:
  virtual ~vRecordCatcher() = default;
  virtual void CatchRecord(vFieldProvider* /*record*/) {}
  // End of the input.
  virtual void Finish() {}
};
