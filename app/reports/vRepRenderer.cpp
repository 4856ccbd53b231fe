#include "app/reports/vRepRenderer.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "QolnLib/services/DirUtils.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/Wildcard.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/Processors.h"
#include "app/common/vShellLink.h"
#include "app/reports/ChartImageWriter.h"
#include "app/reports/ChartImages.h"
#include "app/reports/Grbyh.h"
#include "app/reports/Grcircle.h"
#include "app/reports/TemplateLinks.h"
#include "platform/rtl/FileSystem.h"
#include "platform/win32/Surface.h"

namespace fs = std::filesystem;

namespace {

AnsiString Translate(const char* text) {
  return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text);
}

std::string Lowered(std::string s) {
  // Only ASCII letters: file names are UTF-8 and their other bytes stay.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Entries of one folder sorted bytewise, so every run renders in one order;
// symbolic links are left out so no listed file lies outside the folder.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (it->is_symlink(sec)) continue;
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
  return entries;
}

bool Taken(const std::string& name, const std::string& mask) {
  return !name.empty() && name[0] != '#' && MatchWildcard(mask, Lowered(name));
}

void ListFolder(const fs::path& folder, const std::string& shown, const std::string& mask, bool filesOnly,
                FOBJLIST<zvar>& files, int depth) {
  if (depth > 64) return;
  for (const auto& e : SortedEntries(folder)) {
    const std::string name = e.path().filename().string();
    std::error_code ec;
    if (e.is_directory(ec)) {
      if (!filesOnly) ListFolder(e.path(), shown + "/" + name, mask, false, files, depth + 1);
    } else if (e.is_regular_file(ec) && Taken(name, mask)) {
      files.AddCopy(zvar(AnsiString(shown + "/" + name)));
    }
  }
}

}  // namespace

bool IsPageName(std::string_view name) {
  const std::string ext = Lowered(fs::path(name).extension().string());
  return ext == ".htm" || ext == ".html";
}

bool IsContainedName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  std::string n(name);
  std::replace(n.begin(), n.end(), '\\', '/');
  if (n[0] == '/') return false;
  if (n.size() >= 2 && n[1] == ':') return false;
  size_t start = 0;
  while (start <= n.size()) {
    size_t slash = n.find('/', start);
    if (slash == std::string::npos) slash = n.size();
    if (n.compare(start, slash - start, "..") == 0 && slash - start == 2) return false;
    start = slash + 1;
  }
  return true;
}

vRepRenderer::vRepRenderer() {
  pieForms.push_back(std::make_unique<TfrmCirc>(nullptr));
  timeForms.push_back(std::make_unique<TfrmGrByH>(nullptr));
  pieForm = pieForms[0].get();
  timeForm = timeForms[0].get();
}

vRepRenderer::~vRepRenderer() {
  // The writer may still draw from the forms.
  imageWriter.reset();
  timeForms.clear();
  pieForms.clear();
}

namespace {

// Forms of a kind beyond those the writer's threads draw from at once: the
// pages go on while a few charts wait to be drawn.
constexpr size_t kWaitingForms = 2;

template <class Form>
Form* FreeForm(ChartImageWriter& writer, std::vector<std::unique_ptr<Form>>& forms, Form* current, size_t most) {
  for (;;) {
    if (!writer.Busy(current->ch1)) return current;
    for (auto& f : forms)
      if (!writer.Busy(f->ch1)) return f.get();
    if (forms.size() < most) {
      forms.push_back(std::make_unique<Form>(nullptr));
      return forms.back().get();
    }
    writer.HelpOrWait();
  }
}

}  // namespace

void vRepRenderer::FreeChartForm(bool pie) {
  if (!imageWriter || !chartsDrawnByWriter) return;
  const size_t most = size_t(imageWriter->Threads()) + kWaitingForms;
  if (pie)
    pieForm = FreeForm(*imageWriter, pieForms, pieForm, most);
  else
    timeForm = FreeForm(*imageWriter, timeForms, timeForm, most);
}

AnsiString ListTemplateFiles(const AnsiString& path, FOBJLIST<zvar>& files) {
  std::string p = ExpandPathMacros(path).str();
  std::replace(p.begin(), p.end(), '\\', '/');
  const size_t slash = p.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash);
  std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (mask.find_first_of("*?") == std::string::npos) mask += '*';
  const fs::path root = folder.empty() ? fs::path(".") : fs::path(folder);
  ListFolder(root, folder, mask, true, files, 0);
  for (const auto& e : SortedEntries(root)) {
    std::error_code ec;
    if (e.is_directory(ec))
      ListFolder(e.path(), folder + "/" + e.path().filename().string(), mask, false, files, 1);
  }
  return AnsiString(folder);
}

