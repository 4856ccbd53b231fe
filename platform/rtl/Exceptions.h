// How the library reports errors it cannot return as a result. By the
// project's convention the library throws plain texts, not exception objects:
//   throw "Index out of range";   ...   catch (const char* text) { ... }
// The VCL-shaped family below (Exception with its Message) exists for the
// parts that raise or catch "the platform's exception"; it derives from
// std::exception so what() gives the text. Top-level handlers catch everything
// and show CurrentExceptionMessage().
#pragma once

#include <exception>
#include <utility>

#include "platform/rtl/AnsiString.h"

class Exception : public std::exception {
public:
  explicit Exception(AnsiString message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  AnsiString Message;
};

class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// The run time's floating-point errors. Floating-point traps are masked on this
// platform, so code that must report a failed computation tests its result and
// raises one of these, each with its fixed message.
class EMathError : public Exception {
public:
  using Exception::Exception;
};

class EInvalidOp : public EMathError {
public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
public:
  EOverflow() : EMathError("Floating point overflow") {}
};

class EOutOfMemory : public Exception {
public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// The text of any exception: a thrown const char* or char*, AnsiString,
// std::string, std::exception (Exception included); "Unknown error" otherwise.
AnsiString ExceptionMessage(const std::exception_ptr& e);
// The same for the exception being handled; call it inside a catch block.
AnsiString CurrentExceptionMessage();
