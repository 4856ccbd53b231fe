#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "QolnLib/core/zvar.h"
#include "QolnLib/speed/FlatIndex.h"
#include "QolnLib/speed/SideBySide.h"
#include "QolnLib/speed/ThreadHeapRoom.h"
#include "app/analysis/CountingRun.h"
#include "app/analysis/Processors.h"
#include "app/analysis/VisitCounting.h"
#include "app/analysis/vAModule.h"
#include "app/common/vShellLink.h"
#include "app/statistics/PathsCountedAside.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vOneVisit.h"
#include "app/statistics/vPathCollection.h"
#include "app/statistics/vStrCollection.h"
#include "app/statistics/vVisitCollection.h"
#include "platform/rtl/TextCase.h"

namespace {

// What finishing counts of each visit, in opening order.
using VisitFigures = std::vector<vVisitCollection::Figures>;

// At most this many search engines are named in a phrase's info.
constexpr int kListedEngines = 5;

VisitFigures FiguresOf(const vVisitCollection* visits, int pieces = 1) {
  return visits ? visits->FiguresInOpeningOrder(pieces) : VisitFigures();
}

bool KeepsPhraseCase(const vOneTimeIntervalInterest* interval) {
  if (interval->module) return interval->module->siteSettings.caseSensitiveKeywords;
  vParseHelper* helper = GetGlobalParseHelper();
  return helper && helper->caseSensitiveKeywords;
}

// The stored phrase: a '+' of the query is a blank before the escapes are
// decoded, so an encoded "+" ("c%2B%2B") stays a plus; then decoded,
// case-folded unless the site keeps case, and with TAB (also a decoded %09)
// as a blank.
std::string StoredPhrase(const AnsiString& raw, bool keepCase) {
  std::string query = raw.str();
  std::replace(query.begin(), query.end(), '+', ' ');
  std::string text = AnsiString(DecodeUrlText(AnsiString(std::move(query)))).str();
  if (!keepCase) text = FoldCase(text);
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

void ListEngines(vOneStrCollectionItem* row) {
  row->info = std::make_unique<AnsiString>();
  vIntCollection2* engines = row->subCollection.get();
  if (!engines) return;
  engines->kind = 8;
  const int n = engines->GetCount();
  if (n == 1) {
    *row->info = engines->GetItemText(0);
    return;
  }
  // Largest counts first; the sort is ascending.
  for (int i = n - 1; i >= 0 && i >= n - kListedEngines; --i) {
    if (!row->info->IsEmpty()) *row->info += ",";
    *row->info += engines->GetItemText(i);
    row->info->cat_sprintf("(%d)", engines->GetItemCount(i));
  }
}

// Adds the other row's count and search engines to the row.
void MergePhraseRow(vOneStrCollectionItem* into, const vOneStrCollectionItem* other) {
  into->count += other->count;
  into->bytes += other->bytes;
  const vIntCollection2* engines = other->subCollection.get();
  if (!engines) return;
  if (!into->subCollection) into->subCollection = std::make_unique<vIntCollection2>(nullptr);
  for (int k = 0; k < engines->keys.count; ++k)
    *into->subCollection->AddKeyCount(engines->keys.data[k]) += engines->counts.data[k] - 1;
}

void CountKeywords(vStrCollection* keywords, const vOneStrCollectionItem* row) {
  const std::string& text = row->text.str();
  if (text.find(' ') != std::string::npos) {
    FOBJLIST<zvar> words;
    zvar(text.c_str()).SplitByCharQuoted(words, ' ');
    for (auto* node = words.first; node; node = node->next)
      if (node->item && !node->item->IsEmpty()) keywords->CountItem(node->item->View());
  } else if (vOneStrCollectionItem* word = keywords->CountItem(text)) {
    word->count += row->count - 1;
  }
}

// An interval with this many visits (the whole range of a large log) is
// finished on several threads: its paths while its visits close; its visits'
// countries, their clients and the phrases, then hosts and countries, then
// the sorting of its collections, side by side.
// The options may choose another number.
constexpr int kSideBySideVisits = 16384;

int SideBySideVisits(const RunOptions& options) {
  return options.sideBySideFinishVisits > 0 ? options.sideBySideFinishVisits : kSideBySideVisits;
}

// Whether a thread follows the closing walk: with three processors or more,
// unless the options choose.
bool FollowedWalk(const RunOptions& options) {
  return options.followedClosingWalk < 0 ? UsableProcessors() >= 3 : options.followedClosingWalk > 0;
}

// In how many pieces at once a large interval's stored visits are read after
// the closing walk: half the processors, at most four (the days still open
// and the sorting beside take others meanwhile), unless the options choose.
int FinishingPieces(const RunOptions& options) {
  return options.finishingPieces > 0 ? options.finishingPieces : std::clamp(UsableProcessors() / 2, 1, 4);
}

// What the closing walk of a large interval hands on: each visit's address
// and client, in opening order, a stretch of visits at a time (the closing
// changes neither). A thread beside the walk follows it and derives what
// needs only those; each stretch goes once the follower is done with it,
// so only a few are held at once.
class ClosedClients {
public:
  explicit ClosedClients(size_t visits)
      : visits_(visits), chunk_(std::clamp<size_t>(visits / 16, 16, 4096)), stretches_(visits / chunk_ + 1) {}
  // The walk's side: the visit as it is closed.
  void Add(const vOneVisit& v) {
    // More visits than there was room for would have the follower read
    // stretches never made: the rest are left out, and the finishing starts
    // afresh.
    if (added_ == visits_) {
      overflowed_ = true;
      return;
    }
    const size_t at = added_ % chunk_;
    if (at == 0) stretches_[added_ / chunk_] = std::make_unique<Stretch>(chunk_);
    Stretch& stretch = *stretches_[added_ / chunk_];
    stretch.addresses[at] = v.ip;
    stretch.clients[at] = v.client.get();
    if (++added_ % chunk_ == 0) Hand(0);
  }
  // The walk's side, also when it fails: the follower ends once it has had all.
  void End() { Hand(kEnded); }
  // Whether every visit of the walk was handed on, and no other.
  bool Complete(size_t visits) const { return !overflowed_ && added_ == visits; }
  // The follower's side: onStretch(addresses, clients) for each stretch
  // handed on, in order.
  template <class OnStretch>
  void Follow(OnStretch onStretch) {
    for (uint64_t done = 0;;) {
      const uint64_t state = state_.load(std::memory_order_acquire);
      const uint64_t handed = state & ~kEnded;
      if (handed > done) {
        for (; done < handed; done = std::min<uint64_t>(handed, (done / chunk_ + 1) * chunk_)) {
          const size_t from = size_t(done) % chunk_;
          const size_t to = std::min<size_t>(chunk_, size_t(handed - done) + from);
          std::unique_ptr<Stretch>& stretch = stretches_[size_t(done) / chunk_];
          onStretch(std::span<const uint32_t>(stretch->addresses.get() + from, to - from),
                    std::span<const vOptStr* const>(stretch->clients.get() + from, to - from));
          // A stretch followed to its end is not needed any more.
          if (to == chunk_) stretch.reset();
        }
      } else if (state & kEnded) {
        return;
      } else {
        state_.wait(state, std::memory_order_acquire);
      }
    }
  }

private:
  static constexpr uint64_t kEnded = uint64_t(1) << 63;
  struct Stretch {
    explicit Stretch(size_t n)
        : addresses(std::make_unique_for_overwrite<uint32_t[]>(n)),
          clients(std::make_unique_for_overwrite<const vOptStr*[]>(n)) {}
    std::unique_ptr<uint32_t[]> addresses;
    std::unique_ptr<const vOptStr*[]> clients;
  };
  void Hand(uint64_t ended) {
    state_.store(uint64_t(added_) | ended, std::memory_order_release);
    state_.notify_one();
  }
  const size_t visits_;
  const size_t chunk_;
  std::vector<std::unique_ptr<Stretch>> stretches_;
  size_t added_ = 0;
  bool overflowed_ = false;
  std::atomic<uint64_t> state_{0};
};

void CloseAll(vVisitCollection* visits, ClosedClients* handOn) {
  if (!visits) return;
  // The whole range's paths of a large log are counted on another processor
  // while its visits are closed here; the two share nothing else. With two
  // processors the days still open take the second one meanwhile.
  auto* info = dynamic_cast<vAInfo*>(visits->spendCollector);
  std::optional<PathsCountedAside> aside;
  if (info && visits->foldSpentVisits && info->wholeRange.visitPaths && !info->pathsAside &&
      visits->GetCount() >= SideBySideVisits(RunOptionsOf(visits->module)) && UsableProcessors() >= 3)
    aside.emplace(info->wholeRange.visitPaths);
  struct Unset {
    vAInfo* info;
    bool set;
    ~Unset() {
      if (set) info->pathsAside = nullptr;
    }
  } unset{info, aside.has_value()};
  if (aside) info->pathsAside = &*aside;
  // In opening order; stored visits are closed one at a time and stored again.
  // The whole range's visits, all closed now, are all stored: the report
  // reads only their figures, and the finishing that follows needs room.
  // The spend collector reads a stored visit's pages through the walk, so
  // its path is not joined and copied for the closing.
  visits->ForEachInOpeningOrder(
      [handOn, timed = false, timedOwner = static_cast<const vVisitCollection*>(nullptr),
       timeout = 0.0](vOneVisit& v) mutable {
        // A visit closed before keeps no open request; closing it again would
        // count it twice.
        if (v.openHits != 0) {
          // The time-out is its owner's, asked again only when the owner
          // changes: a walk's visits are nearly all of one owner.
          if (!timed || v.owner != timedOwner) {
            timeout = visit_counting_detail::TimeoutOf(&v);
            timedOwner = v.owner;
            timed = true;
          }
          UpdateVisitWithin(&v, nullptr, false, 0, kClosingTime, timeout);
        }
        if (handOn) handOn->Add(v);
      },
      true, visits->storesSuperseded, true);
  // Only the whole range's walk finds pages by number (a day's may run beside it).
  if (info && info->wholeRange.visitors == visits) info->ForgetWalkedPages();
  if (aside) aside->Finish();
  // The whole range's paths are all counted once its visits are closed: their
  // look-up table, and the room their rows grew into, would only stand
  // through the finishing's peak.
  if (info && info->wholeRange.visitors == visits && info->wholeRange.visitPaths) {
    info->wholeRange.visitPaths->ReleaseLookup();
    info->wholeRange.visitPaths->ShrinkToFit();
  }
}

}  // namespace

int CountryOf(uint32_t address) { return globalParseHelper ? globalParseHelper->GetCountryId(address) : 0; }

void CloseAllVisits(vVisitCollection* visits) { CloseAll(visits, nullptr); }

void FinishSearchPhrases(vOneTimeIntervalInterest* interval) {
  vStrCollection* phrases = interval->searchPhrases;
  vStrCollection* keywords = interval->searchKeywords;
  if (!phrases || !keywords) return;
  const bool keepCase = KeepsPhraseCase(interval);
  // Keywords follow from the phrases; a day finished again recounts them.
  keywords->Clear();
  bool renamed = false;
  // One phrase reached through differently written queries ("blue+widgets",
  // "blue%20widgets") is one row: the first in list order takes the counts
  // and engines of the others.
  std::unordered_map<std::string, vOneStrCollectionItem*> byText;
  vSimpleArray<int> merged;
  int position = 0;
  for (auto* node = phrases->rows.first; node; node = node->next, ++position) {
    vOneStrCollectionItem* row = node->item;
    if (!row) continue;
    // Decoded rows carry an info text; counting never gives a raw row one.
    if (!row->info) {
      const std::string stored = StoredPhrase(row->text, keepCase);
      row->text = AnsiString(stored);
      row->hash = int16_t(StatTextHash(stored));
      renamed = true;
    }
    auto [first, isFirst] = byText.try_emplace(row->text.str(), row);
    if (!isFirst) {
      MergePhraseRow(first->second, row);
      merged.Add(position);
    }
  }
  if (merged.count > 0) {
    phrases->rows.DeletePositions(merged);
    renamed = true;
  }
  for (int i = 0; i < phrases->rows.itemPtrs.count; ++i) {
    vOneStrCollectionItem* row = phrases->rows.itemPtrs.data[i];
    row->SortSubCollection();
    ListEngines(row);
    if (!row->text.IsEmpty()) CountKeywords(keywords, row);
  }
  if (renamed) phrases->RowsChanged();
}

namespace {

// The collection is filled afresh, so its records are made here with a flat
// index of positions: hosts are as many as visits, and the collection's own
// look-up scans its keys. A first walk numbers the keys, so the records are
// made once at their final number: grown as they come, a third of them would
// stand unused, and cutting them to size copies them all at the run's peak.
class StatFiller {
public:
  explicit StatFiller(vIntCollection3* target) : target_(target) {
    if (target_) target_->Clear();
  }
  // The first walk: key gets the next position unless it has one.
  void Place(int32_t key) {
    if (!target_) return;
    if (positions_.Find(uint32_t(key))) return;
    positions_.Set(uint32_t(key), target_->keys.count);
    target_->keys.Add(key);
  }
  // Between the walks: one zero record for each key placed.
  void MakeRecords() {
    if (!target_ || target_->keys.count == 0) return;
    target_->stats.SetCapacity(target_->keys.count);
    for (int32_t i = 0; i < target_->keys.count; ++i) target_->stats.Add(vIntMultiStat{});
  }
  // The second walk.
  void Add(const vVisitCollection::Figures& v, int32_t key, int country) {
    if (!target_) return;
    vIntMultiStat* stat = &target_->stats.data[*positions_.Find(uint32_t(key))];
    ++stat->visitors;
    stat->hits += v.hitsTotal;
    stat->outBytes += v.outBytesTotal;
    stat->inBytes += v.inBytesTotal;
    stat->countryId = country;
  }

private:
  vIntCollection3* target_;
  FlatPositions positions_;
};

// The address of visit i of the figures.
auto AddressesOf(const VisitFigures& visits) {
  return [&visits](size_t i) { return visits[i].ip; };
}

// The countries of visits, a stretch at a time. A client's visits share its
// address, so each address is looked up once, and once in the whole run when
// the interval's module keeps what its finishing found.
class CountryFinder {
public:
  explicit CountryFinder(const vOneTimeIntervalInterest* interval) : interval_(interval) {}
  // The countries of visits from..to-1 into out.
  template <class AddressAt>
  void Find(AddressAt addressAt, size_t from, size_t to, std::vector<int>& out) {
    Look(addressAt, from, to);
    for (size_t i = from; i < to; ++i) out[i] = Of(addressAt(i));
  }
  // The countries of visits from..to-1 looked up, for Of.
  template <class AddressAt>
  void Look(AddressAt addressAt, size_t from, size_t to) {
    std::vector<uint32_t> fresh;
    const size_t known = countries_.size();
    for (size_t i = from; i < to; ++i) {
      const uint32_t address = addressAt(i);
      if (numberOf_.Find(address)) continue;
      numberOf_.Set(address, int32_t(known + fresh.size()));
      fresh.push_back(address);
    }
    if (!fresh.empty()) {
      if (vAModule* module = interval_->module) {
        const std::vector<int> found = module->finishCountries.Resolve(fresh, CountryOf);
        countries_.insert(countries_.end(), found.begin(), found.end());
      } else {
        for (const uint32_t address : fresh) countries_.push_back(CountryOf(address));
      }
    }
  }
  // The country of an address looked up.
  int Of(uint32_t address) const { return countries_[size_t(*numberOf_.Find(address))]; }
  // The addresses looked up, each numbered in the order it was first met;
  // -1 for one never looked up.
  size_t Count() const { return countries_.size(); }
  int32_t NumberOf(uint32_t address) const {
    const int32_t* number = numberOf_.Find(address);
    return number ? *number : -1;
  }
  // What was looked up goes, once nothing asks any more: a large interval's
  // table would stand through its sorting, the finishing's peak. The whole
  // range's addresses are every client's, so the run's table goes with it.
  void Forget() {
    numberOf_ = FlatPositions();
    std::vector<int>().swap(countries_);
    if (vAModule* module = interval_->module; module && interval_ == &module->info.wholeRange)
      module->finishCountries.Clear();
  }

private:
  const vOneTimeIntervalInterest* interval_;
  FlatPositions numberOf_;
  std::vector<int> countries_;
};

template <class AddressAt>
void CountriesOf(const vOneTimeIntervalInterest* interval, AddressAt addressAt, size_t from, size_t to,
                 std::vector<int>& out) {
  CountryFinder(interval).Find(addressAt, from, to, out);
}

// Countries and hosts in one walk over the visits: the walk's cache misses
// and the country look-up are paid once for both. `countryOf`, when given,
// holds the visits' countries, looked up before.
void CountVisitPlaces(vOneTimeIntervalInterest* interval, bool countries, bool hosts, const VisitFigures& visits,
                      const std::vector<int>* countryOf = nullptr) {
  StatFiller byCountry(countries ? interval->countries : nullptr);
  StatFiller byHost(hosts ? interval->hosts : nullptr);
  if (!(countries && interval->countries) && !(hosts && interval->hosts)) return;
  std::vector<int> looked;
  if (!countryOf && countries) {
    looked.resize(visits.size());
    CountriesOf(interval, AddressesOf(visits), 0, visits.size(), looked);
    countryOf = &looked;
  }
  auto country = [&](size_t at) { return countryOf ? (*countryOf)[at] : CountryOf(visits[at].ip); };
  for (size_t at = 0; at < visits.size(); ++at) {
    if (countries) byCountry.Place(int32_t(country(at)));
    byHost.Place(int32_t(visits[at].ip));
  }
  byCountry.MakeRecords();
  byHost.MakeRecords();
  for (size_t at = 0; at < visits.size(); ++at) {
    const vVisitCollection::Figures& v = visits[at];
    const int c = country(at);
    byCountry.Add(v, int32_t(c), c);
    byHost.Add(v, int32_t(v.ip), c);
  }
}

// Browsers and systems in one walk, which may come a stretch of visits at a
// time. Visits far outnumber the distinct client texts, and each lookup scans
// the whole agent list; the texts and their copies stay with their visits
// for this walk.
class ClientCounter {
public:
  ClientCounter(vOneTimeIntervalInterest* interval, bool browsers, bool systems)
      : browsers_(browsers ? interval->browsers : nullptr), systems_(systems ? interval->operatingSystems : nullptr) {
    if (browsers_) browsers_->Clear();
    if (systems_) systems_->Clear();
  }
  // The visits' clients, in their order: the texts themselves, or the
  // figures that name them.
  void Count(std::span<const vOptStr* const> clients) { CountEach(clients, [](const vOptStr* c) { return c; }); }
  void Count(const VisitFigures& visits) {
    CountEach(visits, [](const vVisitCollection::Figures& v) { return v.client; });
  }

private:
  template <class Visits, class ClientOf>
  void CountEach(const Visits& visits, ClientOf clientOf) {
    if (!browsers_ && !systems_) return;
    for (const auto& visit : visits) {
      const vOptStr* visitClient = clientOf(visit);
      if (!globalParseHelper) {
        if (browsers_) browsers_->AddKey(0);
        if (systems_) systems_->AddKey(0);
        continue;
      }
      auto [copy, isNewCopy] = knownCopies_.try_emplace(visitClient);
      if (isNewCopy) {
        const std::string_view client = visitClient ? visitClient->View() : std::string_view();
        auto [at, isNew] = known_.try_emplace(client);
        if (isNew) {
          if (browsers_) at->second.browser = globalParseHelper->GetBrowserNumber(client);
          if (systems_) at->second.system = globalParseHelper->GetOSNumber(client);
        }
        copy->second = at->second;
      }
      if (browsers_) browsers_->AddKey(copy->second.browser);
      if (systems_) systems_->AddKey(copy->second.system);
    }
  }