int vRepRenderer::SetTemplate(const AnsiString& path) {
  files.DeleteAll();
  templateFolder = ListTemplateFiles(path, files);
  return 1;
}

bool vRepRenderer::RenderAll(const AnsiString& outputFolder, bool clean) {
  missingTold.clear();
  logTexts.clear();
  IncludeTexts includes;
  includesRead = &includes;
  struct Forget {
    IncludeTexts*& read;
    ~Forget() { read = nullptr; }
  } forget{includesRead};
  std::string out = outputFolder.str();
  std::replace(out.begin(), out.end(), '\\', '/');
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // DirectoryClean refuses the root, the home folder and its parents.
  if (clean && QOLNS::DirExists(zvar(AnsiString(out)))) DirectoryClean(AnsiString(out), "*.*", false, sparedFiles);
  // The charts' pictures, drawn one after another, take the room of those
  // written before them.
  SurfaceMemoryReuse reuse;
  const int threads = chartThreads >= 0               ? chartThreads
                      : ChartImageWriter::Worthwhile() ? ChartImageWriter::ThreadsWorthwhile()
                                                       : 0;
  if (threads > 0) {
    imageWriter = std::make_unique<ChartImageWriter>(threads);
    chartsDrawnByWriter = true;
  }
  bool allRendered = true;
  const int n = files.count;
  const std::string& folder = templateFolder.str();
  const auto outputOf = [&](const std::string& file) {
    return out + (file.compare(0, folder.size(), folder) == 0 ? file.substr(folder.size()) : "/" + file);
  };
  AsIsCopies asIs(*this, outputOf);
  for (int i = 0; i < n; ++i) {
    const std::string file = files.GetItem(i)->c_str();
    try {
      ShellProgress(Translate("Rendering report files... ") + AnsiString(std::to_string(i) + " / " + std::to_string(n)),
                    int(int64_t(i) * 90 / n));
      if (asIs.Copying(i)) continue;
      if (RenderFile(AnsiString(file), AnsiString(outputOf(file))) == 1) continue;
    } catch (const char* e) {
      ShellMessage(Translate("Error: ") + AnsiString(e));
    } catch (const std::exception& e) {
      ShellMessage(Translate("Error: ") + AnsiString(e.what()));
    } catch (...) {
    }
    ShellMessage(Translate("Report file not rendered: ") + AnsiString(file));
    allRendered = false;
  }
  allRendered = asIs.Finish() && allRendered;
  // The pages are all written: with processors to spare their links are
  // followed while the last pictures are drawn, and what is not there yet is
  // looked for again once every picture is in place.
  std::vector<MissingLink> missing;
  bool followedBeside = false;
  if (imageWriter) {
    // Waited for when this block ends, whatever the writer's end does.
    KeptThreadLease follower;
    if (UsableProcessors() >= 3) {
      try {
        follower->Run([&] {
          try {
            missing = FindMissingLinkedFiles(out);
            followedBeside = true;
          } catch (...) {
          }
        });
      } catch (const std::system_error&) {
      }
    }
    for (const auto& [file, reason] : imageWriter->Finish()) TellChartImageNotSaved(AnsiString(file), AnsiString(reason));
    imageWriter.reset();
    chartsDrawnByWriter = false;
  }
  if (followedBeside)
    TellMissing(missing, true);
  else
    TellMissingLinkedFiles(out);
  ShellProgress(Translate("Rendering finished"), 100);
  return allRendered;
}

void vRepRenderer::TellMissingLinkedFiles(const std::string& outputFolder) {
  std::vector<MissingLink> missing = FindMissingLinkedFiles(outputFolder);
  TellMissing(missing, false);
}

