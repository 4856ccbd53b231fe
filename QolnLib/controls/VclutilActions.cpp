/*
 * Switches controls by action name. Do resolves the text to an action or a single entry, and Apply
 * turns the entry's settings into enabled and visible flags on its linked controls.
 */
#include "QolnLib/controls/VclutilActions.h"

#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/SStrings.h"
#include "platform/vcl/Controls.h"

namespace {

bool IsTrueSetting(const AnsiString& value) { return value == "true" || value == "True"; }

}  // namespace

void TActionControl::ENTRY::Apply(bool on) {
  const AnsiString enabled = settings.GetValue("Enabled");
  const AnsiString visible = settings.GetValue("Visible");
  for (int i = 0; i < controls.count; ++i) {
    TControl* control = controls.GetItem(i)->control;
    if (!control) continue;
    // The setting is compared with the switch: "True" with on false disables, "False" with on
    // false enables. An empty setting leaves that property alone.
    if (!enabled.IsEmpty()) control->SetEnabled(IsTrueSetting(enabled) == on);
    if (!visible.IsEmpty()) control->SetVisible(IsTrueSetting(visible) == on);
  }
}

TActionControl::ENTRY* TActionControl::ACTION::AddEntry(const AnsiString& name) {
  auto* entry = new ENTRY;
  entry->name = name;
  entries.Add(entry);
  return entry;
}

TActionControl::ACTION* TActionControl::AddAction(const AnsiString& name) {
  auto* action = new ACTION;
  action->name = name;
  actions.Add(action);
  return action;
}

void TActionControl::Do(const AnsiString& action, bool on) {
  SStrings parts(2);
  BreakList(action, parts, '.', false, true);
  // The dotted form does not call OnAction, and unknown names end it silently.
  if (parts.count == 2) {
    ACTION* found = actions.FindByName(parts[0]);
    if (!found) return;
    currentAction = parts[0];
    ENTRY* entry = found->entries.FindByName(parts[1]);
    if (!entry) return;
    currentEntry = parts[1];
    entry->Apply(on);
    return;
  }
  currentAction = action;
  ACTION* found = actions.FindByName(action);
  if (!found) {
    StopMessage("Неизвестная акция: " + action, "Stop");
    return;
  }
  if (OnAction) OnAction(action);
  // The count is read on each turn, so entries added by OnAction are applied too; the handler must
  // not remove the action.
  for (int i = 0; i < found->entries.count; ++i) found->entries.GetItem(i)->Apply(on);
}
