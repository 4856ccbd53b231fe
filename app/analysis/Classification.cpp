// The questions the engine asks of the parse helper while it counts lines:
// where a referrer comes from and what was searched, which robot, system or
// browser a user agent names, which entry a filter text means, and what kind
// of file a URL asks for.
#include <algorithm>
#include <cstring>
#include <string>

#include "QolnLib/services/Wildcard.h"
#include "app/analysis/vFieldProvider.h"
#include "app/analysis/vParseHelper.h"
#include "app/statistics/vIntCollection.h"
#include "app/statistics/vStrCollection.h"
#include "platform/rtl/TextCase.h"

namespace {

// Length of the scheme prefix "http://" or "https://" at the start of text; 0
// when there is none. Referrers of today's web carry https. Asked of every
// line's referrer, so it is not a call.
[[gnu::always_inline]] inline int SchemeLength(std::string_view t) {
  // Only the first letter and the place of the colon are tested, so the result can be longer than
  // the text: "http:" has 5 bytes and gives 7. Callers cut it to the text's length.
  if (t.size() >= 5 && t[0] == 'h' && t[4] == ':') return 7;
  if (t.size() >= 6 && t[0] == 'h' && t[4] == 's' && t[5] == ':') return 8;
  return 0;
}

// Characters of a referrer to skip before it is compared with the site's host:
// "www.", the scheme with "www." or with "www" + digit + ".", or the scheme.
size_t OwnSitePrefix(std::string_view t) {
  // The 4 may also pass the end of a very short text; IsOwnSiteReferrer limits it before removing
  // the prefix.
  if (!t.empty() && t[0] == 'w') return 4;
  const size_t s = size_t(SchemeLength(t));
  if (s == 0) return 0;
  // Reads past the end give a zero byte, which equals none of the characters looked for, so short
  // referrers need no length test of their own.
  auto at = [&](size_t i) { return i < t.size() ? t[i] : '\0'; };
  if (at(s + 3) == '.') return s + 4;
  if (t.size() <= s + 5) return s;
  if (at(s + 4) == '.' && at(s + 3) >= '1' && at(s + 3) <= '9') return s + 5;
  return s;
}

// Lower-cases the phrase where it stands in the referrer; a phrase whose folded
// form would change its byte length keeps its bytes and is counted folded.
std::string FoldInPlace(char* begin, char* end) {
  // Mostly plain ASCII (the rest stays percent-encoded until the finishing),
  // whose folding is A-Z to a-z.
  if (std::all_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (char* p = begin; p != end; ++p)
      if (*p >= 'A' && *p <= 'Z') *p = char(*p + 32);
    return std::string(begin, end);
  }
  std::string folded = FoldCase(std::string_view(begin, size_t(end - begin)));
  // Written back only at equal length, since the bytes after the phrase in the referrer must stay
  // where they are.
  if (folded.size() == size_t(end - begin)) std::memcpy(begin, folded.data(), folded.size());
  return folded;
}

// Runs one of the helper's URL tests at most once for a record and keeps the answer in the
// record's own field. Without a helper the answer is no and the field stays uncomputed, so a later
// call tries again.
bool CachedTest(uint8_t& cache, bool (vParseHelper::*test)(const vOptStr&), vFieldProvider& record) {
  if (cache == kTestNotComputed) {
    vParseHelper* h = GetGlobalParseHelper();
    if (!h) return false;
    cache = (h->*test)(record.uri) ? kTestYes : kTestNo;
  }
  return cache == kTestYes;
}

}  // namespace

const vCustomSiteSettings& vParseHelper::SiteSettingsOf(const vFieldProvider& record) const {
  // The hook is asked only when it is set and the record has an owner. In the other cases, and
  // when it returns null, the helper's own settings apply.
  const vCustomSiteSettings* s = moduleSettings && record.owner ? moduleSettings(record.owner) : nullptr;
  return s ? *s : *this;
}

