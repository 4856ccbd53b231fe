// Pieces the service's dialog forms share: a modal dialog form, placing
// controls, a row of buttons, and the folder listings of the file and folder
// dialogs. Only the service's forms include this.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace uidialogs {

// A dialog form of the given client size, over the main form when one shows.
std::unique_ptr<TForm> NewDialogForm(const AnsiString& caption, int clientWidth, int clientHeight);

template <class T>
T* Place(TWinControl* parent, int left, int top, int width, int height) {
  auto* control = new T(parent);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kMargin = 8;

TButton* AddButton(TWinControl* parent, const AnsiString& caption, TModalResult result, int left, int top);
TLabel* AddLabel(TWinControl* parent, const AnsiString& caption, int left, int top);

// One entry of a folder, as the dialogs list it.
struct FolderEntry {
  std::string name;
  bool folder = false;
};

// The entries of a folder, sub-folders first, each group sorted bytewise;
// hidden names (a leading ".") are left out. Files only when they match one of
// the masks ("*.prj;*.txt"; an empty list takes every file). False when the
// folder cannot be read.
bool ListFolder(const std::string& folder, const std::vector<std::string>& masks, bool withFiles,
                std::vector<FolderEntry>* out);
// A mask list split at ";", blanks trimmed; "*.*" matches every name, as on Windows.
std::vector<std::string> SplitMasks(std::string_view masks);
// Extensions and names compare case-blind, as the masks of Windows dialogs do.
bool MatchesMask(std::string_view name, const std::string& mask);
// The folder a typed text names, taken in base unless absolute; "~" is the home folder.
std::string ResolveIn(const std::string& base, std::string_view typed);

}  // namespace uidialogs
