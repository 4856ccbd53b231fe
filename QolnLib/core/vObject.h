// The three polymorphic roots of the library. FOBJECT and vNamedObject share
// the same four virtual operations in the same order (Clear, destructor,
// GetBodyAsText, SetBodyFromText), so lists and serialisers treat them alike.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

class vObject {
public:
  virtual ~vObject() = default;
};

class FOBJECT {
public:
  int32_t number = 0;
  AnsiString name;

  // Runs the root's own Clear: a derived override does not exist yet here.
  FOBJECT() { FOBJECT::Clear(); }
  virtual void Clear() { number = 0; name = AnsiString(); }
  virtual ~FOBJECT() = default;
  virtual AnsiString GetBodyAsText(const AnsiString& /*separator*/) { return AnsiString(); }
  virtual void SetBodyFromText(const AnsiString& /*a*/, const AnsiString& /*b*/) {}
};

class vNamedObject {
public:
  void* sparePointer = nullptr;
  AnsiString name;

  vNamedObject() = default;
  virtual void Clear() { sparePointer = nullptr; name = AnsiString(); }
  virtual ~vNamedObject() = default;
  virtual AnsiString GetBodyAsText(const AnsiString& /*separator*/) { return AnsiString(); }
  virtual void SetBodyFromText(const AnsiString& /*a*/, const AnsiString& /*b*/) {}
};
