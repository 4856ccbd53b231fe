// Late-bound automation, as a program drives a spreadsheet: objects are reached
// by the names of their members at run time. A Variant holds nothing, a number,
// a text or an object; an object answers Invoke with a member name, what is
// asked of it (read a property, set one, call a method) and the arguments.
// Names are compared case-blind, as automation servers compare them.
//
// Failures are exceptions: EOleException when an object refuses a call (no
// such member, bad arguments, a file that cannot be opened), EVariantError when
// a variant cannot give what is asked of it (a call on a variant holding no
// object, a text that is no number).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

class IDispatch;
using DispatchPtr = std::shared_ptr<IDispatch>;

class EOleException : public Exception {
public:
  using Exception::Exception;
};

class EVariantError : public Exception {
public:
  using Exception::Exception;
};

// What Invoke is asked to do; a server may treat a property read and a method
// call with arguments alike, as spreadsheet programs do.
constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;

enum TVarType : uint16_t { varEmpty, varDouble, varString, varDispatch };

class Variant {
public:
  Variant() = default;
  Variant(double v) : type_(varDouble), number_(v) {}
  Variant(int v) : type_(varDouble), number_(v) {}
  Variant(int64_t v) : type_(varDouble), number_(double(v)) {}
  Variant(const AnsiString& v) : type_(varString), text_(v) {}
  Variant(const char* v) : type_(varString), text_(v) {}
  // An object reference; a null one is still of kind varDispatch ("Nothing").
  Variant(DispatchPtr object) : type_(varDispatch), object_(std::move(object)) {}

  TVarType VarType() const { return type_; }
  // A number, or a text read as one ("." decimal point); EVariantError otherwise.
  double AsDouble() const;
  // The number cut toward zero, held to the 32-bit range.
  int AsInt() const;
  // A text, or a number written shortest; EVariantError for an object.
  AnsiString AsString() const;
  // The object, or null.
  IDispatch* AsDispatch() const { return object_.get(); }
  const DispatchPtr& Object() const { return object_; }

  template <class... A>
  Variant OlePropertyGet(std::string_view name, const A&... args) const {
    return Call(name, DISPATCH_PROPERTYGET, {Variant(args)...});
  }
  // The last argument is the value set.
  template <class... A>
  void OlePropertySet(std::string_view name, const A&... args) const {
    Call(name, DISPATCH_PROPERTYPUT, {Variant(args)...});
  }
  template <class... A>
  Variant OleFunction(std::string_view name, const A&... args) const {
    return Call(name, DISPATCH_METHOD, {Variant(args)...});
  }
  template <class... A>
  void OleProcedure(std::string_view name, const A&... args) const {
    Call(name, DISPATCH_METHOD, {Variant(args)...});
  }

private:
  // EVariantError when the variant holds no object or a null one.
  Variant Call(std::string_view name, uint16_t flags, std::initializer_list<Variant> args) const;

  TVarType type_ = varEmpty;
  double number_ = 0;
  AnsiString text_;
  DispatchPtr object_;
};

// An automation object.
class IDispatch {
public:
  virtual ~IDispatch() = default;
  virtual Variant Invoke(std::string_view name, uint16_t flags, std::span<const Variant> args) = 0;
};

// Holds nothing.
inline bool VarIsEmpty(const Variant& v) { return v.VarType() == varEmpty; }
// Holds nothing, or an object reference that is null.
inline bool VarIsClear(const Variant& v) { return VarIsEmpty(v) || (v.VarType() == varDispatch && !v.AsDispatch()); }

// Starts the automation server a program identifier names and returns its
// application object. "Excel.Application" is the in-process spreadsheet
// (Spreadsheet.h); any other name raises EOleException "Invalid class string".
Variant CreateOleObject(const AnsiString& progId);
