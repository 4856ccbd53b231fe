// Class information and the published-property registry. Every class of the
// object model has one TClassInfo: its name, its parent and its published
// properties (inherited ones first, then its own in declaration order). Form
// translation reads and writes string properties by name through it, and
// component streaming walks it, so a class publishes a property simply by
// registering it here.
//
// A class joins the model with two macros:
//
//   // TButton.h
//   class TButton : public TControl {
//     VCL_DECLARE_CLASS(TButton, TControl)
//   public:
//     ...
//   };
//
//   // TButton.cpp
//   VCL_DEFINE_CLASS(TButton)
//   void TButton::RegisterProperties(TPropertyRegistrar<TButton>& r) {
//     r.String("Caption", &TButton::Caption, &TButton::SetCaption);
//     r.Boolean("Default", &TButton::Default, &TButton::SetDefault).SetDefault(false);
//   }
//
// The parent named in VCL_DECLARE_CLASS must be the direct C++ base: putting a
// new class between two others means changing that one line in the class that
// moves down, nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/WideString.h"
#include "platform/vcl/SysSet.h"

class TObject;
class TClassInfo;
using TClass = const TClassInfo*;

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,  // short string
  tkSet,
  tkClass,
  tkMethod,  // an event
  tkWChar,
  tkLString,  // long string (AnsiString)
  tkWString,  // wide string
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray
};
using TTypeKinds = TSet<TTypeKind>;

constexpr TTypeKinds tkStrings{tkString, tkLString, tkWString};
constexpr TTypeKinds tkOrdinals{tkInteger, tkChar, tkEnumeration, tkSet, tkWChar, tkInt64};
constexpr TTypeKinds tkAny = TTypeKinds::FromInt(~uint64_t(0));

// An unknown or read-only property, or a property asked of no object.
class EPropertyError : public Exception {
public:
  using Exception::Exception;
};
// A property used as a kind it is not, or given a value outside its range.
class EPropertyConvertError : public Exception {
public:
  using Exception::Exception;
};

// One published property. The value travels through one of four channels by
// kind: ordinal (integers, characters, enumerations, sets, as int64), float,
// string (AnsiString; wide strings convert through UTF-8) and object. Events
// (tkMethod) are listed but carry no value: handlers are not streamed.
class TPropInfo {
public:
  // The ordinal default of a property that has none.
  static constexpr int64_t NoDefault = std::numeric_limits<int64_t>::min();

  TPropInfo(const TPropInfo&) = delete;
  TPropInfo& operator=(const TPropInfo&) = delete;

  const AnsiString& Name() const { return name_; }
  TTypeKind Kind() const { return kind_; }
  // The class that registered the property; it applies to that class and its descendants.
  TClass DeclaringClass() const { return declaringClass_; }
  bool IsReadable() const;
  bool IsWritable() const;

  // The value that component streaming leaves out (ordinal kinds only).
  int64_t Default() const { return default_; }
  bool HasDefault() const { return default_ != NoDefault; }
  TPropInfo& SetDefault(int64_t value) { default_ = value; return *this; }
  // The value names of an enumeration, indexed by ordinal.
  const std::vector<AnsiString>& EnumNames() const { return enumNames_; }

  // Typed access; each throws EPropertyConvertError when the kind does not use
  // that channel and EPropertyError when the property cannot be read or written.
  AnsiString GetString(const TObject& object) const;
  void SetString(TObject& object, const AnsiString& value) const;
  int64_t GetOrdinal(const TObject& object) const;
  void SetOrdinal(TObject& object, int64_t value) const;
  double GetFloat(const TObject& object) const;
  void SetFloat(TObject& object, double value) const;
  TObject* GetObject(const TObject& object) const;
  void SetObject(TObject& object, TObject* value) const;

private:
  template <class C>
  friend class TPropertyRegistrar;

  TPropInfo(AnsiString name, TTypeKind kind, TClass declaringClass)
      : name_(std::move(name)), kind_(kind), declaringClass_(declaringClass) {}
  [[noreturn]] void KindMismatch(const char* what) const;
  [[noreturn]] void NotReadable() const;
  [[noreturn]] void NotWritable() const;

  AnsiString name_;
  TTypeKind kind_;
  TClass declaringClass_;
  int64_t default_ = NoDefault;
  std::vector<AnsiString> enumNames_;

