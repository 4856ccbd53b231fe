/*
 * Writes a component tree in the binary VCL form format and reads it back through the published
 * property tables. Each component is a class name, a name, a list of properties and a list of
 * children, both lists closed by vaNull, so writer and reader must change together. Classes that
 * the reader has to create must be registered first, and defined properties carry data that no
 * published property covers. References between components wait as fixups until the whole tree
 * exists; then the loading flags are cleared and Loaded is called.
 */
#include "platform/vcl/Streaming.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"

namespace {

// The writer puts these four bytes first, and the reader refuses a stream that starts with
// anything else.
constexpr char Signature[4] = {'T', 'P', 'F', '0'};
// Plain persistents nest inside each other only a few levels deep; a cycle
// between two of them must not recurse forever.
constexpr int MaxObjectDepth = 8;
// A damaged or hostile stream must not exhaust the stack with nested children.
constexpr int MaxChildDepth = 64;

// Orders class names without regard to case, so a stream that says tbutton finds a class
// registered as TButton.
struct CaseBlindLess {
  bool operator()(const AnsiString& a, const AnsiString& b) const { return CompareText(a, b) < 0; }
};

// The class is kept beside its factory so that lookups can tell it from another class of the same
// name.
struct ClassEntry {
  TClass cls;
  TComponentFactory create;
};

// The table is built on first use, so classes can register from static initialisers in other files
// whatever order those run in.
std::map<AnsiString, ClassEntry, CaseBlindLess>& ClassTable() {
  static std::map<AnsiString, ClassEntry, CaseBlindLess> table;
  return table;
}

// Kept in order of definition, which is also the order of writing. A new entry may move the list
// in memory, so a pointer from FindDefined must not be held across DefineStreamedProperty.
std::vector<TDefinedProperty>& DefinedProperties() {
  static std::vector<TDefinedProperty> list;
  return list;
}

// A property defined for a base class serves its descendants too. If two entries fit, the one
// defined first wins.
const TDefinedProperty* FindDefined(const TObject& object, std::string_view name) {
  for (const auto& d : DefinedProperties())
    if (object.InheritsFrom(d.cls) && SameText(d.name, AnsiString(name))) return &d;
  return nullptr;
}

bool IsAscii(std::string_view s) {
  // The bytes are taken as unsigned because plain char may be signed, and a byte from 0x80 up
  // would then be negative and pass the test.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// A Boolean is an enumeration whose two names are exactly False and True, in that order.
// WriteProperty gives these the short vaTrue and vaFalse tags instead of an identifier.
bool IsBooleanProp(const TPropInfo& prop) {
  const auto& names = prop.EnumNames();
  return prop.Kind() == tkEnumeration && names.size() == 2 && names[0] == "False" && names[1] == "True";
}

// Looks through a component's own list before going down into its children, so a direct child wins
// over a deeper one of the same name.
TComponent* FindInTree(TComponent* parent, const AnsiString& name) {
  if (TComponent* found = parent->FindComponent(name)) return found;
  for (int i = 0; i < parent->ComponentCount(); ++i)
    if (TComponent* found = FindInTree(parent->Components(i), name)) return found;
  return nullptr;
}

// What a component writes nested inside itself. A windowed control holds the
// controls placed on it that belong to the root (so a form's panels carry
// their own controls); the root adds what it owns that lies on no control;
// any other component holds what it owns.
std::vector<TComponent*> StreamChildren(const TComponent* component, const TComponent* root) {
  std::vector<TComponent*> children;
  if (auto* win = dynamic_cast<const TWinControl*>(component)) {
    // For a form that owns Panel1, Timer1 and a Button1 lying on Panel1, the form yields Panel1
    // here and Timer1 below, and Panel1 yields Button1. The owner test keeps out controls that a
    // composite control made for itself.
    for (int i = 0; i < win->ControlCount(); ++i)
      if (win->Controls(i)->Owner() == root) children.push_back(win->Controls(i));
    if (component != root) return children;
  }
  for (int i = 0; i < component->ComponentCount(); ++i) {
    TComponent* owned = component->Components(i);
    auto* control = dynamic_cast<TControl*>(owned);
    // A control with a parent is reached through that parent's list, so taking it here as well
    // would write it twice.
    if (control && control->Parent() && dynamic_cast<const TWinControl*>(component)) continue;
    children.push_back(owned);
  }
  return children;
}

}  // namespace

// ---- classes by name ----

void RegisterClass(TClass cls, TComponentFactory create) {
  if (!cls || !create) return;
  // A later registration under the same name, in whatever case, replaces the earlier one.
  ClassTable()[cls->ClassName()] = {cls, create};
}

void UnRegisterClass(TClass cls) {
  if (!cls) return;
  auto& table = ClassTable();
  auto it = table.find(cls->ClassName());
  // The entry goes only if it still holds this very class, so unregistering cannot remove another
  // class that has taken the name since.
  if (it != table.end() && it->second.cls == cls) table.erase(it);
}

TClass GetClass(std::string_view name) {
  auto& table = ClassTable();
  auto it = table.find(AnsiString(name));
  return it == table.end() ? nullptr : it->second.cls;
}

// GetClass answers null for an unknown name; this form throws, for callers that cannot go on
// without the class.
TClass FindClass(std::string_view name) {
  TClass cls = GetClass(name);
  if (!cls) throw EClassNotFound("Class " + AnsiString(name) + " not found");
  return cls;
}

TComponent* CreateComponentByClass(TClass cls, TComponent* owner) {
  if (!cls) throw EClassNotFound("Class not found");
  auto& table = ClassTable();
  auto it = table.find(cls->ClassName());
  // The name alone is not enough: an entry for another class of the same name would build the
  // wrong type.
  if (it == table.end() || it->second.cls != cls) throw EClassNotFound("Class " + cls->ClassName() + " not found");
  return it->second.create(owner);
}

void DefineStreamedProperty(TDefinedProperty property) {
  // An incomplete definition is dropped silently, so the loops that write and read can call these
  // functions without testing them.
  if (!property.cls || property.name.IsEmpty() || !property.write || !property.read) return;
  // Without a hasData test the property is written for each object of the class.
  if (!property.hasData) property.hasData = [](const TObject&) { return true; };
  DefinedProperties().push_back(std::move(property));
}

// ---- writer ----

void TWriter::WriteBytes(const void* data, size_t count) {
  if (count == 0) return;
  // A short write counts as a failure, since the reader could not find its place after a gap.
  if (stream_.Write(data, int32_t(count)) != int32_t(count)) throw EWriteError("Stream write error");
}

void TWriter::WriteValue(TValueType type) {
  const uint8_t b = type;
  WriteBytes(&b, 1);
}

void TWriter::WriteStr(std::string_view text) {
  // The length takes a single byte, which caps names at 255. The message quotes only the first 40
  // characters.
  if (text.size() > 255) throw EWriteError("Name too long for the component stream: " + AnsiString(text.substr(0, 40)));
  const uint8_t n = uint8_t(text.size());
  WriteBytes(&n, 1);
  WriteBytes(text.data(), text.size());
}

// Picks the smallest form that holds the value: with its tag, 127 takes two bytes, 128 takes three
// and 40000 takes five. ReadInteger accepts all four widths, so the choice does not matter to the
// reader.
void TWriter::WriteInteger(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) {
    WriteValue(vaInt8);
    const int8_t v = int8_t(value);
    WriteBytes(&v, 1);
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    WriteValue(vaInt16);
    const int16_t v = int16_t(value);
    WriteBytes(&v, 2);
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValue(vaInt32);
    const int32_t v = int32_t(value);
    WriteBytes(&v, 4);
  } else {
    WriteValue(vaInt64);
    WriteBytes(&value, 8);
  }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

void TWriter::WriteFloat(double value) {
  WriteValue(vaDouble);
  WriteBytes(&value, 8);
}

void TWriter::WriteString(const AnsiString& value) {
  const std::string_view s = value.view();
  // Only short ASCII text gets the one-byte length. Longer ASCII goes out as vaLString, and text
  // with other characters as vaUTF8String even when short, so that the tag tells the encoding.
  if (s.size() <= 255 && IsAscii(s)) {
    WriteValue(vaString);
    WriteStr(s);
    return;
  }
  if (s.size() > size_t(INT32_MAX)) throw EWriteError("String too long for the component stream");
  WriteValue(IsAscii(s) ? vaLString : vaUTF8String);
  const int32_t n = int32_t(s.size());
  WriteBytes(&n, 4);
  WriteBytes(s.data(), s.size());
}

void TWriter::WriteIdent(std::string_view ident) {
  WriteValue(vaIdent);
  WriteStr(ident);
}

void TWriter::WriteRootComponent(const TComponent* root) {
  if (!root) throw EWriteError("No component to write");
  WriteBytes(Signature, 4);
  // The root is passed twice: as the component to write and as the owner by which StreamChildren
  // picks controls at each level below.
  WriteComponent(root, root);
}

// The order is fixed by TReader::ReadComponent: header, published properties, defined properties,
// end mark, children, end mark. Defined properties share the first list, because the reader tells
// them apart only by looking up the name.
void TWriter::WriteComponent(const TComponent* component, const TComponent* root) {
  WriteStr(component->ClassName().view());
  WriteStr(component->Name().view());
  WriteProperties(*component, "", root, 0);
  for (const auto& d : DefinedProperties()) {
    if (!component->InheritsFrom(d.cls) || !d.hasData(*component)) continue;
    WriteStr(d.name.view());
    d.write(*this, *component);
  }
  WriteListEnd();
  for (TComponent* child : StreamChildren(component, root)) WriteComponent(child, root);
  WriteListEnd();
}

void TWriter::WriteProperties(const TObject& object, const AnsiString& prefix, const TComponent* root, int depth) {
  for (const TPropInfo* prop : object.ClassType()->Properties()) {
    // A component's name travels in its header.
    if (prop->DeclaringClass() == TComponent::StaticClass() && prop->Name() == "Name") continue;
    if (prop->IsReadable()) WriteProperty(object, *prop, prefix, root, depth);
  }
}

// Writes a name and its value, or nothing at all. Each test that can drop the property must
// therefore come before its name goes out, since a name without a value would put the reader out
// of step.
void TWriter::WriteProperty(const TObject& object, const TPropInfo& prop, const AnsiString& prefix,
                            const TComponent* root, int depth) {
  // A value taken from the parent (ParentFont, ParentColor, ParentShowHint
  // on) is the parent's, not the component's: it is not stored.
  if (const TPropInfo* follows = object.ClassType()->FindProperty(("Parent" + prop.Name()).view());
      follows && IsBooleanProp(*follows) && follows->IsReadable() && follows->GetOrdinal(object) != 0)
    return;
  // Nested properties carry the path to them: with the prefix "Font.", the property Color is
  // written as "Font.Color".
  const AnsiString name = prefix + prop.Name();
  switch (prop.Kind()) {
    case tkMethod:
    case tkUnknown:
    case tkVariant:
    case tkArray:
    case tkRecord:
    case tkInterface:
    case tkDynArray:
      return;  // handlers and compound values have no stream form here
    default:
      break;
  }
  // Objects are dealt with before the general IsWritable test, because an object property without
  // a setter can still hold writable properties of its own.
  if (prop.Kind() == tkClass) {
    TObject* value = prop.GetObject(object);
    if (!value) return;
    if (auto* ref = dynamic_cast<TComponent*>(value)) {
      // A reference: only a named component can be found again on reading.
      if (!prop.IsWritable() || ref->Name().IsEmpty()) return;
      WriteStr(name.view());
      WriteIdent(ref->Name().view());
      return;
    }
    // The component itself is at depth 0, so a path can hold up to eight dots; anything deeper is
    // left out without an error.
    if (depth >= MaxObjectDepth) return;
    WriteProperties(*value, name + ".", root, depth + 1);
    for (const auto& d : DefinedProperties()) {
      if (!value->InheritsFrom(d.cls) || !d.hasData(*value)) continue;
      WriteStr((name + "." + d.name).view());
      d.write(*this, *value);
    }
    return;
  }
  // A property without a setter could not be restored on reading, so it is not stored.
  if (!prop.IsWritable()) return;
  switch (prop.Kind()) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
      if (IsDefaultPropValue(&object, &prop)) return;
      const int64_t v = prop.GetOrdinal(object);
      WriteStr(name.view());
      if (prop.Kind() == tkEnumeration) {
        if (IsBooleanProp(prop)) {
          WriteBoolean(v != 0);
        } else {
          const AnsiString ident = GetEnumName(&prop, v);
          // A value without a name goes out as a number, which ReadPropValue accepts for
          // enumerations as well.
          if (ident.IsEmpty())
            WriteInteger(v);
          else
            WriteIdent(ident.view());
        }
      } else if (prop.Kind() == tkSet) {
        WriteValue(vaSet);
        const auto& names = prop.EnumNames();
        // Each set bit becomes one string: the value 5 has bits 0 and 2 and so gives the first and
        // third names. A bit past the names is written as its number, which the reader turns back
        // with ToIntDef.
        for (int bit = 0; bit < 64; ++bit) {
          if (!(uint64_t(v) >> bit & 1)) continue;
          if (size_t(bit) < names.size())
            WriteStr(names[size_t(bit)].view());
          else
            WriteStr(AnsiString(bit).view());
        }
        // The empty string ends the set; the reader takes elements until it meets one.
        WriteStr("");
      } else {
        WriteInteger(v);
      }
      return;
    }
    case tkFloat: {
      const double v = prop.GetFloat(object);
      // Zero counts as the default here and is left out, as the empty string is below.
      if (v == 0.0) return;
      WriteStr(name.view());
      WriteFloat(v);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString: {
      const AnsiString v = prop.GetString(object);
      if (v.IsEmpty()) return;
      WriteStr(name.view());
      WriteString(v);
      return;
    }
    default:
      return;
  }
}

