// The open, save and folder dialogs: a folder line with an "Up" button over
// the folder's list, and for files a name line and the filter's type list.
// Return in the folder line goes to the folder typed; in the list (or a
// double click) it enters a folder; elsewhere it takes the answer. A typed
// name counts from the folder shown, a typed folder is entered, and a typed
// mask ("*.log") filters the list.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/vcl/InteractiveUiService.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/UiDialogParts.h"

using namespace uidialogs;

namespace {

namespace fs = std::filesystem;

constexpr const char* kParent = "..";

// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing.
bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string CurrentFolder() {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return error ? std::string("/") : here.string();
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

// The folder line, its "Up" button and the list of the folder's entries.
class FolderBrowser {
public:
  // The button and list handlers hold this, so the browser must stay at one address while the form
  // can still fire events.
  FolderBrowser(TForm* form, int width, int listHeight, bool withFiles, bool multiSelect)
      : withFiles_(withFiles) {
    TLabel* lookIn = AddLabel(form, "Look &in:", kMargin, kMargin + 4);
    folderEdit_ = Place<TEdit>(form, 72, kMargin, width - 72 - kButtonWidth - kMargin, 21);
    lookIn->SetFocusControl(folderEdit_);
    up_ = AddButton(form, "&Up", mrNone, width - kButtonWidth, kMargin - 1);
    up_->OnClick = [this](TObject*) { Enter(ResolveIn(folder_, kParent)); };
    list_ = Place<TListBox>(form, kMargin, 2 * kMargin + 21, width - kMargin, listHeight);
    list_->SetMultiSelect(multiSelect);
    list_->OnDblClick = [this](TObject*) {
      if (!EnterSelectedFolder() && OnFileChosen) OnFileChosen();
    };
    list_->OnClick = [this](TObject*) {
      if (OnSelection) OnSelection();
    };
  }

  TListBox* List() const { return list_; }
  TEdit* FolderEdit() const { return folderEdit_; }
  const std::string& Folder() const { return folder_; }
  int Bottom() const { return list_->Top() + list_->Height(); }

  void SetMasks(std::vector<std::string> masks) {
    masks_ = std::move(masks);
    Fill();
  }

  // Shows another folder; one that cannot be read leaves the list as it was.
  bool Enter(const std::string& folder) {
    // Read into a local list first: on failure folder_, entries_ and the shown rows still belong
    // together.
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, masks_, withFiles_, &entries)) return false;
    folder_ = folder;
    entries_ = std::move(entries);
    // The parent row goes into entries_ as well, so row i of the list and entries_[i] stay the
    // same entry; the selection methods index by that. The root has no parent and gets no such
    // row.
    if (folder_ != "/") entries_.insert(entries_.begin(), FolderEntry{kParent, true});
    folderEdit_->SetText(folder_.c_str());
    list_->Items()->BeginUpdate();
    list_->Clear();
    // The slash is for show: entries_ keeps the bare name, which is what gets resolved later.
    for (const FolderEntry& e : entries_) list_->Items()->Add((e.folder && e.name != kParent ? e.name + "/" : e.name).c_str());
    list_->Items()->EndUpdate();
    list_->SetItemIndex(-1);
    return true;
  }
  void Fill() { Enter(folder_); }

  // The selected entry when it is a folder: entered. False when it is none.
  bool EnterSelectedFolder() {
    // True tells the caller that the row was a folder, even if Enter could not read it, so it is
    // not taken for a file.
    const int i = list_->ItemIndex();
    if (i < 0 || size_t(i) >= entries_.size() || !entries_[size_t(i)].folder) return false;
    // With several rows selected the focused one alone does not decide; the caller goes on to the
    // selected files.
    if (list_->MultiSelect() && list_->SelCount() > 1) return false;
    Enter(ResolveIn(folder_, entries_[size_t(i)].name));
    return true;
  }
  // The selected entry when it is a folder other than "..".
  std::string SelectedFolder() const {
    const int i = list_->ItemIndex();
    if (i < 0 || size_t(i) >= entries_.size() || !entries_[size_t(i)].folder || entries_[size_t(i)].name == kParent)
      return {};
    return ResolveIn(folder_, entries_[size_t(i)].name);
  }
  // The files selected in the list, in list order.
  std::vector<std::string> SelectedFiles() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].folder) continue;
      // A multi-select list is asked row by row, since ItemIndex names a single row.
      const bool chosen = list_->MultiSelect() ? list_->Selected(int(i)) : list_->ItemIndex() == int(i);
      if (chosen) names.push_back(entries_[i].name);
    }
    return names;
  }

  // Return in the folder line: the folder typed is entered.
  bool TakeTypedFolder() {
    // The result says whether the folder line had the focus, not whether a folder was entered. A
    // folder that cannot be read puts the shown folder's path back, and an empty line is left as
    // it is; both still return true, so the dialog stays open.
    if (!folderEdit_->Focused()) return false;
    const std::string typed = Trimmed(folderEdit_->Text().c_str());
    if (!typed.empty() && !Enter(ResolveIn(folder_, typed))) folderEdit_->SetText(folder_.c_str());
    return true;
  }

  std::function<void()> OnSelection;
  std::function<void()> OnFileChosen;