  std::function<int64_t(const TObject&)> getOrdinal_;
  std::function<void(TObject&, int64_t)> setOrdinal_;
  std::function<double(const TObject&)> getFloat_;
  std::function<void(TObject&, double)> setFloat_;
  std::function<AnsiString(const TObject&)> getString_;
  std::function<void(TObject&, const AnsiString&)> setString_;
  std::function<TObject*(const TObject&)> getObject_;
  std::function<void(TObject&, TObject*)> setObject_;
};
using PPropInfo = TPropInfo*;
using PPropList = TPropInfo**;

class TClassInfo {
public:
  using RegisterFunction = void (*)(TClassInfo&);

  // The parent's properties are taken over first; registerOwn then adds the
  // class's own (nullptr: none).
  TClassInfo(const char* name, TClass parent, RegisterFunction registerOwn);
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const AnsiString& ClassName() const { return name_; }
  TClass ClassParent() const { return parent_; }
  // True for the class itself and for every class derived from ancestor.
  bool InheritsFrom(TClass ancestor) const;

  int PropCount() const { return int(properties_.size()); }
  // Inherited properties first, each class's own in declaration order.
  const std::vector<TPropInfo*>& Properties() const { return properties_; }
  // Property names compare case-blind (ASCII), as identifiers do; nullptr when absent.
  TPropInfo* FindProperty(std::string_view name) const;

private:
  template <class C>
  friend class TPropertyRegistrar;

  // A property of the same name as an inherited one replaces it in its place.
  TPropInfo& Add(std::unique_ptr<TPropInfo> property);

  AnsiString name_;
  TClass parent_;
  std::vector<std::unique_ptr<TPropInfo>> own_;
  std::vector<TPropInfo*> properties_;
};

// ---- the registration helper ----

namespace TypInfoDetail {

template <class T>
concept SetLike = requires(const T& t) {
  { t.ToInt() } -> std::convertible_to<uint64_t>;
  T::FromInt(uint64_t(0));
};

[[noreturn]] void ThrowOutOfRange(const AnsiString& property, int64_t value);

// Calls a setter given as a member function, a callable (object, value), or a
// data member that is assigned.
template <class C, class S, class V>
void InvokeSetter(const S& set, C& object, V&& value) {
  if constexpr (std::is_member_object_pointer_v<S>)
    object.*set = std::forward<V>(value);
  else
    std::invoke(set, object, std::forward<V>(value));
}

}  // namespace TypInfoDetail

// Passed to a class's RegisterProperties. Getters are const member functions,
// data members or callables taking (const C&); setters are member functions,
// data members or callables taking (C&, value), or nullptr for a read-only
// property. Each call returns the new property for further settings.
template <class C>
class TPropertyRegistrar {
public:
  explicit TPropertyRegistrar(TClassInfo& info) : info_(info) {}

  template <class G, class S>
  TPropInfo& String(const char* name, G get, S set) { return AddString(name, tkLString, get, set); }
  template <class G, class S>
  TPropInfo& ShortString(const char* name, G get, S set) { return AddString(name, tkString, get, set); }
  template <class G, class S>
  TPropInfo& WideStr(const char* name, G get, S set) { return AddString(name, tkWString, get, set); }

  template <class G, class S>
  TPropInfo& Integer(const char* name, G get, S set) { return AddOrdinal(name, tkInteger, get, set, {}); }
  template <class G, class S>
  TPropInfo& Int64(const char* name, G get, S set) { return AddOrdinal(name, tkInt64, get, set, {}); }
  template <class G, class S>
  TPropInfo& Char(const char* name, G get, S set) { return AddOrdinal(name, tkChar, get, set, {}); }
  template <class G, class S>
  TPropInfo& WChar(const char* name, G get, S set) { return AddOrdinal(name, tkWChar, get, set, {}); }
  // names: the value names in ordinal order; they also bound the values a setter accepts.
  template <class G, class S>
  TPropInfo& Enumeration(const char* name, G get, S set, std::initializer_list<const char*> names) {
    return AddOrdinal(name, tkEnumeration, get, set, names);
  }
  template <class G, class S>
  TPropInfo& Boolean(const char* name, G get, S set) {
    return AddOrdinal(name, tkEnumeration, get, set, {"False", "True"});
  }
  template <class G, class S>
  TPropInfo& Set(const char* name, G get, S set) { return AddOrdinal(name, tkSet, get, set, {}); }