// ---- reader ----

void TReader::ReadBytes(void* data, size_t count) {
  if (count == 0) return;
  if (stream_.Read(data, int32_t(count)) != int32_t(count)) throw EReadError("Stream read error");
}

AnsiString TReader::ReadText(int64_t count) {
  // The length comes from the stream, so it is held against the bytes that remain before memory is
  // set aside for it. A negative 32-bit count from a caller ends here too.
  if (count < 0 || count > stream_.Size() - stream_.Position()) throw EReadError("Stream read error");
  std::string s(size_t(count), '\0');
  ReadBytes(s.data(), s.size());
  return AnsiString(std::move(s));
}

TValueType TReader::ReadValue() {
  uint8_t b = 0;
  ReadBytes(&b, 1);
  // vaDouble is the highest tag accepted; a larger byte is refused before it becomes a TValueType.
  if (b > vaDouble) throw EReadError("Invalid property value");
  return TValueType(b);
}

// Looks one byte ahead and steps back, so the stream must be able to seek. The caller still has to
// consume the end mark.
bool TReader::EndOfList() {
  uint8_t b = 0;
  ReadBytes(&b, 1);
  stream_.Seek(-1, soFromCurrent);
  return b == vaNull;
}

// Shows the tag without consuming it, so the read method chosen by it can read the tag again
// itself.
TValueType TReader::NextValue() {
  const TValueType v = ReadValue();
  stream_.Seek(-1, soFromCurrent);
  return v;
}