private:
  bool withFiles_;
  TEdit* folderEdit_ = nullptr;
  TButton* up_ = nullptr;
  TListBox* list_ = nullptr;
  // Root stands in until the first Enter succeeds, so Fill has a folder to read even when the
  // start folder cannot be listed.
  std::string folder_ = "/";
  std::vector<std::string> masks_;
  std::vector<FolderEntry> entries_;
};

struct FilterItem {
  std::string description;
  std::string masks;
};

// Splits at the bars and pairs the parts: "Text|*.txt|All|*" gives two items. A part without a
// partner is dropped, so the empty one after a trailing bar adds nothing. The result has at least
// one item, which lets the file dialog index it without a check.
std::vector<FilterItem> ParseFilter(std::string_view filter) {
  std::vector<FilterItem> out;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= filter.size() && !filter.empty()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) bar = filter.size();
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  if (out.empty()) out.push_back({"All files (*)", "*"});
  return out;
}

// Where a dialog opens: the asked folder, else that of the name it was given, else the current one.
std::string StartFolder(const AnsiString& initialDir, const AnsiString& fileName) {
  const std::string here = CurrentFolder();
  if (!initialDir.IsEmpty()) {
    // A relative folder counts from the current one; one that does not exist falls through to the
    // next choice.
    const std::string dir = ResolveIn(here, initialDir.c_str());
    if (IsFolder(dir)) return dir;
  }
  if (!fileName.IsEmpty()) {
    const std::string dir = fs::path(ResolveIn(here, fileName.c_str())).parent_path().string();
    if (IsFolder(dir)) return dir;
  }
  return here;
}

}  // namespace