// Finds the kind first and counts only for a search engine. The phrase key lives for this one
// call, so the phrase is cut out of the referrer anew each time; a caller counting one referrer
// into several collections can keep a key and call CountSearchEngineReferrer itself.
int vParseHelper::ClassifyReferrer(vFieldProvider& record, vStrCollection* phrases, vIntCollection2* engines) {
  int engine = -1, pathAt = -1;
  const int kind = ReferrerKindOf(record, engine, pathAt);
  if (kind == kReferrerSearchEngine) {
    SearchPhraseKey phrase;
    CountSearchEngineReferrer(record, engine, pathAt, phrases, engines, phrase);
  }
  return kind;
}

int vParseHelper::ReferrerKindOf(vFieldProvider& record, int& engine, int& pathAt) {
  return ReferrerKindOf(record, engine, pathAt, nullptr);
}

// The table remembers the engine index for each host, -1 for no engine included. Its entries are
// indexes into engineList, so they hold only while that list and its masks stay as they are.
int vParseHelper::ReferrerKindOf(vFieldProvider& record, int& engine, int& pathAt, SharedTextTable<int>& engineOfHost) {
  return ReferrerKindOf(record, engine, pathAt, &engineOfHost);
}

// The first engine in list order with a matching mask wins, so the order of the list decides
// between overlapping masks. Empty masks are passed over.
int vParseHelper::EngineOfHost(std::string_view host) const {
  for (int e = 0; e < engineList.itemPtrs.count; ++e) {
    const vSE& se = *engineList.itemPtrs.data[e];
    for (int m = 0; m < se.hosts.itemPtrs.count; ++m) {
      const zvar& mask = *se.hosts.itemPtrs.data[m];
      if (!mask.IsEmpty() && MatchWildcard(mask.View(), host)) return e;
    }
  }
  return -1;
}

int vParseHelper::ReferrerKindOf(vFieldProvider& record, int& engine, int& pathAt,
                                 SharedTextTable<int>* engineOfHost) {
  // Both results stay -1 for every kind but a search engine. The own-site test comes first, so a
  // site whose own host fits an engine's mask is still counted as internal.
  engine = pathAt = -1;
  if (IsOwnSiteReferrer(record)) return kReferrerOwnSite;
  if (IsEmptyReferrer(record.referrer)) return kReferrerNone;
  vOptStr& ref = record.referrer;
  if (ref.length <= 0 || !ref.chars.data) return kReferrerOtherSite;
  const char* text = ref.chars.data;
  const int len = ref.length;
  const int start = std::min(SchemeLength(std::string_view(text, size_t(len))), len);
  const char* host = text + start;
  const char* slash = static_cast<const char*>(std::memchr(host, '/', size_t(len - start)));
  const std::string_view hostPart(host, slash ? size_t(slash - host) : size_t(len - start));
  // A referrer without a host names no engine, whatever the masks say.
  if (hostPart.empty()) return kReferrerOtherSite;
  // A log names a few hundred hosts over and over; each is matched against
  // every mask of every engine only once.
  auto match = [&] { return EngineOfHost(hostPart); };
  const SharedTextTable<int>::Entry* known =
      engineOfHost ? engineOfHost->Get(hostPart, RotateXorHash16(hostPart.data(), hostPart.size()), match) : nullptr;
  // Without a table, or when the table gives no entry, the masks are matched directly.
  const int e = known ? known->value : match();
  if (e < 0) return kReferrerOtherSite;
  engine = e;
  // An engine's referrer without a slash keeps its kind but gets pathAt -1, which makes
  // CountSearchEngineReferrer return without counting.
  pathAt = slash ? int(slash - text) : -1;
  return kReferrerSearchEngine;
}

void vParseHelper::CountSearchEngineReferrer(vFieldProvider& record, int engine, int pathAt, vStrCollection* phrases,
                                             vIntCollection2* engines, SearchPhraseKey& phrase) {
  // engine and pathAt are taken as ReferrerKindOf left them for this record. Without a phrase
  // collection the engine is not counted either.
  if (engine < 0 || engine >= engineList.itemPtrs.count || pathAt < 0 || !phrases) return;
  if (pathAt >= record.referrer.length || !record.referrer.chars.data) return;
  CountSearchPhrase(record, engine, record.referrer.chars.data + pathAt, phrases, *engineList.itemPtrs.data[engine],
                    phrase);
  // The engine is counted even when its referrer held no search phrase.
  if (engines) engines->AddKey(engine);
}