AnsiString TReader::ReadStr() {
  uint8_t n = 0;
  ReadBytes(&n, 1);
  return ReadText(n);
}

int64_t TReader::ReadInteger() {
  switch (ReadValue()) {
    case vaInt8: {
      int8_t v;
      ReadBytes(&v, 1);
      return v;
    }
    case vaInt16: {
      int16_t v;
      ReadBytes(&v, 2);
      return v;
    }
    case vaInt32: {
      int32_t v;
      ReadBytes(&v, 4);
      return v;
    }
    case vaInt64: {
      int64_t v;
      ReadBytes(&v, 8);
      return v;
    }
    default:
      throw EReadError("Invalid property value");
  }
}

bool TReader::ReadBoolean() {
  const TValueType v = ReadValue();
  if (v == vaTrue) return true;
  if (v == vaFalse) return false;
  throw EReadError("Invalid property value");
}

// A whole number may stand where a float is expected. It is only peeked at first, because
// ReadInteger wants to read the tag itself.
double TReader::ReadFloat() {
  switch (NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      return double(ReadInteger());
    default:
      break;
  }
  switch (ReadValue()) {
    case vaDouble:
    case vaDate: {
      double v;
      ReadBytes(&v, 8);
      return v;
    }
    case vaSingle: {
      float v;
      ReadBytes(&v, 4);
      return v;
    }
    case vaCurrency: {
      int64_t v;
      ReadBytes(&v, 8);
      // Currency is a 64-bit integer in ten-thousandths: 12500 reads as 1.25.
      return double(v) / 10000.0;
    }
    case vaExtended: {
      // 64-bit mantissa with explicit leading bit, then sign and 15-bit exponent.
      uint8_t b[10];
      ReadBytes(b, 10);
      uint64_t mantissa;
      std::memcpy(&mantissa, b, 8);
      const int exponent = (b[8] | (b[9] & 0x7F) << 8);
      const bool negative = b[9] & 0x80;
      if (exponent == 0 && mantissa == 0) return negative ? -0.0 : 0.0;
      // The mantissa is a whole number with its top bit worth one, so 63 comes off along with the
      // bias of 16383. For 1.0 the mantissa is 2 to the 63rd and the exponent 16383, giving a
      // scale of -63 and the result 1.
      const double v = std::ldexp(double(mantissa), exponent - 16383 - 63);
      return negative ? -v : v;
    }
    default:
      throw EReadError("Invalid property value");
  }
}

