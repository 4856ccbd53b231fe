/*
 * Holds each class's table of published properties and reads or writes them by record or by name.
 * A class starts with its parent's table and adds or replaces entries; lookups then search that
 * one table without climbing the ancestors. The free functions first validate the object and
 * property through Checked or Named, then call the property's typed accessor, which tests the kind
 * before running the stored getter or setter. Lookups such as GetPropInfo answer null for an
 * unknown name, while the value functions throw.
 */
#include "platform/vcl/TypInfo.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Classes.h"

namespace {

// Folds only A to Z, independent of locale; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A property record may come from any class, so the object must descend from the declaring class
// before an accessor runs on it. The property is tested first because the later messages use its
// name.
const TPropInfo& Checked(const TObject* object, const TPropInfo* prop) {
  if (!prop) throw EPropertyError("No property given");
  if (!object) throw EPropertyError("Property " + prop->Name() + " asked of no object");
  if (!object->InheritsFrom(prop->DeclaringClass()))
    throw EPropertyError("Property " + prop->Name() + " does not belong to class " + object->ClassName());
  return *prop;
}

// Needs no ancestry test, unlike Checked, because the property is looked up in the object's own
// class.
const TPropInfo& Named(const TObject* object, std::string_view name) {
  if (!object) throw EPropertyError("Property " + AnsiString(name) + " asked of no object");
  const TPropInfo* prop = object->ClassType()->FindProperty(name);
  if (!prop) throw EPropertyError("Property " + AnsiString(name) + " does not exist");
  return *prop;
}

}  // namespace

namespace TypInfoDetail {

void ThrowOutOfRange(const AnsiString& property, int64_t value) {
  throw EPropertyConvertError("Invalid property value for " + property + ": " + AnsiString(value));
}

}  // namespace TypInfoDetail

// ---- TPropInfo ----

bool TPropInfo::IsReadable() const {
  return bool(getOrdinal_) || bool(getFloat_) || bool(getString_) || bool(getObject_);
}

bool TPropInfo::IsWritable() const {
  return bool(setOrdinal_) || bool(setFloat_) || bool(setString_) || bool(setObject_);
}

// Always throws, so the accessors below can call it, NotReadable and NotWritable without returning
// afterwards. The argument carries its own article, as in "an ordinal".
void TPropInfo::KindMismatch(const char* what) const {
  throw EPropertyConvertError("Property " + name_ + " is not " + what + " property");
}

void TPropInfo::NotReadable() const { throw EPropertyError("Property " + name_ + " cannot be read"); }

void TPropInfo::NotWritable() const { throw EPropertyError("Property " + name_ + " is read-only"); }

// The accessors share this order: a wrong kind raises EPropertyConvertError, and only then does a
// missing getter or setter raise EPropertyError.
AnsiString TPropInfo::GetString(const TObject& object) const {
  if (!tkStrings.Contains(kind_)) KindMismatch("a string");
  if (!getString_) NotReadable();
  return getString_(object);
}

void TPropInfo::SetString(TObject& object, const AnsiString& value) const {
  if (!tkStrings.Contains(kind_)) KindMismatch("a string");
  if (!setString_) NotWritable();
  setString_(object, value);
}

int64_t TPropInfo::GetOrdinal(const TObject& object) const {
  if (!tkOrdinals.Contains(kind_)) KindMismatch("an ordinal");
  if (!getOrdinal_) NotReadable();
  return getOrdinal_(object);
}

void TPropInfo::SetOrdinal(TObject& object, int64_t value) const {
  if (!tkOrdinals.Contains(kind_)) KindMismatch("an ordinal");
  if (!setOrdinal_) NotWritable();
  setOrdinal_(object, value);
}

double TPropInfo::GetFloat(const TObject& object) const {
  if (kind_ != tkFloat) KindMismatch("a floating-point");
  if (!getFloat_) NotReadable();
  return getFloat_(object);
}