bool vParseHelper::IsOwnSiteReferrer(const vFieldProvider& record) const {
  const vCustomSiteSettings& site = SiteSettingsOf(record);
  if (site.siteStr.length <= 0) return false;
  std::string_view ref = record.referrer.View();
  const std::string_view hostText = site.siteHost.View();
  // A missing referrer is a direct request, and a site without a host text
  // cannot be told from any other: neither makes a referrer internal.
  if (ref.empty() || hostText.empty()) return false;
  ref.remove_prefix(std::min(OwnSitePrefix(ref), ref.size()));
  const size_t n = std::min(ref.size(), hostText.size());
  return ref.substr(0, n) == hostText.substr(0, n);
}

bool vParseHelper::IsEmptyReferrer(const vOptStr& referrer) {
  const std::string_view t = referrer.View();
  return t.empty() || t == "-";
}

// Finds the engine and counts the phrase in one pass, without a host table and without asking
// whether the referrer is the site's own. The result says only that a mask matched; a phrase need
// not have been found.
bool vParseHelper::MatchSearchEngine(vFieldProvider& record, vStrCollection* phrases, vIntCollection2* engines) {
  vOptStr& ref = record.referrer;
  if (ref.length <= 0 || !ref.chars.data) return false;
  char* text = ref.chars.data;
  const int len = ref.length;
  const int start = std::min(SchemeLength(std::string_view(text, size_t(len))), len);
  char* host = text + start;
  char* slash = static_cast<char*>(std::memchr(host, '/', size_t(len - start)));
  const std::string_view hostPart(host, slash ? size_t(slash - host) : size_t(len - start));
  // A referrer without a host names no engine, whatever the masks say.
  if (hostPart.empty()) return false;

  for (int e = 0; e < engineList.itemPtrs.count; ++e) {
    vSE& engine = *engineList.itemPtrs.data[e];
    for (int m = 0; m < engine.hosts.itemPtrs.count; ++m) {
      const zvar& mask = *engine.hosts.itemPtrs.data[m];
      if (mask.IsEmpty() || !MatchWildcard(mask.View(), hostPart)) continue;
      // Without a slash there is no path to search for a phrase, so the match is reported and
      // nothing is counted.
      if (!slash) return true;
      if (phrases) {
        SearchPhraseKey phrase;
        CountSearchPhrase(record, e, slash, phrases, engine, phrase);
        if (engines) engines->AddKey(e);
      }
      return true;
    }
  }
  return false;
}

char* vParseHelper::FindQueryParam(char* text, const char* name) {
  if (!text || !name || !*name) return nullptr;
  // A hit counts only right after "?" or "&". Looking for "q=" in "/find?faq=1&q=a" first meets
  // the end of "faq=", rejects it and goes on from the next byte. The test against text keeps
  // p[-1] inside the text.
  for (char* p = std::strstr(text, name); p; p = std::strstr(p + 1, name))
    if (p != text && (p[-1] == '?' || p[-1] == '&')) return p;
  return nullptr;
}

// Sets begin and end around the phrase inside the referrer itself, without copying; both are left
// alone when no parameter is found. The text must end in a zero byte, as the searches here go by
// that and not by the referrer's length.
bool vParseHelper::SearchPhraseSpan(char* pathText, const vSE& engine, char*& begin, char*& end) {
  if (!pathText) return false;
  char* found = nullptr;
  size_t nameLength = 0;
  // The engine's order of names decides, not the order of the parameters in the URL.
  for (int q = 0; q < engine.qr.itemPtrs.count && !found; ++q) {
    const zvar& name = *engine.qr.itemPtrs.data[q];
    found = FindQueryParam(pathText, name.c_str());
    nameLength = size_t(name.Length());
  }
  if (!found) return false;
  // The whole name is skipped, so a stored name has to include its "=". With "q=" in
  // "/search?q=red+shoes&p=2" the name is found at 8 and the phrase "red+shoes" starts at 10.
  begin = found + nameLength;
  char* amp = std::strchr(begin, '&');
  end = amp ? amp : begin + std::strlen(begin);
  // Plus signs at the end are dropped only when another parameter follows; a phrase that ends the
  // text keeps them.
  if (amp)
    while (end > begin && end[-1] == '+') --end;
  return true;
}