AnsiString TReader::ReadString() {
  switch (ReadValue()) {
    case vaString:
      return ReadStr();
    case vaLString:
    case vaUTF8String: {
      int32_t n = 0;
      ReadBytes(&n, 4);
      return ReadText(n);
    }
    case vaWString: {
      int32_t n = 0;
      ReadBytes(&n, 4);
      // The count is in UTF-16 units of two bytes, so 3 units need 6 bytes. It is widened before
      // doubling because a large count would overflow 32 bits.
      if (n < 0 || int64_t(n) * 2 > stream_.Size() - stream_.Position()) throw EReadError("Stream read error");
      std::u16string units(size_t(n), u'\0');
      ReadBytes(units.data(), units.size() * 2);
      return WideToUtf8(WideString(std::move(units)));
    }
    default:
      throw EReadError("Invalid property value");
  }
}

// Tags that carry no text answer with their word, so a Boolean stored as vaTrue can be looked up
// by name like any other enumeration value.
AnsiString TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent:
      return ReadStr();
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaNil:
      return "nil";
    case vaNull:
      return "Null";
    default:
      throw EReadError("Invalid property value");
  }
}

void TReader::ReadListBegin() {
  if (ReadValue() != vaList) throw EReadError("Invalid property value");
}

void TReader::ReadListEnd() {
  if (ReadValue() != vaNull) throw EReadError("Invalid property value");
}