  struct Ids {
    int32_t browser = 0;
    int32_t system = 0;
  };
  vIntCollection2* browsers_;
  vIntCollection2* systems_;
  std::unordered_map<std::string_view, Ids> known_;
  // Visits of one client mostly share one copy of its text: its address
  // answers them without hashing the characters.
  std::unordered_map<const vOptStr*, Ids> knownCopies_;
};

void CountVisitClients(vOneTimeIntervalInterest* interval, bool browsers, bool systems, const VisitFigures& visits) {
  ClientCounter(interval, browsers, systems).Count(visits);
}

// The whole range's visits are summed for the report once they are sorted
// (the sums follow their order).
// The whole range's visits, when their totals are summed at the end.
vVisitCollection* SummedRangeVisits(vOneTimeIntervalInterest* interval) {
  return interval->visitors && interval->visitors->foldSpentVisits ? interval->visitors : nullptr;
}

void SumRangeVisits(vOneTimeIntervalInterest* interval) {
  if (vVisitCollection* visits = SummedRangeVisits(interval)) visits->CalcTotals();
}

// The phrases, and the visits' browsers and systems, on a thread beside the
// closing walk as it hands the visits on: the walk touches none of these
// collections. The visits' countries are looked up there too, into
// `countries`. False when the walk handed on other visits than there were
// before it.
bool CloseAndDeriveSideBySide(vOneTimeIntervalInterest* interval, CountryFinder& countries) {
  vVisitCollection* const visitors = interval->visitors;
  const size_t n = size_t(visitors->GetCount());
  ClosedClients closed(n);
  std::exception_ptr followFailure;
  auto follow = [&] {
    try {
      FinishSearchPhrases(interval);
      ClientCounter clients(interval, true, true);
      closed.Follow([&](std::span<const uint32_t> addresses, std::span<const vOptStr* const> visitClients) {
        countries.Look([addresses](size_t i) { return addresses[i]; }, 0, addresses.size());
        clients.Count(visitClients);
      });
    } catch (...) {
      followFailure = std::current_exception();
    }
  };
  KeptThreadLease follower;
  try {
    follower->Run(follow);
  } catch (const std::system_error&) {
  }
  const bool beside = follower->Pending();
  {
    // Also when the walk fails: the follower is told the walk has ended, and
    // is waited for.
    struct Ends {
      ClosedClients& closed;
      KeptThread& follower;
      ~Ends() {
        closed.End();
        follower.Wait();
      }
    } ends{closed, *follower};
    CloseAll(visitors, &closed);
  }
  // Without a thread to be had, what was handed on is derived here after the walk.
  if (!beside) follow();
  if (followFailure) std::rethrow_exception(followFailure);
  return closed.Complete(n);
}

// Adds without overflow's undefined behaviour: a sum too large for the
// figure wraps round, as a plain addition does in the machine.
inline int32_t AddWrapping(int32_t to, int32_t value) { return int32_t(uint32_t(to) + uint32_t(value)); }

// Rows of an integer collection summed apart, each key's record at the place
// its first addition gave it, then put into the collection made afresh.
// The tables grow in place, where the heap can (a large one has pages of its
// own, which growing moves rather than copies), and become the collection's
// own: no second copy of a table stands beside it.
class StatSums {
public:
  vIntMultiStat& At(int32_t key) {
    int32_t at;
    if (const int32_t* known = positions_.Find(uint32_t(key))) {
      at = *known;
    } else {
      at = keys_.count;
      positions_.Set(uint32_t(key), at);
      if (at == keys_.capacity) {
        // By half again: the arrays' own step stops growing past 16 bits.
        const int32_t room = at + at / 2 + 16;
        keys_.SetCapacity(room);
        sums_.SetCapacity(room);
      }
      keys_.Add(key);
      sums_.Add(vIntMultiStat{});
    }
    return sums_.data[at];
  }
  void Add(int32_t key, int32_t visitors, int32_t hits, int64_t outBytes, int64_t inBytes) {
    vIntMultiStat& s = At(key);
    s.visitors = AddWrapping(s.visitors, visitors);
    s.hits = AddWrapping(s.hits, hits);
    s.outBytes += outBytes;
    s.inBytes += inBytes;
  }
  // Keys numbered already, from 0 in the order of their first addition, as
  // a country finder numbers the addresses it met: the records are made at
  // their number, and no positions are kept. AddNumbered is false, and the
  // sums are to be made afresh, for a key out of that order.
  // Room for `keys` numbered keys, grown by an eighth again when short:
  // numbers met a stretch at a time, a few thousand more each time, and the
  // room beyond them stands through the finishing's peak.
  void NumberedUpTo(size_t keys) {
    if (int64_t(keys) <= keys_.capacity) return;
    const int64_t room = std::max<int64_t>(int64_t(keys), keys_.capacity + keys_.capacity / 8 + 16);
    keys_.SetCapacity(int32_t(room));
    sums_.SetCapacity(int32_t(room));
  }
  bool AddNumbered(int32_t number, int32_t key, int32_t hits, int64_t outBytes, int64_t inBytes) {
    if (number == keys_.count && number < keys_.capacity) {
      keys_.Add(key);
      sums_.Add(vIntMultiStat{});
    } else if (number < 0 || number >= keys_.count || keys_.data[number] != key) {
      return false;
    }
    vIntMultiStat& s = sums_.data[number];
    s.visitors = AddWrapping(s.visitors, 1);
    s.hits = AddWrapping(s.hits, hits);
    s.outBytes += outBytes;
    s.inBytes += inBytes;
    return true;
  }
  size_t Count() const { return size_t(keys_.count); }
  int32_t Key(size_t i) const { return keys_.data[i]; }
  vIntMultiStat& Sum(size_t i) { return sums_.data[i]; }
  // The collection's rows: the tables cut to their size and handed over.
  void Fill(vIntCollection3* target) {
    positions_ = FlatPositions();
    if (target) {
      target->Clear();
      Hand(keys_, target->keys);
      Hand(sums_, target->stats);
    }
    keys_.SetCapacity(0);
    sums_.SetCapacity(0);
  }

private:
  template <class T>
  static void Hand(vSimpleArray<T>& from, vSimpleArray<T>& to) {
    if (from.count > 0) from.SetCapacity(from.count);
    to.TakeElements(from);
  }
  FlatPositions positions_;
  vSimpleArray<int32_t> keys_;
  vSimpleArray<vIntMultiStat> sums_;
};

// The hosts and countries of an interval with many visits. Its hosts are
// summed from its visits a stretch at a time (all the visits' figures at
// once were the largest block of a large log's finishing), and its
// countries from its hosts: a host lies in one country, and the first
// visit of a country is the first visit of its first host. The phrases,
// browsers and systems, and the visits' countries (`countries`), are
// `derived` already when a thread followed the closing walk.
void CountLargeIntervalPlaces(vOneTimeIntervalInterest* interval, bool derived, CountryFinder& countries,
                              int pieces) {
  StatSums hosts;
  // The hosts are summed at the numbers the country finder gave their
  // addresses, in the order they first meet them: no table of positions
  // stands beside the sums while they grow.
  bool numbered = true;
  const auto addNumbered = [&](const VisitFigures& stretch) {
    for (size_t i = 0; i < stretch.size() && numbered; ++i) {
      const vVisitCollection::Figures& v = stretch[i];
      numbered = hosts.AddNumbered(countries.NumberOf(v.ip), int32_t(v.ip), v.hitsTotal, v.outBytesTotal,
                                   v.inBytesTotal);
    }
  };
  if (derived) {
    // A thread that followed the closing walk numbered every visit's address.
    hosts.NumberedUpTo(countries.Count());
    interval->visitors->FiguresInStretches(pieces, addNumbered);
  } else {
    // Without a follower the addresses are numbered here, a stretch at a time.
    SideBySide([&] { FinishSearchPhrases(interval); },
               [&] {
                 ClientCounter clients(interval, true, true);
                 interval->visitors->FiguresInStretches(pieces, [&](const VisitFigures& stretch) {
                   countries.Look(AddressesOf(stretch), 0, stretch.size());
                   hosts.NumberedUpTo(countries.Count());
                   addNumbered(stretch);
                   clients.Count(stretch);
                 });
               });
  }
  // Numbers out of the hosts' order: summed by key.
  if (!numbered) {
    hosts = StatSums();
    interval->visitors->FiguresInStretches(pieces, [&](const VisitFigures& stretch) {
      for (const vVisitCollection::Figures& v : stretch)
        hosts.Add(int32_t(v.ip), 1, v.hitsTotal, v.outBytesTotal, v.inBytesTotal);
    });
  }
  const auto addressAt = [&hosts](size_t i) { return uint32_t(hosts.Key(i)); };
  // Every address is looked up already, unless the sums were made by key.
  if (!numbered) countries.Look(addressAt, 0, hosts.Count());
  StatSums byCountry;
  for (size_t i = 0; i < hosts.Count(); ++i) {
    const int country = countries.Of(addressAt(i));
    vIntMultiStat& host = hosts.Sum(i);
    host.countryId = country;
    byCountry.Add(int32_t(country), host.visitors, host.hits, host.outBytes, host.inBytes);
    byCountry.At(int32_t(country)).countryId = country;
  }
  countries.Forget();
  hosts.Fill(interval->hosts);
  byCountry.Fill(interval->countries);
}

// The derived collections and the sorting of an interval with many visits.
void FinishLargeInterval(vOneTimeIntervalInterest* interval, bool derived, CountryFinder& countries, int pieces) {
  CountLargeIntervalPlaces(interval, derived, countries, pieces);
  vVisitCollection* const visits = interval->visitors;
  // The collections are sorted each on its own: the hosts on one side, the
  // countries and then the visits, the largest, on the other; the rest by
  // whichever side is free first, the largest first: one side sorting them
  // all left the other waiting.
  vArray<vCustomCollection*>& all = interval->catalogue;
  vCustomCollection* const countryRows = interval->countries;
  vCustomCollection* const hostRows = interval->hosts;
  bool visitorsListed = false, countriesListed = false, hostsListed = false;
  std::vector<std::pair<int, vCustomCollection*>> rest;
  for (int k = 0; k < all.count; ++k) {
    vCustomCollection* c = all.data[k];
    visitorsListed = visitorsListed || c == visits;
    countriesListed = countriesListed || c == countryRows;
    hostsListed = hostsListed || c == hostRows;
    if (c && c != visits && c != countryRows && c != hostRows) rest.emplace_back(c->GetCount(), c);
  }
  std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::atomic<size_t> nextToSort{0};
  const auto sortRest = [&] {
    for (size_t i; (i = nextToSort.fetch_add(1, std::memory_order_relaxed)) < rest.size();) rest[i].second->Sort();
  };
  // The whole range's visits are summed in their sorted order, but the walk
  // the sums take reads nothing the sorting changes: it follows the other
  // collections' sorting, beside the visits' sorting, the longest step.
  vVisitCollection* summed = SummedRangeVisits(interval);
  vVisitCollection::TotalsWalk totalsWalk;
  // With processors to spare, the walk takes one of its own from the start.
  const bool walkApart = summed && pieces > 1;
  const auto sides = [&] {
    SideBySide(
        [&] {
          if (hostsListed) hostRows->Sort();
          sortRest();
          if (summed && !walkApart) totalsWalk = summed->WalkForTotals();
        },
        [&] {
          if (countriesListed) countryRows->Sort();
          if (visitorsListed) visits->SortInPieces(pieces);
          sortRest();
        });
  };
  if (walkApart)
    SideBySide(
        [&] {
          totalsWalk = summed->WalkForTotals();
          sortRest();
        },
        sides);
  else
    sides();
  if (summed) summed->CalcTotalsFrom(totalsWalk);
}

// An interval counted to its end looks keys up, and adds them, rarely if
// ever: its integer collections, and the address sets of its page rows,
// give back their position indexes' room (a look-up makes one afresh) and
// the room their arrays hold past their rows.
void ReleaseSpareRoom(vOneTimeIntervalInterest* interval) {
  if (!interval) return;
  const auto release = [](vIntCollection* ints) {
    ints->ReleaseKeyIndex();
    ints->ShrinkToFit();
  };
  if (interval->visitorKeys) release(interval->visitorKeys);
  for (int k = 0; k < interval->catalogue.count; ++k) {
    vCustomCollection* c = interval->catalogue.data[k];
    if (auto* ints = dynamic_cast<vIntCollection*>(c)) {
      release(ints);
    } else if (auto* texts = dynamic_cast<vStrCollection*>(c)) {
      for (int i = 0; i < texts->rows.itemPtrs.count; ++i)
        if (vIntCollection2* sub = texts->rows.itemPtrs.data[i]->subCollection.get()) release(sub);
    }
  }
}

}  // namespace

void CountVisitCountries(vOneTimeIntervalInterest* interval) {
  CountVisitPlaces(interval, true, false, FiguresOf(interval->visitors));
}

void CountVisitHosts(vOneTimeIntervalInterest* interval) {
  CountVisitPlaces(interval, false, true, FiguresOf(interval->visitors));
}

void CountVisitClients(vOneTimeIntervalInterest* interval, std::span<const vOptStr* const> clients) {
  ClientCounter(interval, true, true).Count(clients);
}

void SortIntervalCollections(vOneTimeIntervalInterest* interval) {
  for (int k = 0; k < interval->catalogue.count; ++k)
    if (vCustomCollection* c = interval->catalogue.data[k]) c->Sort();
}

void SortIntervalRobots(vOneTimeIntervalInterest* interval) {
  if (interval->robots) interval->robots->Sort();
}

// Every step recounts what it derives, so a day that overlapping files
// opened again after it was finished is finished once more without counting
// anything twice.
void FinishInterval(vOneTimeIntervalInterest* interval) {
  if (!interval || interval->finished) return;
  if (interval->reopenedBeside) return FinishIntervalBeside(interval);
  // The whole range's open visits are packed and freed by the closing walk;
  // their pool goes back at once, but the pages of their outgrown paths and
  // indexes are scattered over the heap and go back before the finishing
  // and the report need room.
  const bool trim = interval->visitors && interval->visitors->storesSuperseded && !interval->visitors->ofDay;
  const RunOptions& options = RunOptionsOf(interval->module);
  const bool large = interval->visitors && interval->visitors->GetCount() >= SideBySideVisits(options);
  // With two processors the days still open take the second one during the
  // walk, and what the follower holds meanwhile would raise the run's peak:
  // there the walk goes alone, and its followers' work after it.
  const bool followed = large && FollowedWalk(options);
  CountryFinder countries(interval);
  const bool derived = followed && CloseAndDeriveSideBySide(interval, countries);
  if (!followed) CloseAllVisits(interval->visitors);
  if (trim) malloc_trim(0);
  if (large) {
    FinishLargeInterval(interval, derived, countries, FinishingPieces(options));
  } else {
    VisitFigures visits = FiguresOf(interval->visitors);
    FinishSearchPhrases(interval);
    CountVisitPlaces(interval, true, true, visits);
    CountVisitClients(interval, true, true, visits);
    VisitFigures().swap(visits);
    SortIntervalCollections(interval);
    SumRangeVisits(interval);
  }
  interval->finished = true;
}

void ReopenInterval(vOneTimeIntervalInterest* interval) {
  if (!interval || !(interval->finished || interval->reopenedBeside)) return;
  // One opened in part opens whole: every step below recounts from every visit.
  interval->finished = false;
  interval->reopenedBeside = false;
  if (vVisitCollection* visitors = interval->visitors) {
    visitors->Unpack();
    // Finishing sorted the visits; the time-out scan needs them in opening order.
    vDualList<vOneVisit>& visits = visitors->visits;
    visits.UpdateIndex(visits.itemPtrs);
    for (auto* node = visits.first; node; node = node->next) ReopenVisit(node->item);
  }
  // A day's closing alone counts these (its visits close nowhere else).
  if (interval->entryPages) interval->entryPages->Clear();
  if (interval->exitPages) interval->exitPages->Clear();
  if (interval->robots) interval->robots->Clear();
  interval->ResetVisitExtremes();
}

void FinishStatistics(vAInfo* info) {
  if (!info) return;
  // Every day is finished, the last one read included, and so is a day that
  // files revisited after it had been finished.
  for (int i = 0; i < info->dates.itemPtrs.count; ++i) {
    ShellProgress(AnsiString(), -1);
    FinishInterval(info->dates.itemPtrs.data[i]);
  }
  FinishInterval(&info->wholeRange);
  for (int i = 0; i < info->dates.itemPtrs.count; ++i) SortIntervalRobots(info->dates.itemPtrs.data[i]);
}

void CountingRun::FinishDayAside(vOneTimeIntervalInterest* day) {
  WaitForFinisher();
  if (!finishDaysAside_) {
    FinishInterval(day);
    return;
  }
  if (!day || day->finished) return;
  finishingDay_ = day;
  // The closing of the day's visits makes the rows and address sets of their
  // pages: room for them, taken at once. A day keeps about a quarter of a
  // megabyte of them however few its lines (the entry and exit pages' sets
  // of visitors), and more by its visits; its pages, asked for one fault at
  // a time, cost a year of days in one file more than all its lines' parsing.
  constexpr size_t kDayRoom = size_t(512) << 10;
  constexpr size_t kDayOwnRoom = size_t(256) << 10;
  constexpr size_t kDayRoomPerVisit = 64;
  const size_t visits = day->visitors ? size_t(std::max(0, day->visitors->GetCount())) : 0;
  const size_t roomBytes = visits == 0 ? 0 : std::min(kDayRoom, kDayOwnRoom + visits * kDayRoomPerVisit);
  dayFinisher_.Run([this, day, roomBytes] {
    try {
      ThreadHeapRoom room(roomBytes);
      FinishDayOfRun(day);
    } catch (...) {
      dayFinishFailure_ = std::current_exception();
    }
  });
}

void CountingRun::FinishDayOfRun(vOneTimeIntervalInterest* day) {
  FinishInterval(day);
  // Only its count is read again, by the report.
  if (day && day->visitors) day->visitors->Pack();
  ReleaseSpareRoom(day);
}

void CountingRun::WaitForFinisher() {
  dayFinisher_.Wait();
  finishingDay_ = nullptr;
  if (std::exception_ptr failure = std::exchange(dayFinishFailure_, nullptr)) std::rethrow_exception(failure);
}

void CountingRun::SettleDayFinishing() {
  WaitForFinisher();
  if (module_.stopRequested && !leftDays_.Empty()) {
    FinishDaysLeft(true);
    WaitForFinisher();
  }
}

void CountingRun::FinishDaysLeft(bool all) {
  // In the order they were left, so of the days due the one left first goes
  // first; each is taken off the list before its finishing starts, which
  // may throw.
  while (vOneTimeIntervalInterest* const day = leftDays_.TakeFirstDue(linesIntoDays_, all)) {
    SettleNextLeftDue();
    FinishDayAside(day);
  }
}

void CountingRun::ForgetDaysLeft() {
  leftDays_.Clear();
  std::vector<bool>().swap(reopenedDays_);
  std::vector<bool>().swap(returnedDays_);
  SettleNextLeftDue();
  linesIntoDays_ = 0;
}

void CountingRun::Finish() {
  SettleDayFinishing();
  // Every day still open is finished below, those left behind included.
  ForgetDaysLeft();
  // The numbers of the periods' addresses serve only the counting of lines:
  // their tables would stand through the finishing's peak.
  periodAddresses_.Clear();
  // Their address sets are whole now.
  for (vIntervalSeries* periods : {&info.hours, &info.daysOfWeek, &info.months, &info.daysOfMonth})
    for (int i = 0; i < periods->itemPtrs.count; ++i) ReleaseSpareRoom(periods->itemPtrs.data[i]);
  ReleaseSpareRoom(&info.wholeRange);
  // The days still open (the last one read, days that overlapping files came
  // back to) are finished on the side while the whole range is finished here:
  // as during counting, a day and the whole range share no figures.
  std::vector<vOneTimeIntervalInterest*> openDays;
  if (finishDaysAside_)
    for (int i = 0; i < info.dates.itemPtrs.count; ++i)
      if (!info.dates.itemPtrs.data[i]->finished) openDays.push_back(info.dates.itemPtrs.data[i]);
  // A day read to its end goes before days late lines came back to: the
  // whole range's finishing meanwhile looks up the countries of all its
  // clients, and those the first day looks up are the ones it finds known.
  // A day finished before had its own looked up then.
  std::stable_partition(openDays.begin(), openDays.end(),
                        [](const vOneTimeIntervalInterest* day) { return !day->reopenedBeside; });
  if (!openDays.empty()) {
    dayFinisher_.Run([this, openDays] {
      try {
        for (vOneTimeIntervalInterest* day : openDays) FinishDayOfRun(day);
      } catch (...) {
        dayFinishFailure_ = std::current_exception();
      }
    });
    {
      // Whatever the whole range's finishing does, the days' thread ends here.
      struct Joiner {
        KeptThread& finisher;
        ~Joiner() { finisher.Wait(); }
      } joiner{dayFinisher_};
      FinishInterval(&info.wholeRange);
    }
    SettleDayFinishing();
  }
  // Whatever is finished already is passed over.
  FinishStatistics(&info);
  malloc_trim(0);
}
