/*
 * Answers the program's requests for message boxes and dialogs by opening forms, and prints
 * notices to standard output. The service methods only pass their arguments on to the Show
 * functions. The uidialogs helpers are the building blocks for such forms: they create the form
 * and its buttons and labels, split and match file masks, list a folder and turn typed text into
 * an absolute path. SplitMasks produces the mask list that ListFolder takes, and ListFolder tests
 * each file against it through MatchesMask.
 */
#include "platform/vcl/InteractiveUiService.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/rtl/Utf8.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/UiDialogParts.h"

int InteractiveUiService::MessageBox(const AnsiString& text, const AnsiString& caption, uint32_t flags) {
  return ShowMessageBoxForm(text, caption, flags);
}

bool InteractiveUiService::FileDialog(FileDialogRequest& request) { return ShowFileDialogForm(request); }

bool InteractiveUiService::FolderDialog(const AnsiString& caption, AnsiString& folder) {
  return ShowFolderDialogForm(caption, folder);
}

bool InteractiveUiService::ColorDialog(uint32_t& color) { return ShowColorDialogForm(color); }

void InteractiveUiService::Notice(const AnsiString& text) {
  // Text that is not valid UTF-8 is repaired before printing, and endl flushes so the notice
  // appears at once.
  std::cout << MakeValidUtf8(text.view()) << std::endl;
}

namespace uidialogs {

// The form has no owner; the returned pointer alone keeps it alive. It is centred on the main form
// if that is visible, otherwise on the screen, which also covers a null Application.
std::unique_ptr<TForm> NewDialogForm(const AnsiString& caption, int clientWidth, int clientHeight) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(caption);
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(clientHeight);
  TForm* main = Application ? Application->MainForm() : nullptr;
  form->SetPosition(main && main->Visible() ? poMainFormCenter : poScreenCenter);
  return form;
}

TButton* AddButton(TWinControl* parent, const AnsiString& caption, TModalResult result, int left, int top) {
  auto* button = Place<TButton>(parent, left, top, kButtonWidth, kButtonHeight);
  button->SetCaption(caption);
  // In a modal form, a click on the button closes the form with this result.
  button->SetModalResult(result);
  return button;
}

TLabel* AddLabel(TWinControl* parent, const AnsiString& caption, int left, int top) {
  auto* label = Place<TLabel>(parent, left, top, 10, 16);
  label->SetCaption(caption);
  return label;
}

std::vector<std::string> SplitMasks(std::string_view masks) {
  std::vector<std::string> out;
  size_t start = 0;
  // The test is <= so that an empty rest after a final ';' ends the loop normally: for "*.txt;"
  // the second round starts at 6, finds an empty piece, skips it and sets start to 7.
  while (start <= masks.size()) {
    size_t end = masks.find(';', start);
    if (end == std::string_view::npos) end = masks.size();
    std::string_view one = masks.substr(start, end - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    // For fnmatch "*.*" demands a dot and would miss names without an extension, so it becomes
    // "*".
    if (!one.empty()) out.emplace_back(one == "*.*" ? "*" : std::string(one));
    start = end + 1;
  }
  return out;
}

bool MatchesMask(std::string_view name, const std::string& mask) {
  // Case is ignored, so "*.TXT" matches "a.txt". FNM_PERIOD keeps a wildcard from matching a
  // leading dot.
  return fnmatch(mask.c_str(), std::string(name).c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0;
}

bool ListFolder(const std::string& folder, const std::vector<std::string>& masks, bool withFiles,
                std::vector<FolderEntry>* out) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator it(folder.empty() ? "/" : folder, error);
  // On failure to open the folder, out keeps its old contents.
  if (error) return false;
  std::vector<FolderEntry> folders, files;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    // An error on the way ends the walk, but the entries read so far are still returned with true.
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    // Follows symbolic links, so a link to a folder is listed as a folder. If the type cannot be
    // read the entry counts as a file.
    if (it->is_directory(kind)) {
      folders.push_back({name, true});
    } else if (withFiles) {
      // No masks means every file; folders are not tested against masks.
      bool matches = masks.empty();
      for (const std::string& mask : masks) matches = matches || MatchesMask(name, mask);
      if (matches) files.push_back({name, false});
    }
  }
  // Compares bytes, so "Zoo" sorts before "apple".
  auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  out->assign(folders.begin(), folders.end());
  out->insert(out->end(), files.begin(), files.end());
  return true;
}

std::string ResolveIn(const std::string& base, std::string_view typed) {
  namespace fs = std::filesystem;
  std::string text(typed);
  // Only a bare "~" or a leading "~/" stands for the home folder; "~name" is an ordinary name, and
  // so is "~" when HOME is unset or empty.
  if (text == "~" || text.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (home && *home) text = std::string(home) + text.substr(1);
  }
  fs::path path(text);
  if (!path.is_absolute()) path = fs::path(base.empty() ? "/" : base) / path;
  // Works on the text alone, without looking at the disk: "../c/" in "/a/b" gives "/a/c/", and the
  // loop below then drops the final slash but keeps a lone "/". A link before ".." is not
  // followed.
  std::string normal = path.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace uidialogs