bool vParseHelper::SearchPhraseOf(vFieldProvider& record, char* pathText, const vSE& engine, std::string& phrase) {
  phrase.clear();
  char* begin = nullptr;
  char* end = nullptr;
  if (!SearchPhraseSpan(pathText, engine, begin, end)) return false;
  // Folding also changes the record's referrer, so whatever reads it afterwards sees the phrase in
  // lower case. With case-sensitive keywords the referrer is left untouched.
  if (SiteSettingsOf(record).caseSensitiveKeywords)
    phrase.assign(begin, end);
  else
    phrase = FoldInPlace(begin, end);
  return true;
}

void vParseHelper::CountSearchPhrase(vFieldProvider& record, int engineId, char* pathText, vStrCollection* phrases,
                                     const vSE& engine, SearchPhraseKey& phrase) {
  if (!pathText || !phrases) return;
  // The key is filled on the first call and reused on later ones, so one key must serve one
  // referrer only. It is marked made before the search, so a referrer without a phrase is not
  // searched again either.
  if (!phrase.made) {
    phrase.made = true;
    SearchPhraseOf(record, pathText, engine, phrase.phrase);
    if (!phrase.phrase.empty()) {
      const vStrKey key = vStrCollection::MakeKey(phrase.phrase);
      phrase.hash = key.hash;
      phrase.code = key.code;
    }
  }
  if (!phrase.phrase.empty())
    if (vOneStrCollectionItem* row = phrases->CountItem(vStrKey{phrase.phrase, phrase.hash, phrase.code}))
      row->AddSubKey(engineId);
}

// Returns the index of the first entry found in the agent text, case-sensitively, so more specific
// entries must stand before general ones. Index 0 means no match, and entry 0 is never tested. The
// name is tried only for an entry that has no substrings.
template <class T>
int vParseHelper::FindAgentBySubstring(std::string_view text, vDualList<T>& list) {
  if (text.data() == nullptr) return 0;
  for (int i = 1; i < list.itemPtrs.count; ++i) {
    const vAG& agent = *list.itemPtrs.data[i];
    if (agent.str.itemPtrs.count > 0) {
      for (int k = 0; k < agent.str.itemPtrs.count; ++k)
        if (text.find(agent.str.itemPtrs.data[k]->View()) != std::string_view::npos) return i;
    } else if (!agent.name.IsEmpty() && text.find(agent.name.View()) != std::string_view::npos) {
      // An entry with neither substrings nor name would match every agent.
      return i;
    }
  }
  return 0;
}

// Finds the entry a text means regardless of case: each candidate is folded and set between
// asterisks, so a name "ExampleBot" becomes "*examplebot*" and matches "ExampleBot/2.1". As in
// FindAgentBySubstring, 0 means none.
template <class T>
int vParseHelper::FindAgentIdByName(std::string_view text, vDualList<T>& list) {
  if (text.empty()) return 0;
  const std::string lower = FoldCase(text);
  auto matches = [&](const zvar& candidate) {
    if (candidate.IsEmpty()) return false;
    const std::string mask = FoldCase("*" + std::string(candidate.View()) + "*");
    return MatchWildcard(std::string_view(mask), std::string_view(lower));
  };
  for (int i = 1; i < list.itemPtrs.count; ++i) {
    const vAG& agent = *list.itemPtrs.data[i];
    // An entry's name, substrings and alternatives are all tried before the next entry, so an
    // alternative of an earlier entry wins over the name of a later one.
    if (matches(agent.name)) return i;
    for (int k = 0; k < agent.str.itemPtrs.count; ++k)
      if (matches(*agent.str.itemPtrs.data[k])) return i;
    for (int k = 0; k < agent.alter.itemPtrs.count; ++k)
      if (matches(*agent.alter.itemPtrs.data[k])) return i;
  }
  return 0;
}