// Consumes exactly one value, with all that is nested in it, so that the stream stands at the next
// property name. Most cases hand over to the matching reader, which takes the peeked tag itself.
void TReader::SkipValue() {
  switch (NextValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      ReadValue();
      return;
    case vaList:
      ReadValue();
      while (!EndOfList()) SkipValue();
      ReadValue();
      return;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      ReadInteger();
      return;
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate:
    case vaDouble:
      ReadFloat();
      return;
    case vaString:
    case vaLString:
    case vaUTF8String:
    case vaWString:
      ReadString();
      return;
    case vaIdent:
      ReadIdent();
      return;
    case vaBinary: {
      ReadValue();
      int32_t n = 0;
      ReadBytes(&n, 4);
      // The text is thrown away; ReadText serves to check the length and move past the bytes.
      ReadText(n);
      return;
    }
    case vaSet:
      ReadValue();
      while (!ReadStr().IsEmpty()) {
      }
      return;
    case vaCollection:
      ReadValue();
      while (!EndOfList()) {
        // An item may start with an integer before its list of names and values.
        if (NextValue() >= vaInt8 && NextValue() <= vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      return;
  }
}

void TReader::ReadSignature() {
  char sig[4] = {};
  if (stream_.Read(sig, 4) != 4 || std::memcmp(sig, Signature, 4) != 0) throw EReadError("Invalid stream format");
}

// Fills instance, or creates a component of the class the stream names when instance is null. A
// created root is destroyed again if reading fails, while an instance passed in keeps whatever was
// set up to that point.
TComponent* TReader::ReadRootComponent(TComponent* instance, TComponent* owner) {
  fixups_.clear();
  loaded_.clear();
  depth_ = 0;
  ReadSignature();
  std::unique_ptr<TComponent> created;
  TComponent* root = instance;
  // The class name is read ahead only to learn what to create; the position is put back because
  // ReadComponent reads the header itself.
  const int64_t start = stream_.Position();
  const AnsiString className = ReadStr();
  if (!root) {
    created.reset(CreateComponentByClass(FindClass(className.view()), owner));
    root = created.get();
  }
  stream_.SetPosition(start);
  try {
    ReadComponent(nullptr, root, root);
    ResolveFixups(root);
  } catch (...) {
    // The flags must not outlive a failed read, or components that survive it would go on behaving
    // as if they were loading.
    for (TComponent* c : loaded_) {
      c->SetComponentStateFlag(csReading, false);
      c->SetComponentStateFlag(csLoading, false);
    }
    throw;
  }
  for (TComponent* c : loaded_) {
    c->SetComponentStateFlag(csReading, false);
    c->SetComponentStateFlag(csLoading, false);
  }
  // A separate pass, so that no component in the tree is still marked as loading when the first
  // Loaded runs. Parents come before their children, in the order they were read.
  for (TComponent* c : loaded_) c->Loaded();
  loaded_.clear();
  // Ownership passes to the caller only now, so an exception from Loaded still destroys a created
  // root.
  created.release();
  return root;
}

TComponent* TReader::ReadComponent(TComponent* parent, TComponent* instance, TComponent* root) {
  // ReadRootComponent sets the count back to zero, so it need not be lowered when an exception
  // leaves this method.
  if (++depth_ > MaxChildDepth) throw EReadError("Components nested too deeply");
  const AnsiString className = ReadStr();
  const AnsiString name = ReadStr();
  TComponent* component = instance;
  if (!component && parent) {
    // Controls on a windowed control belong to the root and lie on that
    // control; other components belong to the component that holds them.
    auto* parentWin = dynamic_cast<TWinControl*>(parent);
    // GetClass is used because an unregistered class is no error yet: a child that already exists
    // needs no factory. Creating one goes through FindClass, which throws.
    TClass cls = GetClass(className.view());
    const bool placed = parentWin && cls && cls->InheritsFrom(TControl::StaticClass());
    TComponent* owner = placed ? root : parent;
    // A child that already exists (made by its owner's constructor) takes the
    // stream's values; any other is created.
    if (TComponent* existing = name.IsEmpty() ? nullptr : owner->FindComponent(name.view())) {
      if (!existing->ClassNameIs(className.view()))
        throw EReadError("Component " + name + " is a " + existing->ClassName() + ", the stream holds a " + className);
      component = existing;
    } else {
      // Held by a smart pointer until it has its name, because SetName throws on a name that is
      // taken or not valid.
      std::unique_ptr<TComponent> made(CreateComponentByClass(FindClass(className.view()), owner));
      if (!name.IsEmpty()) {
        try {
          made->SetName(name);
        } catch (const EComponentError& e) {
          throw EReadError(e.Message);
        }
      }
      component = made.release();
    }
    if (placed) {
      auto* control = static_cast<TControl*>(component);
      try {
        // The parent is set before any property is read, and is left alone when it is already the
        // right one.
        if (control->Parent() != parentWin) control->SetParent(parentWin);
      } catch (const Exception& e) {
        throw EReadError("Error reading " + name + ": " + e.Message);
      }
    }
  } else if (!component->ClassNameIs(className.view())) {
    throw EReadError("Cannot read a " + className + " into a " + component->ClassName());
  } else if (component->Name().IsEmpty() && !name.IsEmpty()) {
    try {
      component->SetName(name);
    } catch (const EComponentError&) {
      // the stream's name is taken by a sibling: the instance stays unnamed
    }
  }
  component->SetComponentStateFlag(csLoading, true);
  component->SetComponentStateFlag(csReading, true);
  // Listed as soon as the flags are set, so the clean-up in ReadRootComponent reaches this
  // component even if its first property fails.
  loaded_.push_back(component);
  while (!EndOfList()) ReadProperty(component, root);
  ReadValue();
  while (!EndOfList()) ReadComponent(component, nullptr, root);
  ReadValue();
  --depth_;
  return component;
}

void TReader::ReadProperty(TComponent* component, TComponent* root) {
  (void)root;
  const AnsiString path = ReadStr();
  try {
    TObject* object = component;
    std::string_view rest = path.view();
    // Walks all but the last part of the path: for "Font.Color" it steps into the Font object and
    // leaves Color to be looked up there.
    for (size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
      const std::string_view part = rest.substr(0, dot);
      const TPropInfo* prop = object->ClassType()->FindProperty(part);
      if (!prop || prop->Kind() != tkClass) throw EReadError("Property " + path + " does not exist");
      TObject* inner = prop->GetObject(*object);
      // The writer stores a component as a reference and never as a path into it, so a path that
      // leads through one is refused.
      if (!inner || dynamic_cast<TComponent*>(inner)) throw EReadError("Property " + path + " does not exist");
      object = inner;
      rest = rest.substr(dot + 1);
    }
    // Published properties come first; a defined one is tried only when the last object on the
    // path has no property of that name.
    if (const TPropInfo* prop = object->ClassType()->FindProperty(rest)) {
      ReadPropValue(component, *object, *prop);
    } else if (const TDefinedProperty* defined = FindDefined(*object, rest)) {
      defined->read(*this, *object);
    } else {
      throw EReadError("Property " + path + " does not exist");
    }
  } catch (const EReadError& e) {
    throw EReadError("Error reading " + component->Name() + "." + path + ": " + e.Message);
  } catch (const Exception& e) {
    throw EReadError("Error reading " + component->Name() + "." + path + ": " + e.Message);
  }
}

void TReader::ReadPropValue(TComponent* component, TObject& object, const TPropInfo& prop) {
  switch (prop.Kind()) {
    case tkInteger:
    case tkInt64:
    case tkWChar:
      prop.SetOrdinal(object, ReadInteger());
      return;
    case tkChar:
      if (NextValue() == vaString) {
        const AnsiString s = ReadString();
        if (s.Length() != 1) throw EReadError("Invalid property value");
        // AnsiString counts from 1, so this is the first character. The cast keeps characters from
        // 0x80 up from becoming negative ordinals.
        prop.SetOrdinal(object, static_cast<unsigned char>(s[1]));
      } else {
        prop.SetOrdinal(object, ReadInteger());
      }
      return;
    case tkEnumeration: {
      const TValueType next = NextValue();
      // The range test relies on vaInt8, vaInt16 and vaInt32 being consecutive tags.
      if (next >= vaInt8 && next <= vaInt32) {
        prop.SetOrdinal(object, ReadInteger());
        return;
      }
      const AnsiString ident = ReadIdent();
      const int v = GetEnumValue(&prop, ident.view());
      if (v < 0) throw EReadError("Invalid property value " + ident);
      prop.SetOrdinal(object, v);
      return;
    }
    case tkSet: {
      if (ReadValue() != vaSet) throw EReadError("Invalid property value");
      uint64_t bits = 0;
      for (AnsiString element = ReadStr(); !element.IsEmpty(); element = ReadStr()) {
        // A name is tried first and a number second. The bits are gathered and set in one call, so
        // members that the stream does not list are cleared.
        int bit = GetEnumValue(&prop, element.view());
        if (bit < 0) bit = element.ToIntDef(-1);
        if (bit < 0 || bit > 63) throw EReadError("Invalid property value " + element);
        bits |= uint64_t(1) << bit;
      }
      prop.SetOrdinal(object, int64_t(bits));
      return;
    }
    case tkFloat:
      prop.SetFloat(object, ReadFloat());
      return;
    case tkString:
    case tkLString:
    case tkWString:
      prop.SetString(object, ReadString());
      return;
    case tkClass: {
      const TValueType next = NextValue();
      if (next == vaNil) {
        ReadValue();
        prop.SetObject(object, nullptr);
        return;
      }
      if (next != vaIdent) throw EReadError("Invalid property value");
      if (!prop.IsWritable()) throw EReadError("Property " + prop.Name() + " is read-only");
      // The component named may come later in the stream, so only the name is noted. The object's
      // address is kept as well and must stay valid until ResolveFixups runs.
      fixups_.push_back({component, &prop, &object, ReadIdent()});
      return;
    }
    case tkMethod:
      SkipValue();  // handlers are not streamed
      return;
    default:
      throw EReadError("Property " + prop.Name() + " cannot be read from a stream");
  }
}

void TReader::ResolveFixups(TComponent* root) {
  for (const Fixup& f : fixups_) {
    // The root itself is tried first, then the tree below it, and last the components that the
    // root's owner holds directly, such as another form.
    TComponent* target = SameText(root->Name(), f.name) ? root : FindInTree(root, f.name);
    if (!target && root->Owner()) target = root->Owner()->FindComponent(f.name.view());
    // A reference to a component outside the tree stays as it was.
    if (!target) continue;
    try {
      f.prop->SetObject(*f.object, target);
    } catch (const Exception& e) {
      throw EReadError("Error reading " + f.component->Name() + "." + f.prop->Name() + ": " + e.Message);
    }
  }
  fixups_.clear();
}

// ---- stream forms ----

void WriteComponent(TStream& stream, const TComponent* component) {
  TWriter writer(stream);
  writer.WriteRootComponent(component);
}

TComponent* ReadComponent(TStream& stream, TComponent* instance, TComponent* owner) {
  TReader reader(stream);
  return reader.ReadRootComponent(instance, owner);
}
