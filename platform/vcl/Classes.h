// The roots of the object model: TObject (class name and is-a tests through
// its class information), TPersistent (Assign) and TComponent (a name, an
// owner that frees what it owns, and notification when a component goes).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/SysSet.h"
#include "platform/vcl/TypInfo.h"

// Objects of the model are reference objects: they are never copied.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static TClass StaticClass();
  virtual TClass ClassType() const;
  const AnsiString& ClassName() const { return ClassType()->ClassName(); }
  // Case-blind, as class names are identifiers.
  bool ClassNameIs(std::string_view name) const;
  TClass ClassParent() const { return ClassType()->ClassParent(); }
  // True for the object's own class and all its ancestors.
  bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
};

// The "is" test of the model; false for a null object.
template <class T>
bool IsA(const TObject* object) {
  return object && object->InheritsFrom(T::StaticClass());
}

class TPersistent : public TObject {
  VCL_DECLARE_CLASS(TPersistent, TObject)

public:
  // Copies source into this object. The base asks source to AssignTo this
  // object, and the base AssignTo refuses: a class that supports copying
  // overrides one of the two. Throws EConvertError "Cannot assign a <source>
  // to a <this>" (a null source reads "nil").
  virtual void Assign(TPersistent* source);

protected:
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(TPersistent* source);
};

class EComponentError : public Exception {
public:
  using Exception::Exception;
};
class EListError : public Exception {
public:
  using Exception::Exception;
};

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

// Ownership: a component made with an owner is inserted into the owner's
// Components and is freed by it; deleting a component first frees the
// components it owns, then leaves its owner. Whenever a component leaves an
// owner (freed or removed), the owner and every component in the owner's tree
// hear Notification(component, opRemove), so they can drop references to it;
// components of other owners hear of it through FreeNotification.
//
// Notification runs during destruction and must not throw. A derived class
// whose owned components reach back into it while they are freed calls
// DestroyComponents() from its own destructor, while it is still whole.
class TComponent : public TPersistent {
  VCL_DECLARE_CLASS(TComponent, TPersistent)

public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const AnsiString& Name() const { return name_; }
  // The name is empty or an identifier (a letter or "_", then letters, digits
  // and "_"), unique case-blind among the owner's components; otherwise
  // EComponentError is thrown and the name stays.
  virtual void SetName(const AnsiString& name);

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return int(components_.size()); }
  // Throws EListError outside 0..ComponentCount()-1.
  TComponent* Components(int index) const;
  // The position in the owner's Components; -1 without an owner.
  int ComponentIndex() const;

  // The owned component of that name (case-blind); nullptr for none or for an empty name.
  TComponent* FindComponent(std::string_view name) const;
  // Takes a component over from its present owner. Throws EComponentError when
  // the name is taken here or the component would come to own itself.
  void InsertComponent(TComponent* component);
  // Releases an owned component without freeing it; others are ignored.
  void RemoveComponent(TComponent* component);
  // Frees every owned component, the last first.
  void DestroyComponents();

  // component will hear Notification(this, opRemove) when this one is freed
  // (for references across owners). The link works both ways and ends when
  // either of the two is freed or it is removed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Hears that component is inserted into or removed from this component's
  // tree. The base passes the news on to every owned component.
  virtual void Notification(TComponent* component, TOperation operation);
  // Called once the component's properties have been read from a stream.
  virtual void Loaded();

  TComponentState ComponentState() const { return state_; }
  // For streaming and design-time modes (csLoading, csReading, csDesigning...).
  void SetComponentStateFlag(TComponentStateFlag flag, bool on);

  int32_t Tag = 0;

protected:
  // Marks the component as being destroyed (csDestroying).
  void Destroying() { state_ << csDestroying; }
  // Called on the owner before a name changes; the base refuses a duplicate.
  virtual void ValidateRename(TComponent* component, const AnsiString& currentName, const AnsiString& newName);

private:
  AnsiString name_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;  // owned
  std::vector<TComponent*> freeNotifies_;  // not owned
  TComponentState state_;
};
