// FillArrayByDirContent: one folder's entries as vFileRec records, the folders
// ahead of the files, for the language scan and the other folder pickers.
#include <memory>
#include <vector>

#include "QolnLib/services/Wildcard.h"
#include "QolnLib/services/vChanFilt.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FindFile.h"
#include "platform/rtl/Paths.h"

namespace {

bool MatchesAnyMask(FOBJLIST<zvar>& masks, std::string_view name) {
  for (zvar* mask = masks.First(); mask; mask = masks.Next()) {
    // MatchWildcard lets an empty pattern match everything; an empty piece of
    // the mask list ("*.log,") is meant to match nothing but an empty name.
    if (mask->Length() == 0 ? name.empty() : MatchWildcard(mask->View(), name)) return true;
  }
  return false;
}

}  // namespace

void FillArrayByDirContent(const AnsiString& folder, const AnsiString& masks, FOBJLIST<vFileRec>& list, bool append,
                           bool skipPrefixed) {
  if (!append) list.DeleteAll();
  FOBJLIST<zvar> maskList;
  zvar(masks).SplitByText(maskList, ",", true, true);

  // The folders go to the head of the list in the order found; collecting
  // them first gives that order without inserting after a moving node.
  std::vector<std::unique_ptr<vFileRec>> folders;
  TSearchRec rec;
  if (FindFirst(JoinPath(folder, "*.*"), faAnyFile, rec) == 0) {
    do {
      const std::string_view name = rec.Name.view();
      if (skipPrefixed && (name.starts_with("#") || name.starts_with("@"))) continue;
      if (name == "." || name == "..") continue;
      auto r = std::make_unique<vFileRec>();
      FillFileRec(*r, rec);
      r->attributes = uint16_t(rec.Attr);
      if (rec.Attr & faDirectory)
        folders.push_back(std::move(r));
      else if (MatchesAnyMask(maskList, name))
        list.Add(r.release());
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) list.AddFirst(it->release());
}
