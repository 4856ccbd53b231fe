/*
 * Runs the open, save, colour and folder dialogs by handing a request to the UI service and
 * checking what comes back. Open and save share one path: Run builds the request, Complete fills
 * out each answered name, and Accept tests it against Options, asking again after a refusal. Run
 * stores the names and the filter once the answer has passed, so a cancel leaves them alone.
 * SelectDirectory treats its directory argument the same way.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/UiService.h"

namespace {

// A service that keeps answering a refused name must not hold the program forever.
constexpr int kMaxAttempts = 16;

bool Inside(const AnsiString& folder, const AnsiString& root) {
  // The delimiter ends both names so that only whole folder names match: with root /data the test
  // is against /data/, which /data/x/ starts with and /database/ does not. The root itself counts
  // as inside.
  const AnsiString base = IncludeTrailingPathDelimiter(ExpandFileName(root));
  const AnsiString path = IncludeTrailingPathDelimiter(ExpandFileName(folder));
  return path.view().substr(0, base.Length()) == base.view();
}

}  // namespace

VCL_DEFINE_CLASS_NO_PROPERTIES(TCommonDialog)

VCL_DEFINE_CLASS(TOpenDialog)
void TOpenDialog::RegisterProperties(TPropertyRegistrar<TOpenDialog>& r) {
  r.String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::DefaultExt);
  r.String("FileName", &TOpenDialog::FileName, &TOpenDialog::FileName);
  r.String("Filter", &TOpenDialog::Filter, &TOpenDialog::Filter);
  r.Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::FilterIndex).SetDefault(1);
  r.String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::InitialDir);
  r.Set("Options", &TOpenDialog::Options, &TOpenDialog::Options);
  r.String("Title", &TOpenDialog::Title, &TOpenDialog::Title);
}

VCL_DEFINE_CLASS_NO_PROPERTIES(TSaveDialog)

VCL_DEFINE_CLASS(TColorDialog)
void TColorDialog::RegisterProperties(TPropertyRegistrar<TColorDialog>& r) {
  r.Integer("Color", &TColorDialog::Color, &TColorDialog::Color).SetDefault(clBlack);
}

bool TColorDialog::Execute() {
  // OnShow runs before Color is read, so a colour set by its handler becomes the starting one.
  if (OnShow) OnShow(this);
  uint32_t chosen = uint32_t(ColorToRGB(Color)) & 0x00FFFFFFu;
  const bool ok = GetUiService().ColorDialog(chosen);
  if (ok) Color = TColor(chosen & 0x00FFFFFFu);
  if (OnClose) OnClose(this);
  return ok;
}

bool TOpenDialog::Execute() { return Run(false); }
bool TSaveDialog::Execute() { return Run(true); }

AnsiString TOpenDialog::DialogTitle(bool save) const {
  if (!Title.IsEmpty()) return Title;
  return save ? "Save As" : "Open";
}

AnsiString TOpenDialog::Complete(AnsiString name) const {
  if (!IsAbsolutePath(name.view()) && !InitialDir.IsEmpty())
    name = IncludeTrailingPathDelimiter(InitialDir) + name;
  // The file name test keeps a name ending in a delimiter from gaining a bare extension. With
  // InitialDir /docs and DefaultExt txt, report becomes /docs/report.txt, while notes.md keeps its
  // own extension.
  if (!DefaultExt.IsEmpty() && ExtractFileExt(name).IsEmpty() && !ExtractFileName(name).IsEmpty()) {
    AnsiString ext = DefaultExt;
    if (ext.view().front() != '.') ext = "." + ext;
    name += ext;
  }
  return name;
}

bool TOpenDialog::Accept(const AnsiString& name, bool save) {
  UiService& ui = GetUiService();
  const AnsiString caption = DialogTitle(save);
  if (ExtractFileName(name).IsEmpty() || DirectoryExists(name)) {
    ui.MessageBox(name + "\nThis is not a file name.", caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  const AnsiString folder = ExtractFileDir(name);
  // An empty folder part means a bare name, with no folder to look for.
  if ((Options.Contains(ofPathMustExist) || Options.Contains(ofFileMustExist)) && !folder.IsEmpty() &&
      !DirectoryExists(folder)) {
    ui.MessageBox(name + "\nPath does not exist.\nCheck the path and try again.", caption, MB_OK | MB_ICONWARNING);
    return false;
  }
  const bool exists = FileExists(name);
  if (!save && !exists) {
    // Tested before ofFileMustExist, so with both options set a Yes here accepts a missing file.
    if (Options.Contains(ofCreatePrompt))
      return ui.MessageBox(name + "\nThis file does not exist.\nCreate the file?", caption,
                           MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (Options.Contains(ofFileMustExist)) {
      ui.MessageBox(name + "\nFile not found.\nCheck the file name and try again.", caption,
                    MB_OK | MB_ICONWARNING);
      return false;
    }
  }
  if (save && exists && Options.Contains(ofOverwritePrompt))
    return ui.MessageBox(name + " already exists.\nDo you want to replace it?", caption,
                         MB_YESNO | MB_ICONWARNING) == IDYES;
  return true;
}

bool TOpenDialog::Run(bool save) {
  FileDialogRequest request;
  request.Kind = save ? FileDialogKind::Save : FileDialogKind::Open;
  request.Title = DialogTitle(save);
  request.Filter = Filter;
  request.FilterIndex = FilterIndex;
  request.InitialDir = InitialDir;
  request.DefaultExt = DefaultExt;
  request.FileName = FileName;
  request.MultiSelect = Options.Contains(ofAllowMultiSelect);
  if (OnShow) OnShow(this);
  bool chosen = false;
  TStringList names;
  for (int attempt = 0; attempt < kMaxAttempts && !chosen; ++attempt) {
    // Each attempt starts from a fresh copy, so a refused answer does not become the next starting
    // point.
    FileDialogRequest asked = request;
    if (!GetUiService().FileDialog(asked)) break;
    names.Clear();
    TStringList answer;
    answer.SetText(asked.FileName);
    for (int i = 0; i < answer.Count(); ++i) {
      if (answer[i].IsEmpty()) continue;
      names.Add(Complete(answer[i]));
      // Only a multi-select dialog may answer more than one name.
      if (!Options.Contains(ofAllowMultiSelect)) break;
    }
    // A blank answer uses up an attempt and asks again.
    if (names.Count() == 0) continue;
    chosen = true;
    // One refused name refuses the whole selection, and the names after it are not checked.
    for (int i = 0; i < names.Count() && chosen; ++i) chosen = Accept(names[i], save);
    if (chosen) request.FilterIndex = asked.FilterIndex;
  }
  if (chosen) {
    files_.Assign(names);
    FileName = names[0];
    FilterIndex = request.FilterIndex;
  }
  if (OnClose) OnClose(this);
  return chosen;
}

bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory) {
  // The dialog works on a copy, so directory keeps its value after a cancel or a refusal.
  AnsiString folder = directory.IsEmpty() ? root : directory;
  if (!GetUiService().FolderDialog(caption, folder)) return false;
  if (folder.IsEmpty() || !DirectoryExists(folder)) return false;
  if (!root.IsEmpty() && !Inside(folder, root)) return false;
  directory = ExcludeTrailingPathDelimiter(folder);
  if (directory.IsEmpty()) directory = folder;  // the root folder "/" itself
  return true;
}
