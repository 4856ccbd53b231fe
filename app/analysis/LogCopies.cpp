#include "app/analysis/LogCopies.h"

#include <algorithm>
#include <memory>

#include "app/analysis/vAModule.h"
#include "app/analysis/vCommonTxtSource.h"

namespace {

// Whether entry a is read before entry b of its copies: it reaches further,
// or as far and comes first.
bool Outranks(const std::vector<LogCopies::Entry>& entries, size_t a, size_t b) {
  if (entries[a].lastTime != entries[b].lastTime) return entries[a].lastTime > entries[b].lastTime;
  return a < b;
}

}  // namespace

std::string LogCopies::HeadOf(vCommonTxtSource& reader, const AnsiString& name) {
  std::unique_ptr<vCommonTxtSource> own = reader.NewSibling();
  vCommonTxtSource& use = own ? *own : reader;
  std::string head;
  if (use.Open(name.c_str())) {
    head.resize(kComparedBytes);
    size_t got = 0;
    for (int n; got < head.size() && (n = use.Read(head.data() + got, int(head.size() - got))) > 0;)
      got += size_t(n);
    head.resize(got);
  }
  use.Open(nullptr);
  return head;
}

bool LogCopies::Agree(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  return n > 0 && a.substr(0, n) == b.substr(0, n);
}

std::vector<int> LogCopies::ReadInstead(const std::vector<Entry>& entries) {
  std::vector<int> instead(entries.size(), -1);
  for (size_t k = 0; k < entries.size(); ++k) {
    for (size_t j = 0; j < entries.size(); ++j) {
      if (j == k || !Outranks(entries, j, k)) continue;
      if (instead[k] >= 0 && !Outranks(entries, j, size_t(instead[k]))) continue;
      if (Agree(entries[j].head, entries[k].head)) instead[k] = int(j);
    }
  }
  return instead;
}

void LogCopies::MarkCopies(vArray<vOneTempFileSrc*>& files) {
  for (int k = 0; k < files.count; ++k) {
    files.data[k]->skip = 0;
    files.data[k]->copyOf = AnsiString();
  }
  for (int from = 0; from < files.count;) {
    int to = from + 1;
    while (to < files.count && files.data[to]->firstTime == files.data[from]->firstTime) ++to;
    if (to - from > 1) {
      std::vector<Entry> entries;
      for (int k = from; k < to; ++k)
        entries.push_back({HeadOf(*files.data[k]->reader, files.data[k]->name), files.data[k]->lastTime});
      const std::vector<int> instead = ReadInstead(entries);
      for (size_t k = 0; k < instead.size(); ++k) {
        if (instead[k] < 0) continue;
        vOneTempFileSrc& copy = *files.data[from + int(k)];
        copy.skip = 1;
        copy.copyOf = files.data[from + instead[k]]->name;
      }
    }
    from = to;
  }
}
