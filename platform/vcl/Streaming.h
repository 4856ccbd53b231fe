// Component streaming: a component's published properties, and those of the
// components it holds, written to a byte stream and read back, in the binary
// form of the classic component stream ("TPF0", then per component its class
// name, its name, its properties and its children). A windowed control holds
// the controls placed on it that belong to the root, and they are placed on
// it again when read; any other component holds the components it owns.
//
// Properties go out in the order of the class's published-property registry.
// A property that holds its default is left out: ordinals equal to their
// registered default, empty strings, zero floats, nil references and events.
// An object property that holds a plain persistent (a font, a pen) is written
// as its own properties under "Prop.Sub" names; one that holds a component is
// written as that component's name and resolved once the whole tree is read.
//
// Reading creates components by class name, so every class that may appear in
// a stream is registered first with RegisterClass<T>().
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Classes.h"

class EFilerError : public Exception {
public:
  using Exception::Exception;
};
class EReadError : public EFilerError {
public:
  using EFilerError::EFilerError;
};
class EWriteError : public EFilerError {
public:
  using EFilerError::EFilerError;
};
class EClassNotFound : public EFilerError {
public:
  using EFilerError::EFilerError;
};

// ---- classes by name ----

using TComponentFactory = TComponent* (*)(TComponent* owner);

// Registering a class again replaces its factory; names compare case-blind.
void RegisterClass(TClass cls, TComponentFactory create);
template <class T>
void RegisterClass() {
  RegisterClass(T::StaticClass(), [](TComponent* owner) -> TComponent* { return new T(owner); });
}
template <class... T>
void RegisterClasses() {
  (RegisterClass<T>(), ...);
}
void UnRegisterClass(TClass cls);
// nullptr when no class of that name is registered.
TClass GetClass(std::string_view name);
// Throws EClassNotFound "Class <name> not found".
TClass FindClass(std::string_view name);
// A new component of a registered class; throws EClassNotFound otherwise.
TComponent* CreateComponentByClass(TClass cls, TComponent* owner);

// ---- the value tags of the stream ----

enum TValueType : uint8_t {
  vaNull = 0,  // ends a list
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,  // 10-byte extended; read, never written
  vaString = 6,  // up to 255 bytes
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21
};

class TWriter;
class TReader;

// Data a class streams beside its published properties (a list's lines, a
// picture's bytes), under a name of its own. Applies to the class and its
// descendants; written after the published properties when hasData says so.
struct TDefinedProperty {
  TClass cls = nullptr;
  AnsiString name;
  std::function<bool(const TObject&)> hasData;
  std::function<void(TWriter&, const TObject&)> write;
  std::function<void(TReader&, TObject&)> read;
};
void DefineStreamedProperty(TDefinedProperty property);

// ---- writer and reader ----

class TWriter {
public:
  explicit TWriter(TStream& stream) : stream_(stream) {}

  // The whole tree of root: signature, root, its children.
  void WriteRootComponent(const TComponent* root);

  void WriteValue(TValueType type);
  // A length byte and at most 255 bytes; longer texts throw EWriteError.
  void WriteStr(std::string_view text);
  void WriteInteger(int64_t value);  // smallest integer tag that holds the value
  void WriteBoolean(bool value);
  void WriteFloat(double value);
  void WriteString(const AnsiString& value);
  void WriteIdent(std::string_view ident);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }

private:
  void WriteBytes(const void* data, size_t count);
  void WriteComponent(const TComponent* component, const TComponent* root);
  void WriteProperties(const TObject& object, const AnsiString& prefix, const TComponent* root, int depth);
  void WriteProperty(const TObject& object, const TPropInfo& prop, const AnsiString& prefix,
                     const TComponent* root, int depth);

  TStream& stream_;
};

class TReader {
public:
  explicit TReader(TStream& stream) : stream_(stream) {}

  // Reads a whole tree. With an instance, the root's properties go into it
  // (its class must be the stream's class); without, the root is created by
  // class name and belongs to owner. Throws EReadError for a damaged stream,
  // an unknown property or a value of the wrong kind, EClassNotFound for an
  // unregistered class; a root created here is freed again on failure.
  TComponent* ReadRootComponent(TComponent* instance, TComponent* owner = nullptr);

  TValueType ReadValue();
  TValueType NextValue();
  AnsiString ReadStr();
  int64_t ReadInteger();
  bool ReadBoolean();
  double ReadFloat();
  AnsiString ReadString();
  AnsiString ReadIdent();
  void ReadListBegin();
  void ReadListEnd();
  // Peeks at the next byte only: a list item may start with a name, whose
  // length byte is no value type.
  bool EndOfList();
  // Steps over one value of any kind.
  void SkipValue();

private:
  struct Fixup {
    TComponent* component;
    const TPropInfo* prop;
    TObject* object;
    AnsiString name;
  };

  void ReadBytes(void* data, size_t count);
  AnsiString ReadText(int64_t count);
  void ReadSignature();
  TComponent* ReadComponent(TComponent* parent, TComponent* instance, TComponent* root);
  void ReadProperty(TComponent* component, TComponent* root);
  void ReadPropValue(TComponent* component, TObject& object, const TPropInfo& prop);
  void ResolveFixups(TComponent* root);

  TStream& stream_;
  std::vector<Fixup> fixups_;
  std::vector<TComponent*> loaded_;
  int depth_ = 0;
};

// The stream forms of the classic stream class's WriteComponent/ReadComponent.
void WriteComponent(TStream& stream, const TComponent* component);
// Returns the instance, or the component created from the stream.
TComponent* ReadComponent(TStream& stream, TComponent* instance = nullptr, TComponent* owner = nullptr);

// The readable text form ("object Name: TClass ... end") of a binary stream,
// from input's position to the end of the component; throws EReadError for a
// damaged stream.
void ObjectBinaryToText(TStream& input, TStream& output);
AnsiString ComponentToText(const TComponent* component);
