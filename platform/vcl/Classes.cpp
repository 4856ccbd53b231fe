/*
 * Provides the base behaviour of the object model: copying that ends in an error unless a class
 * overrides it, and a tree of components joined by raw pointers. Ownership (owner_ and
 * components_) and free notification (freeNotifies_ in both partners) are each recorded on two
 * sides, and the methods change both sides together. Components leave an owner through
 * RemoveComponent, which sends opRemove while the component is still listed. Destruction cuts the
 * notification links first, then frees the owned components, then leaves the owner.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

bool IsValidIdent(std::string_view s) {
  if (s.empty() || !IsIdentStart(s.front())) return false;
  return std::all_of(s.begin() + 1, s.end(), IsIdentChar);
}

// An absent entry is no error; RemoveFreeNotification relies on this when the two components were
// never linked.
void EraseOne(std::vector<TComponent*>& list, TComponent* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}

}  // namespace

// ---- TObject ----

TClass TObject::StaticClass() {
  static const TClassInfo info("TObject", nullptr, nullptr);
  return &info;
}

TClass TObject::ClassType() const { return StaticClass(); }

bool TObject::ClassNameIs(std::string_view name) const { return SameText(ClassName(), AnsiString(name)); }

// ---- TPersistent ----

VCL_DEFINE_CLASS_NO_PROPERTIES(TPersistent)

void TPersistent::Assign(TPersistent* source) {
  // AssignError does not return, so the null source is never dereferenced below.
  if (!source) AssignError(nullptr);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) {
  if (!dest) throw EConvertError("Cannot assign a " + ClassName() + " to a nil");
  // Raised on dest with this object as the source, so the message names the two classes in the
  // direction of the copy.
  dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source) {
  const AnsiString from = source ? source->ClassName() : AnsiString("nil");
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

// ---- TComponent ----

VCL_DEFINE_CLASS(TComponent)

void TComponent::RegisterProperties(TPropertyRegistrar<TComponent>& r) {
  r.String("Name", &TComponent::Name, &TComponent::SetName);
  r.Integer("Tag", &TComponent::Tag, &TComponent::Tag).SetDefault(0);
}

// Insertion happens while only the TComponent part exists, so an opInsert handler must not use the
// component as its derived class. The name is still empty here, so it cannot clash.
TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

// The derived parts are already destroyed here, so those notified should use the pointer only to
// drop their references.
TComponent::~TComponent() {
  Destroying();
  // Both directions are cut before the news goes out, so a handler that
  // does not call the base cannot leave a dangling link behind.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    EraseOne(other->freeNotifies_, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // When the owner is doing the freeing, DestroyComponents has already cleared owner_, so this
  // step is for a component deleted directly.
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const AnsiString& name) {
  if (name_ == name) return;
  if (!name.IsEmpty() && !IsValidIdent(name.view()))
    throw EComponentError("'" + name + "' is not a valid component name");
  // Both checks come before the assignment, so a refused name leaves the old one in place.
  if (owner_) owner_->ValidateRename(this, name_, name);
  name_ = name;
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& currentName, const AnsiString& newName) {
  // A change of case alone, such as "ok" to "OK", passes here without a search. Clearing a name
  // passes below, as FindComponent finds nothing for an empty one.
  if (!component || component->owner_ != this || SameText(currentName, newName)) return;
  TComponent* holder = FindComponent(newName.view());
  if (holder && holder != component) throw EComponentError("A component named " + newName + " already exists");
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + AnsiString(index) + ")");
  return components_[size_t(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  return int(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  const AnsiString wanted(name);
  for (TComponent* c : components_)
    if (SameText(c->name_, wanted)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component) throw EComponentError("Cannot insert a null component");
  if (component->owner_ == this) return;
  // Walks up from this component through its owners. If A owns B, B->InsertComponent(A) meets A on
  // the second step and throws, which keeps the tree free of cycles.
  for (const TComponent* c = this; c; c = c->owner_)
    if (c == component) throw EComponentError("A component cannot own itself");
  if (!component->name_.IsEmpty() && FindComponent(component->name_.view()))
    throw EComponentError("A component named " + component->name_ + " already exists");
  // All refusals lie above this line, so a throw leaves the component with its previous owner.
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  // Sent after linking, so the new component is among those the base passes the news to.
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->owner_ != this) return;
  Notification(component, opRemove);
  EraseOne(components_, component);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    // The last entry is read afresh on each round, since handlers and destructors may change the
    // list.
    TComponent* c = components_.back();
    // Removed with notification, so the components that remain drop their
    // references to it before it goes.
    RemoveComponent(c);
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Searching one list is enough, because links are added to and removed from both lists together.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
    freeNotifies_.push_back(component);
    component->freeNotifies_.push_back(this);
  }
  state_ << csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  EraseOne(freeNotifies_, component);
  EraseOne(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // Dropping the link here keeps a component that has already heard of the removal through the
  // tree from being told again by the destructor.
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // A handler may free components, so the index is checked on every step.
  for (int i = ComponentCount() - 1; i >= 0; --i)
    if (i < ComponentCount()) components_[size_t(i)]->Notification(component, operation);
}

void TComponent::Loaded() { state_ >> csLoading; }

void TComponent::SetComponentStateFlag(TComponentStateFlag flag, bool on) {
  if (on)
    state_ << flag;
  else
    state_ >> flag;
}