void TPropInfo::SetFloat(TObject& object, double value) const {
  if (kind_ != tkFloat) KindMismatch("a floating-point");
  if (!setFloat_) NotWritable();
  setFloat_(object, value);
}

TObject* TPropInfo::GetObject(const TObject& object) const {
  if (kind_ != tkClass) KindMismatch("an object");
  if (!getObject_) NotReadable();
  return getObject_(object);
}

void TPropInfo::SetObject(TObject& object, TObject* value) const {
  if (kind_ != tkClass) KindMismatch("an object");
  if (!setObject_) NotWritable();
  setObject_(object, value);
}

// ---- TClassInfo ----

TClassInfo::TClassInfo(const char* name, TClass parent, RegisterFunction registerOwn)
    : name_(name), parent_(parent) {
  // The parent's list is copied once, so the parent must be fully registered by now; properties
  // added to it later do not reach this class. Own properties are registered after the copy so
  // that they can replace inherited ones.
  if (parent) properties_ = parent->properties_;
  if (registerOwn) registerOwn(*this);
}

// A class counts as its own ancestor. A null ancestor gives false, since the loop ends before
// comparing null.
bool TClassInfo::InheritsFrom(TClass ancestor) const {
  for (TClass c = this; c; c = c->parent_)
    if (c == ancestor) return true;
  return false;
}

TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (TPropInfo* p : properties_)
    if (SameName(p->Name().view(), name)) return p;
  return nullptr;
}

// own_ owns the property, while properties_ holds plain pointers, including the parent's. A
// redeclared name takes over the inherited slot: with A, B inherited, a new A leaves the order A,
// B. That order is also the one in which properties are streamed.
TPropInfo& TClassInfo::Add(std::unique_ptr<TPropInfo> property) {
  // Taken before the move, which leaves property null.
  TPropInfo* p = property.get();
  own_.push_back(std::move(property));
  auto same = std::find_if(properties_.begin(), properties_.end(),
                           [p](const TPropInfo* q) { return SameName(q->Name().view(), p->Name().view()); });
  if (same != properties_.end())
    *same = p;
  else
    properties_.push_back(p);
  return *p;
}

// ---- enumeration ----

int GetPropCount(TClass cls) { return cls ? cls->PropCount() : 0; }

int GetPropCount(const TObject* object) { return object ? GetPropCount(object->ClassType()) : 0; }

// Call with a null list to learn the count, then with room for that many pointers; the copy checks
// no bounds.
int GetPropInfos(TClass cls, PPropList list) {
  if (!cls) return 0;
  const auto& props = cls->Properties();
  if (list) std::copy(props.begin(), props.end(), list);
  return int(props.size());
}

std::vector<TPropInfo*> GetPropList(TClass cls, TTypeKinds kinds) {
  std::vector<TPropInfo*> result;
  if (!cls) return result;
  for (TPropInfo* p : cls->Properties())
    if (kinds.Contains(p->Kind())) result.push_back(p);
  return result;
}

// A property of the right name but a kind outside kinds also gives null.
TPropInfo* GetPropInfo(TClass cls, std::string_view name, TTypeKinds kinds) {
  if (!cls) return nullptr;
  TPropInfo* p = cls->FindProperty(name);
  return p && kinds.Contains(p->Kind()) ? p : nullptr;
}

TPropInfo* GetPropInfo(const TObject* object, std::string_view name, TTypeKinds kinds) {
  return object ? GetPropInfo(object->ClassType(), name, kinds) : nullptr;
}

bool IsPublishedProp(const TObject* object, std::string_view name) { return GetPropInfo(object, name) != nullptr; }

// Throws for an unknown name or a null object, and so does PropIsType; use IsPublishedProp to ask
// without an exception.
TTypeKind PropType(const TObject* object, std::string_view name) { return Named(object, name).Kind(); }

bool PropIsType(const TObject* object, std::string_view name, TTypeKind kind) { return PropType(object, name) == kind; }

// ---- values ----
// The object is const for reading only; the setters take it as given.

