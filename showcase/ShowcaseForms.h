// The showcase's forms, each made whole with its controls. The name is the
// picture's file name when the forms are rendered without a display.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TForm;

namespace showcase {

struct NamedForm {
  std::string name;
  std::unique_ptr<TForm> form;
};

// The platform's standard controls.
std::unique_ptr<TForm> MakeStandardControlsForm();
// Knobs, a check-box knob, sliders and image buttons in their states.
std::unique_ptr<TForm> MakeKnobsForm();
// Arrows between points, one with a centre image and its activity meter.
std::unique_ptr<TForm> MakeArrowsForm();
// A list with header columns, the file item box and the tree view.
std::unique_ptr<TForm> MakeListsForm();
// A panel in a scroll box: drag it or turn the wheel; wallpaper, selections, focus.
std::unique_ptr<TForm> MakeFlexPanelForm();
// The text edit control with C++ source, and one with plain text, to type in.
std::unique_ptr<TForm> MakeEditorForm();
// The preset combo box with its save and delete buttons: presets hold a memo's text.
std::unique_ptr<TForm> MakePresetsForm();

// The grid: a sheet with fixed header rows and columns, a hidden column, a
// selection, external scroll bars and the popup commands.
std::unique_ptr<TForm> MakeGridForm();

// A book of three sheets: tabs between movement buttons below the grid, sort
// buttons in the heads, numerators, a formula column, a parameter array.
std::unique_ptr<TForm> MakeBookForm();

std::vector<NamedForm> MakeAllForms();

}  // namespace showcase
