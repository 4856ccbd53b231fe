/*
 * Lists the files of the report folder and lets each target item deliver them. DeliverAll first
 * makes sure that the list holds an item able to deliver, then fills fileList once through
 * ListFiles, and only then runs the items, noting the place of each success. ListFiles passes what
 * it finds to AddReportFile, which drops the files that are no part of the report.
 * SeparateTargetListKeys stands apart from this: it mends the text of older projects before they
 * are parsed.
 */
#include "app/transfer/vRepTargeter.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <string>

#include "QolnLib/services/DirListing.h"
#include "QolnLib/services/PathMacros.h"
#include "QolnLib/services/StructTXTReader.h"
#include "app/common/vShellLink.h"
#include "app/transfer/vDiskProp.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StopSignals.h"

vRepTargeter::vRepTargeter() {
  name = "repTrg";
  typeTag = "RT";
  reportPath = "%REP_FOLDER%";
  templateName = "default";
}

vStoredFields vRepTargeter::OwnStoredFields() {
  return {vStoredField::Text("diskTargetRepPath", vStoredForm::Raw, reportPath),
          vStoredField::Text("activeReportTemplateName", vStoredForm::Raw, templateName)};
}

void vRepTargeter::ReadOwnSettings(StructTXTReader* object) {
  if (!object) return;
  vCustomPropCollection::ReadOwnSettings(object);
  if (templateName.IsEmpty()) templateName = "default";
}

AnsiString vRepTargeter::GetReportFolder() {
  // Macros are expanded before the trailing delimiter is cut, because the delimiter may come from
  // the macro's own value.
  return AnsiString(NormalizeSeparators(ExcludeTrailingPathDelimiter(ExpandPathMacros(reportPath)).view()));
}

namespace {

// Device and inode together identify a file however its path is spelled, and stat follows symbolic
// links. On failure id is left as it was, so callers must test the result.
bool FileIdentity(const AnsiString& path, std::pair<uint64_t, uint64_t>& id) {
  struct stat st {};
  if (stat(OsPath(path).c_str(), &st) != 0) return false;
  id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

}  // namespace

AnsiString vRepTargeter::DeliveryPlace(vOneLogSource& item) {
  if (auto* disk = dynamic_cast<vDiskProp*>(&item)) return disk->TargetFolder();
  return item.GetDescription(true, nullptr, 0);
}

void vRepTargeter::AddReportFile(const AnsiString& path) {
  // Only the file's own name is tested, so a folder whose name begins with "#" does not exclude
  // the files in it.
  if (ExtractFileName(path).view().starts_with('#')) return;
  std::pair<uint64_t, uint64_t> id;
  // The file is looked up only when there are identities to compare with. One whose identity
  // cannot be read stays in the list.
  if (!notReportIds_.empty() && FileIdentity(path, id) &&
      std::find(notReportIds_.begin(), notReportIds_.end(), id) != notReportIds_.end())
    return;
  fileList.Add(new zvar(path));
}

bool vRepTargeter::ListFiles() {
  fileList.DeleteAll();
  notReportIds_.clear();
  // The identities must be ready before the listing starts, since AddReportFile compares each
  // found file with them. A file that does not exist has no identity and is skipped.
  for (const AnsiString& file : notReportFiles) {
    std::pair<uint64_t, uint64_t> id;
    if (FileIdentity(file, id)) notReportIds_.push_back(id);
  }
  if (reportPath.IsEmpty()) reportPath = "%REP_FOLDER%";
  const WideString folder(GetReportFolder());
  FOBJLIST<WideString> masks;
  masks.Add(new WideString(u"*.*"));
  const vListFileEventW onFile = [this](const WideString& path, WFindData*) { AddReportFile(path.ToAnsi()); };
  // The first pass takes the files directly in the folder, the second those of the sub-folders.
  // skipTopLevelFiles keeps the second pass from adding the top folder's files again.
  ListDirContentExt(folder, masks, onFile, false, nullptr);
  vSearInfoSet set;
  set.onFile = onFile;
  set.onFolder = [](const WideString&, bool&) {};
  set.skipTopLevelFiles = true;
  ListDirContentExt2(folder, masks, &set);
  return true;
}

AnsiString vRepTargeter::GetFileName(int index) {
  // The index is also checked against the pointer table, because the name is read from there.
  if (index < 0 || index >= fileList.count || index >= fileList.itemPtrs.count) return AnsiString();
  return fileList.itemPtrs.data[index]->AsAnsiString();
}

AnsiString vRepTargeter::DeliveredBeforeStopLine(const AnsiString& place) {
  return vOneLogSource::Tr("The new report was delivered whole before the stop: ") + place;
}

bool vRepTargeter::IsItsKind(std::string_view typeName) const {
  return typeName == "Disk" || typeName == "FTP" || typeName == "Mail";
}

bool vRepTargeter::DeliverAll() {
  // Cleared before the early return below, so that a run without targets does not keep the places
  // of the run before.
  deliveredTo.clear();
  ForgetForcedEndLines();
  if (!HoldsItemOfItsKind()) {
    ShellMessage(vOneLogSource::Tr("No target: the report was delivered nowhere"));
    return false;
  }
  ListFiles();
  return TryEveryItem([this](vOneLogSource& item) {
    const bool delivered = item.DeliverReport();
    if (delivered) {
      deliveredTo.push_back(DeliveryPlace(item));
      // A stop that a later target does not honour ends the run by force,
      // and the run never gets to say that this one is whole.
      AddForcedEndLine(DeliveredBeforeStopLine(deliveredTo.back()).str());
    }
    return delivered;
  });
}

// Copies the text and puts a ";" between the two keys where it is absent:
// "diskTargetRepPath='a'activeReportTemplateName='b'" becomes
// "diskTargetRepPath='a';activeReportTemplateName='b'". Where the ";" is already there, the second
// key does not directly follow the value and nothing is added, so a second pass changes nothing.
AnsiString SeparateTargetListKeys(const AnsiString& text) {
  static constexpr std::string_view kFirst = "diskTargetRepPath=";
  static constexpr std::string_view kSecond = "activeReportTemplateName=";
  const std::string_view v = text.view();
  std::string out;
  out.reserve(v.size() + 8);
  char quote = 0;
  size_t i = 0;
  while (i < v.size()) {
    const char c = v[i];
    // Inside quotes everything is copied unseen until the same quote character returns, so a key
    // name within a value is not taken for a key.
    if (quote) {
      out += c;
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    if (v.substr(i).starts_with(kFirst)) {
      // The value, quoted or bare, and then the second key with no ";" between.
      size_t j = i + kFirst.size();
      while (j < v.size() && (v[j] == ' ' || v[j] == '\t')) ++j;
      if (j < v.size() && (v[j] == '\'' || v[j] == '"')) {
        const size_t close = v.find(v[j], j + 1);
        // Without a closing quote no ";" is added, and the text is copied character by character
        // below.
        if (close != std::string_view::npos) {
          size_t k = close + 1;
          size_t after = k;
          while (after < v.size() && (v[after] == ' ' || v[after] == '\t' || v[after] == '\r' || v[after] == '\n'))
            ++after;
          out.append(v.substr(i, k - i));
          if (v.substr(after).starts_with(kSecond)) out += ';';
          // Copying resumes right after the closing quote, not at the second key, so blanks and
          // line breaks between the two are kept and follow the inserted ";".
          i = k;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return AnsiString(std::move(out));
}