// The template bodies stand in this source file, so other files can link only to the types
// instantiated here; another list type needs its own lines.
template int vParseHelper::FindAgentBySubstring<vAG>(std::string_view, vDualList<vAG>&);
template int vParseHelper::FindAgentBySubstring<vBOT>(std::string_view, vDualList<vBOT>&);
template int vParseHelper::FindAgentIdByName<vAG>(std::string_view, vDualList<vAG>&);
template int vParseHelper::FindAgentIdByName<vBOT>(std::string_view, vDualList<vBOT>&);

bool vParseHelper::IsPageUrl(const vOptStr& url) { return IsPageUrl(url.View()); }
bool vParseHelper::IsImageUrl(const vOptStr& url) { return IsImageUrl(url.View()); }
bool vParseHelper::IsFileUrl(const vOptStr& url) { return IsFileUrl(url.View()); }
bool vParseHelper::IsVideoUrl(const vOptStr& url) { return IsVideoUrl(url.View()); }
bool vParseHelper::IsAudioUrl(const vOptStr& url) { return IsAudioUrl(url.View()); }

// The site's root has no extension and is named a page outright. For other URLs the suffix must
// stand at the very end of the text passed in, case included: "/a.html?x=1" does not end in
// ".html".
bool vParseHelper::IsPageUrl(std::string_view url) {
  if (url == "/") return true;
  return url.size() >= 4 && EndsWithAny(url, pageExts);
}
bool vParseHelper::IsImageUrl(std::string_view url) { return url.size() >= 4 && EndsWithAny(url, imageExts); }
bool vParseHelper::IsFileUrl(std::string_view url) { return url.size() >= 4 && EndsWithAny(url, fileExts); }
bool vParseHelper::IsVideoUrl(std::string_view url) { return url.size() >= 4 && EndsWithAny(url, videoExts); }
bool vParseHelper::IsAudioUrl(std::string_view url) { return url.size() >= 4 && EndsWithAny(url, audioExts); }

bool vParseHelper::EndsWithAny(const vOptStr& url, vDualList<zvar>& suffixes) { return EndsWithAny(url.View(), suffixes); }

bool vParseHelper::EndsWithAny(std::string_view u, vDualList<zvar>& suffixes) {
  // An empty text has no last byte to compare, so it is settled here: it ends only in an empty
  // suffix.
  if (u.empty()) {
    for (int i = 0; i < suffixes.itemPtrs.count; ++i)
      if (suffixes.itemPtrs.data[i]->Length() <= 0) return true;
    return false;
  }
  const char lastByte = u.back();
  for (int i = 0; i < suffixes.itemPtrs.count; ++i) {
    const zvar& s = *suffixes.itemPtrs.data[i];
    const int n = s.Length();
    if (n > int(u.size())) continue;
    // Most suffixes differ from the URL in their last byte already.
    if (n > 0 && s.c_str()[n - 1] != lastByte) continue;
    // For "/index.html" and ".html" the comparison starts at 11 - 5 = 6. An empty suffix gets this
    // far too and matches, since EqualBytes takes zero bytes as equal.
    if (EqualBytes(u.data() + u.size() - size_t(n), s.c_str(), n)) return true;
  }
  return false;
}

bool vParseHelper::EqualBytes(const void* a, const void* b, int count) {
  // Four bytes, the length of suffixes such as ".gif", are compared as one number. They are copied
  // out first because a suffix may start at any address.
  if (count == 4) {
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x == y;
  }
  return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}

// Each kind has its own field in the record, filled from the URI at the first question. Code that
// changes the URI afterwards must set these fields back to kTestNotComputed, or the old answers
// stay.
bool IsPageRequest(vFieldProvider& r) { return CachedTest(r.pageTest, &vParseHelper::IsPageUrl, r); }
bool IsFileRequest(vFieldProvider& r) { return CachedTest(r.fileTest, &vParseHelper::IsFileUrl, r); }
bool IsImageRequest(vFieldProvider& r) { return CachedTest(r.imageTest, &vParseHelper::IsImageUrl, r); }
bool IsVideoRequest(vFieldProvider& r) { return CachedTest(r.videoTest, &vParseHelper::IsVideoUrl, r); }
bool IsAudioRequest(vFieldProvider& r) { return CachedTest(r.audioTest, &vParseHelper::IsAudioUrl, r); }