AnsiString GetStrProp(const TObject* object, const TPropInfo* prop) { return Checked(object, prop).GetString(*object); }
AnsiString GetStrProp(const TObject* object, std::string_view name) { return Named(object, name).GetString(*object); }

void SetStrProp(TObject* object, const TPropInfo* prop, const AnsiString& value) {
  Checked(object, prop).SetString(*object, value);
}
void SetStrProp(TObject* object, std::string_view name, const AnsiString& value) {
  Named(object, name).SetString(*object, value);
}

int64_t GetOrdProp(const TObject* object, const TPropInfo* prop) { return Checked(object, prop).GetOrdinal(*object); }
int64_t GetOrdProp(const TObject* object, std::string_view name) { return Named(object, name).GetOrdinal(*object); }

void SetOrdProp(TObject* object, const TPropInfo* prop, int64_t value) {
  Checked(object, prop).SetOrdinal(*object, value);
}
void SetOrdProp(TObject* object, std::string_view name, int64_t value) {
  Named(object, name).SetOrdinal(*object, value);
}

double GetFloatProp(const TObject* object, const TPropInfo* prop) { return Checked(object, prop).GetFloat(*object); }
double GetFloatProp(const TObject* object, std::string_view name) { return Named(object, name).GetFloat(*object); }

void SetFloatProp(TObject* object, const TPropInfo* prop, double value) {
  Checked(object, prop).SetFloat(*object, value);
}
void SetFloatProp(TObject* object, std::string_view name, double value) {
  Named(object, name).SetFloat(*object, value);
}

TObject* GetObjectProp(const TObject* object, const TPropInfo* prop) {
  return Checked(object, prop).GetObject(*object);
}
TObject* GetObjectProp(const TObject* object, std::string_view name) { return Named(object, name).GetObject(*object); }

void SetObjectProp(TObject* object, const TPropInfo* prop, TObject* value) {
  Checked(object, prop).SetObject(*object, value);
}
void SetObjectProp(TObject* object, std::string_view name, TObject* value) {
  Named(object, name).SetObject(*object, value);
}

// The ordinal is an index into the names. With three names, 0 to 2 give a name; -1 and 3 give an
// empty string.
AnsiString GetEnumName(const TPropInfo* prop, int64_t value) {
  if (!prop || value < 0 || value >= int64_t(prop->EnumNames().size())) return AnsiString();
  return prop->EnumNames()[size_t(value)];
}

// Returns the first match, ignoring ASCII case, or -1, which no valid index can equal.
int GetEnumValue(const TPropInfo* prop, std::string_view name) {
  if (!prop) return -1;
  const auto& names = prop->EnumNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (SameName(names[i].view(), name)) return int(i);
  return -1;
}

AnsiString GetEnumProp(const TObject* object, std::string_view name) {
  const TPropInfo& prop = Named(object, name);
  const int64_t value = prop.GetOrdinal(*object);
  AnsiString text = GetEnumName(&prop, value);
  // An ordinal without a name is shown as its number, so a value of 7 among three names gives "7".
  return text.IsEmpty() ? AnsiString(value) : text;
}

void SetEnumProp(TObject* object, std::string_view name, std::string_view value) {
  const TPropInfo& prop = Named(object, name);
  const int v = GetEnumValue(&prop, value);
  // Only names are accepted here, and the object stays untouched when the name is unknown.
  if (v < 0) throw EPropertyConvertError("Invalid property value for " + prop.Name() + ": " + AnsiString(value));
  prop.SetOrdinal(*object, v);
}

bool IsDefaultPropValue(const TObject* object, const TPropInfo* prop) {
  const TPropInfo& p = Checked(object, prop);
  // The order matters: the tests of kind and readability come before GetOrdinal, which would
  // throw. Properties that are not ordinals give false even when they hold an empty string or
  // zero, as do ordinals without a registered default.
  return tkOrdinals.Contains(p.Kind()) && p.HasDefault() && p.IsReadable() && p.GetOrdinal(*object) == p.Default();
}