std::vector<vRepRenderer::MissingLink> vRepRenderer::FindMissingLinkedFiles(const std::string& outputFolder) {
  std::vector<MissingLink> missing;
  const std::string& folder = templateFolder.str();
  const fs::path root = fs::path(outputFolder).lexically_normal();
  const auto outputOf = [&](const std::string& file) {
    const std::string tail = file.compare(0, folder.size(), folder) == 0 ? file.substr(folder.size()) : "/" + file;
    return fs::path(outputFolder + tail).lexically_normal();
  };
  // Pages link to the same style sheet and bars again and again: each file
  // found is looked for once. The template's own files count as found: one
  // that did not render or copy has said so, and the template has it.
  std::unordered_set<std::string> found;
  for (int i = 0; i < files.count; ++i) found.insert(outputOf(files.GetItem(i)->c_str()).native());
  // A link already followed from the same folder leads where it did then:
  // found, or told once as missing.
  std::unordered_set<std::string> followed;
  static const std::unordered_set<std::string> kNoLogTexts;
  for (int i = 0; i < files.count; ++i) {
    const std::string file = files.GetItem(i)->c_str();
    if (!IsPageName(file)) continue;
    const fs::path page = outputOf(file);
    std::string html;
    // A page that could not be written may have left a folder or nothing in its place.
    if (!ReadFileBytes(AnsiString(page.native()), html)) continue;
    const auto logged = logTexts.find(file);
    const std::unordered_set<std::string>& fromLog = logged == logTexts.end() ? kNoLogTexts : logged->second;
    const fs::path pageFolder = page.parent_path();
    std::string from = pageFolder.native();
    from += '\0';
    const size_t fromLength = from.size();
    for (const std::string& address : PageAddresses(html)) {
      if (fromLog.count(address)) continue;
      const std::string linked = LinkedFile(address);
      if (linked.empty()) continue;
      from.resize(fromLength);
      from += linked;
      if (!followed.insert(from).second) continue;
      const fs::path target = (pageFolder / linked).lexically_normal();
      if (found.count(target.native())) continue;
      std::error_code ec;
      if (fs::exists(target, ec)) {
        found.insert(target.native());
        continue;
      }
      missing.push_back(MissingLink{target.string(), target.lexically_relative(root).string(),
                                    page.lexically_relative(root).string()});
    }
  }
  return missing;
}

void vRepRenderer::TellMissing(const std::vector<MissingLink>& missing, bool lookAgain) {
  for (const MissingLink& m : missing) {
    std::error_code ec;
    if (lookAgain && fs::exists(m.target, ec)) continue;
    if (missingTold.insert(m.target).second)
      ShellMessage(Translate("The template lacks a file its pages link to: ") + AnsiString(m.shown) +
                   Translate(" (linked from ") + AnsiString(m.page) + ")");
  }
}

int vRepRenderer::RenderFile(const AnsiString&, const AnsiString&) { return 0; }

bool vRepRenderer::CopiedAsIs(const std::string&) const { return false; }

bool vRepRenderer::CopyAsIs(const std::string&, const std::string&, std::string*) const { return false; }

vRepRenderer::AsIsCopies::AsIsCopies(vRepRenderer& renderer,
                                     const std::function<std::string(const std::string&)>& outputOf)
    : renderer_(renderer) {
  // On two processors the thread would only take turns with the pages and
  // the charts' writer.
  if (UsableProcessors() < 3) return;
  for (int i = 0; i < renderer.files.count; ++i) {
    const std::string file = renderer.files.GetItem(i)->c_str();
    if (renderer.CopiedAsIs(file)) copies_.push_back(Copy{i, file, outputOf(file), false, {}, {}});
  }
  if (copies_.empty()) return;
  try {
    thread_->Run([this] {
      for (Copy& c : copies_) {
        try {
          c.copied = renderer_.CopyAsIs(c.file, c.output, &c.folderNotMade);
        } catch (const std::exception& e) {
          c.error = e.what();
        } catch (...) {
        }
      }
    });
  } catch (const std::system_error&) {
    copies_.clear();
  }
}

bool vRepRenderer::AsIsCopies::Copying(int index) const {
  return std::any_of(copies_.begin(), copies_.end(), [index](const Copy& c) { return c.index == index; });
}

bool vRepRenderer::AsIsCopies::Finish() {
  thread_->Wait();
  // Told in the files' order, as the rendering tells its own.
  bool all = true;
  for (const Copy& c : copies_) {
    if (c.copied) continue;
    if (!c.folderNotMade.empty()) ShellMessage(Translate("Cannot create folder: ") + AnsiString(c.folderNotMade));
    if (!c.error.empty()) ShellMessage(Translate("Error: ") + AnsiString(c.error));
    ShellMessage(Translate("Report file not rendered: ") + AnsiString(c.file));
    all = false;
  }
  copies_.clear();
  return all;
}