bool ShowFileDialogForm(FileDialogRequest& request) {
  constexpr int kWidth = 480;
  const bool save = request.Kind == FileDialogKind::Save;
  auto form = NewDialogForm(request.Title, kWidth + kMargin, 320);
  FolderBrowser browser(form.get(), kWidth, 200, true, request.MultiSelect && !save);

  const int nameTop = browser.Bottom() + kMargin;
  TLabel* nameLabel = AddLabel(form.get(), "File &name:", kMargin, nameTop + 4);
  auto* nameEdit = Place<TEdit>(form.get(), 90, nameTop, kWidth - 90 - kButtonWidth - kMargin, 21);
  nameLabel->SetFocusControl(nameEdit);
  // mrNone keeps the button from closing the form by itself; accept sets mrOk once there is an
  // answer.
  TButton* ok = AddButton(form.get(), save ? "&Save" : "&Open", mrNone, kWidth - kButtonWidth, nameTop - 1);
  ok->SetDefault(true);
  const int typeTop = nameTop + 21 + kMargin;
  TLabel* typesLabel = AddLabel(form.get(), "Files of &type:", kMargin, typeTop + 4);
  auto* types = Place<TComboBox>(form.get(), 90, typeTop, kWidth - 90 - kButtonWidth - kMargin, 21);
  typesLabel->SetFocusControl(types);
  types->SetStyle(csDropDownList);
  TButton* cancel = AddButton(form.get(), "Cancel", mrCancel, kWidth - kButtonWidth, typeTop - 1);
  cancel->SetCancel(true);
  form->SetClientHeight(typeTop + 21 + kMargin);

  const std::vector<FilterItem> filters = ParseFilter(request.Filter.view());
  for (const FilterItem& f : filters) types->Items()->Add(f.description.c_str());
  // FilterIndex counts from 1 and the type list from 0. Clamping keeps the index usable: with
  // three filters, 0 becomes 1 and 9 becomes 3.
  int filterIndex = std::clamp(request.FilterIndex, 1, int(filters.size()));
  types->SetItemIndex(filterIndex - 1);
  browser.Enter(StartFolder(request.InitialDir, request.FileName));
  browser.SetMasks(SplitMasks(filters[size_t(filterIndex - 1)].masks));
  // The handlers hold references to this function's locals, which live on until ShowModal has
  // returned.
  types->OnChange = [&](TObject*) {
    if (types->ItemIndex() < 0) return;
    filterIndex = types->ItemIndex() + 1;
    browser.SetMasks(SplitMasks(filters[size_t(filterIndex - 1)].masks));
  };
  if (!request.FileName.IsEmpty()) nameEdit->SetText(fs::path(request.FileName.c_str()).filename().string().c_str());

  // What the list put into the name line, so a hand-typed name can be told from it.
  std::string fromList;
  std::vector<std::string> answer;
  browser.OnSelection = [&] {
    const std::vector<std::string> files = browser.SelectedFiles();
    // A selection of folders leaves the name line alone, so a name being saved survives a click on
    // a folder.
    if (files.empty()) return;
    if (files.size() == 1) {
      fromList = files[0];
    } else {
      fromList.clear();
      for (const std::string& f : files) fromList += (fromList.empty() ? "\"" : " \"") + f + "\"";
    }
    nameEdit->SetText(fromList.c_str());
  };
  // A return before SetModalResult keeps the dialog open. The folder line and a folder in the
  // focused list come first, because Return there means moving on, whatever the name line holds.
  auto accept = [&] {
    if (browser.TakeTypedFolder()) return;
    if (browser.List()->Focused() && browser.EnterSelectedFolder()) return;
    const std::string typed = Trimmed(nameEdit->Text().c_str());
    if (typed.empty()) return;
    answer.clear();
    // The line still reads as the list wrote it, so the paths come from the selection and the
    // quoted text is not taken apart.
    if (typed == fromList && browser.SelectedFiles().size() > 1) {
      for (const std::string& f : browser.SelectedFiles()) answer.push_back(ResolveIn(browser.Folder(), f));
    } else if (typed.find_first_of("*?") != std::string::npos) {
      // The typed mask holds until another type is picked; filterIndex keeps its value.
      browser.SetMasks(SplitMasks(typed));
      nameEdit->SetText("");
      return;
    } else {
      const std::string path = ResolveIn(browser.Folder(), typed);
      if (IsFolder(path)) {
        browser.Enter(path);
        nameEdit->SetText("");
        return;
      }
      answer.push_back(path);
    }
    form->SetModalResult(mrOk);
  };
  ok->OnClick = [&](TObject*) { accept(); };
  // The copy of accept holds the same references, so a double click and the button fill the same
  // answer.
  browser.OnFileChosen = accept;
  form->SetActiveControl(nameEdit);

  // A cancelled dialog leaves the request as it was.
  if (form->ShowModal() != mrOk || answer.empty()) return false;
  std::string joined;
  // Several paths go back in one string, a newline between them.
  for (const std::string& a : answer) joined += (joined.empty() ? "" : "\n") + a;
  request.FileName = joined.c_str();
  request.FilterIndex = filterIndex;
  return true;
}

bool ShowFolderDialogForm(const AnsiString& caption, AnsiString& folder) {
  constexpr int kWidth = 400;
  auto form = NewDialogForm(caption.IsEmpty() ? AnsiString("Browse for Folder") : caption, kWidth + kMargin, 300);
  FolderBrowser browser(form.get(), kWidth, 220, false, false);
  const int buttonsTop = browser.Bottom() + kMargin;
  TButton* ok = AddButton(form.get(), "OK", mrNone, kWidth - 2 * kButtonWidth - kMargin, buttonsTop);
  ok->SetDefault(true);
  TButton* cancel = AddButton(form.get(), "Cancel", mrCancel, kWidth - kButtonWidth, buttonsTop);
  cancel->SetCancel(true);
  form->SetClientHeight(buttonsTop + kButtonHeight + kMargin);
  browser.Enter(StartFolder(folder, AnsiString()));

  std::string answer;
  auto accept = [&] {
    if (browser.TakeTypedFolder()) return;
    const std::string chosen = browser.SelectedFolder();
    // A selected folder is taken without being entered. With no selection, or with ".." selected,
    // SelectedFolder is empty and the folder shown is the answer.
    answer = chosen.empty() ? browser.Folder() : chosen;
    form->SetModalResult(mrOk);
  };
  ok->OnClick = [&](TObject*) { accept(); };
  browser.OnFileChosen = accept;
  form->SetActiveControl(browser.List());

  if (form->ShowModal() != mrOk || answer.empty()) return false;
  folder = answer.c_str();
  return true;
}
