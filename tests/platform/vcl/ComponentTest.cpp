/*
 * Builds small owner trees and checks ownership, notifications, naming and class information by
 * what remains after a deletion, a move or a refused call. TProbe writes its destruction and the
 * notices it hears into a vector held by the test, so order can be compared as plain strings. Each
 * such vector is declared before the stack probes that point to it, because they still write to it
 * while the test unwinds. Children made with new belong to their owner, and a test deletes one by
 * hand only to watch the effect or once it has left its owner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

namespace {

// Records its own destruction and every notification it hears.
class TProbe : public TComponent {
  VCL_DECLARE_CLASS(TProbe, TComponent)

public:
  // The log is borrowed and may be null, which silences the probe. SetName runs once the owner is
  // set, so a name already used under that owner throws from here.
  TProbe(TComponent* owner, const char* name, std::vector<std::string>* log) : TComponent(owner), log_(log) {
    SetName(name);
  }
  // The name is read while the TComponent part is still whole; the base destructor runs only after
  // this body.
  ~TProbe() override {
    if (log_) log_->push_back("free " + std::string(Name().c_str()));
  }

  // A line reads hearer, sign, subject, as in "A -B". Notices about the probe itself are left out
  // of the log.
  void Notification(TComponent* component, TOperation operation) override {
    if (log_ && component != this)
      log_->push_back(Name().str() + (operation == opInsert ? " +" : " -") + component->Name().str());
    if (operation == opRemove && component == Partner) {
      // The state must be read before Partner is cleared. It tells a partner being deleted from
      // one that merely leaves its owner.
      PartnerWasDestroying = component->ComponentState().Contains(csDestroying);
      Partner = nullptr;
    }
    TComponent::Notification(component, operation);
  }

  // Not owned. The opRemove notice sets it to null, so it does not dangle after the partner is
  // deleted.
  TComponent* Partner = nullptr;
  bool PartnerWasDestroying = false;

private:
  std::vector<std::string>* log_;
};

VCL_DEFINE_CLASS_NO_PROPERTIES(TProbe)

class TMainForm : public TForm {
  VCL_DECLARE_CLASS(TMainForm, TForm)

public:
  using TForm::TForm;
};

VCL_DEFINE_CLASS_NO_PROPERTIES(TMainForm)

// Children that unregister from their container while they are freed: the
// container frees them from its own destructor, while its list still exists.
class TContainer;
class TItem : public TComponent {
  VCL_DECLARE_CLASS(TItem, TComponent)

public:
  // Both bodies stand below TContainer because they use its items and need the complete type.
  explicit TItem(TContainer* owner);
  ~TItem() override;

private:
  // The destructor goes through this pointer, so the container must still be whole when an item is
  // freed.
  TContainer* container_;
};

class TContainer : public TComponent {
  VCL_DECLARE_CLASS(TContainer, TComponent)

public:
  TContainer() : TComponent(nullptr) {}
  // Members are destroyed after this body but before the base destructor. Left to ~TComponent, the
  // items would erase themselves from a vector that no longer exists.
  ~TContainer() override { DestroyComponents(); }
  std::vector<TItem*> items;
};

VCL_DEFINE_CLASS_NO_PROPERTIES(TItem)
VCL_DEFINE_CLASS_NO_PROPERTIES(TContainer)

TItem::TItem(TContainer* owner) : TComponent(owner), container_(owner) { owner->items.push_back(this); }
TItem::~TItem() { std::erase(container_->items, this); }

TEST(Component, OwnerFreesOwnedComponentsLastFirst) {
  std::vector<std::string> log;
  auto* owner = new TProbe(nullptr, "Owner", &log);
  new TProbe(owner, "A", &log);
  auto* b = new TProbe(owner, "B", &log);
  new TProbe(b, "B1", &log);
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(b->Owner(), owner);
  EXPECT_EQ(b->ComponentIndex(), 1);
  // A component without an owner has no place in a list and reports -1.
  EXPECT_EQ(owner->ComponentIndex(), -1);

  // Drops the lines written while the tree was built, so only the deletion is compared.
  log.clear();
  delete owner;
  // A class's own destructor body runs first; then the owned components go,
  // the last first (B with its B1), and A, which remains, hears of B.
  const std::vector<std::string> expected = {"free Owner", "A -B", "free B", "free B1", "free A"};
  std::vector<std::string> frees;
  // Keeps the frees and the one notice whose place among them matters; the order of the other
  // notices is left open.
  for (const auto& line : log)
    if (line.rfind("free", 0) == 0 || line == "A -B") frees.push_back(line);
  EXPECT_EQ(frees, expected);
}

TEST(Component, DeletedComponentLeavesItsOwnerAndTheTreeHears) {
  std::vector<std::string> log;
  TProbe owner(nullptr, "Owner", &log);
  auto* a = new TProbe(&owner, "A", &log);
  auto* b = new TProbe(&owner, "B", &log);
  auto* b1 = new TProbe(b, "B1", &log);
  // B1 sits under B and its partner directly under Owner. No FreeNotification is asked for, so the
  // notice must come through the shared tree.
  b1->Partner = a;
  log.clear();

  delete a;
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  // The owner and the whole tree below it hear, down to B's own component.
  EXPECT_NE(std::find(log.begin(), log.end(), "Owner -A"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "B -A"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "B1 -A"), log.end());
  EXPECT_EQ(b1->Partner, nullptr);
  EXPECT_TRUE(b1->PartnerWasDestroying);
}

TEST(Component, RemoveAndInsertMoveWithoutFreeing) {
  std::vector<std::string> log;
  TProbe first(nullptr, "First", &log);
  TProbe second(nullptr, "Second", &log);
  auto* c = new TProbe(&first, "C", &log);
  log.clear();

  // The component still belongs to First here. Inserting it elsewhere takes it out of the old
  // list, and both owners hear of it.
  second.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 1);
  EXPECT_NE(std::find(log.begin(), log.end(), "First -C"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Second +C"), log.end());

  second.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(second.ComponentCount(), 0);
  first.RemoveComponent(c);  // not owned there: ignored
  // Without an owner nobody else frees the component, so the pointer takes it over. It is declared
  // last and thus goes before the log.
  std::unique_ptr<TProbe> kept(c);
}

TEST(Component, FreeNotificationAcrossOwners) {
  TComponent left(nullptr), right(nullptr);
  auto* watcher = new TProbe(&left, "Watcher", nullptr);
  auto* target = new TProbe(&right, "Target", nullptr);
  watcher->Partner = target;
  // The two trees have no common owner, so this link is what carries the news of the deletion from
  // one to the other.
  target->FreeNotification(watcher);
  EXPECT_TRUE(target->ComponentState().Contains(csFreeNotification));

  delete target;
  EXPECT_EQ(watcher->Partner, nullptr);

  // The link also ends when the listener goes first: no stale entry remains.
  auto* second = new TProbe(&right, "Second", nullptr);
  second->FreeNotification(watcher);
  delete watcher;
  delete second;
}

TEST(Component, HandlerThatFreesAnotherComponentIsSafe) {
  class TKiller : public TComponent {
  public:
    using TComponent::TComponent;
    std::vector<TComponent*> Victims;
    TComponent* Trigger = nullptr;
    void Notification(TComponent* component, TOperation operation) override {
      if (operation == opRemove && component == Trigger) {
        // The list is moved to a local before the deletes, because their own notices come back
        // into this method.
        auto victims = std::move(Victims);
        Victims.clear();
        for (TComponent* v : victims) delete v;
      }
      TComponent::Notification(component, operation);
    }
  };
  TComponent owner(nullptr);
  auto* first = new TComponent(&owner);
  auto* second = new TComponent(&owner);
  auto* trigger = new TComponent(&owner);
  auto* killer = new TKiller(&owner);
  killer->Victims = {first, second};
  killer->Trigger = trigger;
  // The killer is told first and frees two components below it mid-walk.
  delete trigger;
  // Four components were made. The test deletes the trigger and the handler deletes first and
  // second, so 4 - 3 = 1 is left.
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), killer);
}

TEST(Component, DerivedOwnerFreesItsComponentsWhileWhole) {
  auto container = std::make_unique<TContainer>();
  new TItem(container.get());
  new TItem(container.get());
  EXPECT_EQ(container->items.size(), 2u);
  container.reset();  // the items unregister from a living list
}

TEST(Component, FindComponentIsCaseBlindAndFlat) {
  TComponent owner(nullptr);
  auto* edit = new TComponent(&owner);
  edit->SetName("edPath");
  auto* inner = new TComponent(edit);
  inner->SetName("Inner");
  EXPECT_EQ(owner.FindComponent("edPath"), edit);
  EXPECT_EQ(owner.FindComponent("EDPATH"), edit);
  // Inner belongs to edit, and the search looks at direct components only.
  EXPECT_EQ(owner.FindComponent("Inner"), nullptr);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(edit->FindComponent("inner"), inner);
}

TEST(Component, NamesAreIdentifiersUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("Button1");

  // A leading digit, a space, a hyphen and a letter outside ASCII are each refused, and the name
  // stays as it was.
  for (const char* bad : {"1Button", "Button 1", "Knopf-2", "Ä"}) {
    EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
    EXPECT_EQ(b->Name(), "");
  }
  EXPECT_THROW(b->SetName("button1"), EComponentError);
  try {
    b->SetName("Button1");
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message, "A component named Button1 already exists");
  }
  // The search for duplicates must pass over the component itself, or this change of case would
  // clash with its own old name.
  a->SetName("BUTTON1");  // a new case of its own name
  EXPECT_EQ(a->Name(), "BUTTON1");
  b->SetName("_two2");
  b->SetName("");
  EXPECT_EQ(b->Name(), "");

  // The same name under another owner is fine; moving it here is not.
  TComponent other(nullptr);
  auto* twin = new TComponent(&other);
  twin->SetName("Button1");
  // The owner holds "BUTTON1" by now, so the clash is found without regard to case. The refused
  // move leaves the twin with its old owner.
  EXPECT_THROW(owner.InsertComponent(twin), EComponentError);
  EXPECT_EQ(twin->Owner(), &other);
}

TEST(Component, BadOwnershipRequestsFailCleanly) {
  TComponent root(nullptr);
  auto* child = new TComponent(&root);
  auto* grandChild = new TComponent(child);
  // Root owns child and child owns grandChild, so this would close a ring of owners.
  EXPECT_THROW(grandChild->InsertComponent(&root), EComponentError);
  EXPECT_THROW(child->InsertComponent(child), EComponentError);
  EXPECT_THROW(root.InsertComponent(nullptr), EComponentError);
  EXPECT_EQ(child->Owner(), &root);
  // Root has one component, so 0 is the only valid index.
  EXPECT_THROW(root.Components(1), EListError);
  EXPECT_THROW(root.Components(-1), EListError);
  // Removing null is ignored, while inserting null throws.
  root.RemoveComponent(nullptr);
  EXPECT_EQ(root.ComponentCount(), 1);
}

TEST(ClassInfo, NamesAndAncestry) {
  TMainForm form(nullptr);
  TComponent plain(nullptr);
  EXPECT_EQ(form.ClassName(), "TMainForm");
  EXPECT_TRUE(form.ClassNameIs("tmainform"));
  // Only the object's own class name is compared, not those of its ancestors.
  EXPECT_FALSE(form.ClassNameIs("TForm"));

  std::vector<std::string> chain;
  // TObject has no parent class, and the null it returns ends the walk.
  for (TClass c = form.ClassType(); c; c = c->ClassParent()) chain.push_back(c->ClassName().str());
  EXPECT_EQ(chain, (std::vector<std::string>{"TMainForm", "TForm", "TCustomForm", "TScrollingWinControl", "TWinControl",
                                             "TControl", "TComponent", "TPersistent", "TObject"}));

  EXPECT_TRUE(IsA<TForm>(&form));
  EXPECT_TRUE(IsA<TCustomForm>(&form));
  EXPECT_TRUE(IsA<TObject>(&plain));
  EXPECT_FALSE(IsA<TForm>(&plain));
  EXPECT_FALSE(IsA<TForm>(static_cast<TObject*>(nullptr)));
  EXPECT_TRUE(form.InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(plain.InheritsFrom(TCustomForm::StaticClass()));
  EXPECT_EQ(plain.ClassParent(), TPersistent::StaticClass());
}

TEST(Persistent, AssignWithoutSupportRefuses) {
  class TColorBox : public TPersistent {
  public:
    int Color = 0;
    void Assign(TPersistent* source) override {
      // The cast gives null for a null source as well as for a foreign type, so both go on to the
      // base method, which throws.
      if (auto* box = dynamic_cast<TColorBox*>(source)) {
        Color = box->Color;
        return;
      }
      TPersistent::Assign(source);
    }
  };
  TColorBox a, b;
  b.Color = 7;
  a.Assign(&b);
  EXPECT_EQ(a.Color, 7);

  TComponent component(nullptr);
  TForm form(nullptr);
  try {
    form.Assign(&component);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // The source is named first and the target second, each by its class name.
    EXPECT_EQ(e.Message, "Cannot assign a TComponent to a TForm");
  }
  EXPECT_THROW(form.Assign(nullptr), EConvertError);
}

}  // namespace