  template <class G, class S>
  TPropInfo& Float(const char* name, G get, S set) {
    auto& p = NewProperty(name, tkFloat);
    using T = ValueType<G>;
    p.getFloat_ = [get](const TObject& o) { return double(std::invoke(get, Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.setFloat_ = [set](TObject& o, double v) { TypInfoDetail::InvokeSetter(set, Self(o), T(v)); };
    return p;
  }

  // A property that holds an object (a font, a list, a linked component).
  template <class G, class S>
  TPropInfo& Object(const char* name, G get, S set) {
    auto& p = NewProperty(name, tkClass);
    using P = std::remove_pointer_t<ValueType<G>>;
    static_assert(std::is_convertible_v<P*, TObject*>, "an object property holds a TObject");
    p.getObject_ = [get](const TObject& o) -> TObject* { return std::invoke(get, Self(o)); };
    if constexpr (!std::is_null_pointer_v<S>) {
      const AnsiString propName = p.Name();
      p.setObject_ = [set, propName](TObject& o, TObject* v) {
        P* typed = nullptr;
        if (v) {
          typed = dynamic_cast<P*>(v);
          if (!typed) throw EPropertyConvertError("Invalid property value for " + propName);
        }
        TypInfoDetail::InvokeSetter(set, Self(o), typed);
      };
    }
    return p;
  }

  // An event: listed in the class's properties, without a value.
  TPropInfo& Event(const char* name) { return NewProperty(name, tkMethod); }

private:
  template <class G>
  using ValueType = std::remove_cvref_t<std::invoke_result_t<const G&, const C&>>;

  static const C& Self(const TObject& o) { return static_cast<const C&>(o); }
  static C& Self(TObject& o) { return static_cast<C&>(o); }

  TPropInfo& NewProperty(const char* name, TTypeKind kind) {
    return info_.Add(std::unique_ptr<TPropInfo>(new TPropInfo(name, kind, &info_)));
  }

  template <class G, class S>
  TPropInfo& AddString(const char* name, TTypeKind kind, G get, S set) {
    auto& p = NewProperty(name, kind);
    using T = ValueType<G>;
    p.getString_ = [get](const TObject& o) { return AnsiString(std::invoke(get, Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.setString_ = [set](TObject& o, const AnsiString& v) { TypInfoDetail::InvokeSetter(set, Self(o), T(v)); };
    return p;
  }

  template <class G, class S>
  TPropInfo& AddOrdinal(const char* name, TTypeKind kind, G get, S set, std::initializer_list<const char*> names) {
    auto& p = NewProperty(name, kind);
    for (const char* n : names) p.enumNames_.emplace_back(n);
    using T = ValueType<G>;
    p.getOrdinal_ = [get](const TObject& o) { return ToOrdinal<T>(std::invoke(get, Self(o))); };
    if constexpr (!std::is_null_pointer_v<S>) {
      const AnsiString propName = p.Name();
      const int64_t count = int64_t(names.size());
      p.setOrdinal_ = [set, propName, count](TObject& o, int64_t v) {
        TypInfoDetail::InvokeSetter(set, Self(o), FromOrdinal<T>(v, count, propName));
      };
    }
    return p;
  }

  template <class T>
  static int64_t ToOrdinal(const T& v) {
    if constexpr (TypInfoDetail::SetLike<T>)
      return int64_t(v.ToInt());
    else if constexpr (std::is_same_v<T, char>)
      return int64_t(static_cast<unsigned char>(v));
    else
      return static_cast<int64_t>(v);
  }

  // Refuses values the property's type cannot hold, so a bad stream or
  // language file never plants an impossible value.
  template <class T>
  static T FromOrdinal(int64_t v, int64_t nameCount, const AnsiString& propName) {
    if constexpr (TypInfoDetail::SetLike<T>) {
      return T::FromInt(uint64_t(v));
    } else if constexpr (std::is_same_v<T, bool>) {
      if (v != 0 && v != 1) TypInfoDetail::ThrowOutOfRange(propName, v);
      return v == 1;
    } else if constexpr (std::is_enum_v<T>) {
      if (nameCount > 0 && (v < 0 || v >= nameCount)) TypInfoDetail::ThrowOutOfRange(propName, v);
      using U = std::underlying_type_t<T>;
      if (!InRange<U>(v)) TypInfoDetail::ThrowOutOfRange(propName, v);
      return static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, char>) {
      if (v < 0 || v > 255) TypInfoDetail::ThrowOutOfRange(propName, v);
      return static_cast<char>(static_cast<unsigned char>(v));
    } else {
      static_assert(std::is_integral_v<T>, "an ordinal property holds an integer, enumeration, character or set");
      if (!InRange<T>(v)) TypInfoDetail::ThrowOutOfRange(propName, v);
      return static_cast<T>(v);
    }
  }

  template <class T>
  static bool InRange(int64_t v) {
    if constexpr (std::is_unsigned_v<T>)
      return v >= 0 && uint64_t(v) <= uint64_t(std::numeric_limits<T>::max());
    else
      return v >= int64_t(std::numeric_limits<T>::min()) && v <= int64_t(std::numeric_limits<T>::max());
  }

  TClassInfo& info_;
};

// Inside the class body, first: declares the class information members.
// Leaves the access at private, where a class body starts.
#define VCL_DECLARE_CLASS(cls, parent)                        \
 public:                                                      \
  using inherited = parent;                                   \
  static TClass StaticClass();                                \
  TClass ClassType() const override;                          \
                                                              \
 private:                                                     \
  static void RegisterProperties(TPropertyRegistrar<cls>& r);

// In the class's source file; RegisterProperties is defined beside it.
#define VCL_DEFINE_CLASS(cls)                                                                 \
  TClass cls::StaticClass() {                                                                 \
    static_assert(std::is_base_of_v<cls::inherited, cls> && !std::is_same_v<cls::inherited, cls>, \
                  #cls " must derive from the parent it names");                              \
    static const TClassInfo info(#cls, cls::inherited::StaticClass(), [](TClassInfo& ci) {    \
      TPropertyRegistrar<cls> r(ci);                                                          \
      cls::RegisterProperties(r);                                                             \
    });                                                                                       \
    return &info;                                                                             \
  }                                                                                           \
  TClass cls::ClassType() const { return cls::StaticClass(); }

// For a class that publishes nothing of its own.
#define VCL_DEFINE_CLASS_NO_PROPERTIES(cls) \
  VCL_DEFINE_CLASS(cls)                     \
  void cls::RegisterProperties(TPropertyRegistrar<cls>&) {}

// ---- reading and writing properties ----

// 0 for a null class or object.
int GetPropCount(TClass cls);
int GetPropCount(const TObject* object);
// Fills list with the class's properties in order (list holds GetPropCount
// entries); returns the count.
int GetPropInfos(TClass cls, PPropList list);
// The properties of the given kinds, in order.
std::vector<TPropInfo*> GetPropList(TClass cls, TTypeKinds kinds = tkAny);

// nullptr when the class publishes no property of that name (or of those kinds).
TPropInfo* GetPropInfo(TClass cls, std::string_view name, TTypeKinds kinds = tkAny);
TPropInfo* GetPropInfo(const TObject* object, std::string_view name, TTypeKinds kinds = tkAny);
bool IsPublishedProp(const TObject* object, std::string_view name);
// Throw EPropertyError for an unknown name.
TTypeKind PropType(const TObject* object, std::string_view name);
bool PropIsType(const TObject* object, std::string_view name, TTypeKind kind);

// By name these throw EPropertyError for a null object, an unknown name or a
// read-only property; with a TPropInfo also when it is no property of the
// object's class. A property of another kind throws EPropertyConvertError.
AnsiString GetStrProp(const TObject* object, const TPropInfo* prop);
AnsiString GetStrProp(const TObject* object, std::string_view name);
void SetStrProp(TObject* object, const TPropInfo* prop, const AnsiString& value);
void SetStrProp(TObject* object, std::string_view name, const AnsiString& value);

int64_t GetOrdProp(const TObject* object, const TPropInfo* prop);
int64_t GetOrdProp(const TObject* object, std::string_view name);
void SetOrdProp(TObject* object, const TPropInfo* prop, int64_t value);
void SetOrdProp(TObject* object, std::string_view name, int64_t value);

double GetFloatProp(const TObject* object, const TPropInfo* prop);
double GetFloatProp(const TObject* object, std::string_view name);
void SetFloatProp(TObject* object, const TPropInfo* prop, double value);
void SetFloatProp(TObject* object, std::string_view name, double value);

TObject* GetObjectProp(const TObject* object, const TPropInfo* prop);
TObject* GetObjectProp(const TObject* object, std::string_view name);
void SetObjectProp(TObject* object, const TPropInfo* prop, TObject* value);
void SetObjectProp(TObject* object, std::string_view name, TObject* value);

// Enumerations by value name; the number as text when it has no name.
AnsiString GetEnumProp(const TObject* object, std::string_view name);
// Throws EPropertyConvertError for a name the enumeration does not have.
void SetEnumProp(TObject* object, std::string_view name, std::string_view value);
// "" outside the names.
AnsiString GetEnumName(const TPropInfo* prop, int64_t value);
// -1 when absent; names compare case-blind.
int GetEnumValue(const TPropInfo* prop, std::string_view name);

// True when an ordinal property holds its default (streaming leaves it out).
bool IsDefaultPropValue(const TObject* object, const TPropInfo* prop);
