/*
 * Turns the include (pos) and exclude (neg) texts of one filter kind into a form that can be
 * tested quickly for every record, and runs those tests. Compiling gives number kinds one value
 * per text in posVal or negVal, which HasValue searches; text kinds get folded case and a
 * searchPos flag, which MatchesAny reads. Settling does the part a freshly loaded filter needs,
 * without recomputing the stored numbers of kinds other than country. Either step has to follow a
 * change of texts, because the tests themselves neither fold nor look for wildcards.
 */
#include "app/analysis/vOneFilter.h"

#include <string>
#include <vector>

#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/Wildcard.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/analysis/vGeoDataProvider.h"
#include "app/analysis/vParseHelper.h"
#include "app/common/vShellLink.h"
#include "platform/rtl/TextCase.h"
#include "platform/rtl/Utf8.h"

namespace {

constexpr int kSummaryChars = 32;

bool HoldsWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The texts joined by ",", cut to 32 bytes (on a character start, so no
// letter is split) and "..." when longer.
std::string JoinForSummary(const vDualList<zvar>& texts) {
  std::string joined;
  for (int32_t i = 0; i < texts.itemPtrs.count; ++i) {
    if (i > 0) joined += ',';
    joined.append(texts.itemPtrs.data[i]->View());
  }
  if (joined.size() <= size_t(kSummaryChars)) return joined;
  // The text is longer than 32 bytes here, so joined[32] exists. If that byte continues a letter
  // begun at byte 31, the cut moves back to 31.
  size_t cut = kSummaryChars;
  while (cut > 0 && (uint8_t(joined[cut]) & 0xC0) == 0x80) --cut;
  joined.resize(cut);
  joined += "...";
  return joined;
}

// The name a kind-7, 8 or 10 item or a country item stands for: the text
// without the blanks and wildcards around it.
std::string_view NamePart(std::string_view text) {
  // Blanks and wildcards inside the name stay: "*Windows XP* " gives "Windows XP". A text of
  // nothing but these characters gives an empty name.
  const size_t b = text.find_first_not_of(" *?");
  if (b == std::string_view::npos) return {};
  const size_t e = text.find_last_not_of(" *?");
  return text.substr(b, e - b + 1);
}

// Id 0 means not found, which is also the answer without a helper. Kinds other than system and
// browser are looked up as robots.
int LookUpName(vParseHelper* helper, std::string_view name, int kind) {
  if (!helper) return 0;
  const vOptStr text(name);
  if (kind == kFilterOS) return helper->FindOSIdByName(text);
  if (kind == kFilterBrowser) return helper->FindBrowserIdByName(text);
  return helper->FindBotIdByName(text);
}

const char* WrongNameText(int kind) {
  switch (kind) {
    case kFilterOS: return "Wrong OS";
    case kFilterBrowser: return "Wrong browser";
    case kFilterCountry: return "Wrong country";
    default: return "Wrong Bot";
  }
}

AnsiString WrongNameLine(int kind) {
  return globalChanFilt ? globalChanFilt->Render(WrongNameText(kind)) : AnsiString(WrongNameText(kind));
}

// One value per text, 0 for a country not known; a name that several
// countries share ("Korea", as filters stored it before whole names were
// shown) means them all, and the others follow the one value per text.
// Answers how many texts named no country.
int CountryValues(const vDualList<zvar>& texts, vArray<int>& values) {
  const int32_t n = texts.itemPtrs.count;
  // Sized before the loop so that value i belongs to text i. Further ids wait in others until the
  // loop ends: texts naming countries {5, 9} and {7} give 5, 7, 9.
  values.SetSize(n);
  std::vector<int> others;
  int unknown = 0;
  for (int32_t i = 0; i < n; ++i) {
    const std::string_view name = NamePart(texts.itemPtrs.data[i]->View());
    const std::vector<int> ids = name.empty() ? std::vector<int>() : vGeoDataProvider::FindCountryIds(AnsiString(name));
    values.data[i] = ids.empty() ? 0 : ids.front();
    if (ids.empty()) ++unknown;
    // The first id already has its slot. The test for empty keeps the start from moving past the
    // end when no country was found.
    others.insert(others.end(), ids.begin() + (ids.empty() ? 0 : 1), ids.end());
  }
  for (int id : others) values.Add(id);
  return unknown;
}

}  // namespace

// Kind 0 and numbers out of range give an empty name, so callers need not check the kind first.
const char* FilterKindName(int kind) {
  static const char* const names[kFilterItemCount] = {
      "",        "Referrers",    "Requested files/pages", "Query codes",  "Method",       "User name",
      "Host/User ip", "Operating system", "Browser",       "Country",      "Spiders/Bots", "Log Line Text Filter"};
  return kind >= 1 && kind < kFilterItemCount ? names[kind] : "";
}

vOneFilter::~vOneFilter() = default;

void vOneFilter::Reset() {
  pos.DeleteAll();
  neg.DeleteAll();
  posVal.SetSize(0);
  negVal.SetSize(0);
  caseSens = false;
}

// Judged by the texts alone: an item that holds only values has an empty summary.
AnsiString vOneFilter::GetSummary() const {
  if (pos.itemPtrs.count == 0 && neg.itemPtrs.count == 0) return AnsiString();
  return AnsiString("+ " + JoinForSummary(pos) + "; - " + JoinForSummary(neg));
}

void vOneFilter::Compile(int kind, vParseHelper* helper) {
  CompileFilterKind(pos, posVal, kind, helper);
  CompileFilterKind(neg, negVal, kind, helper);
}

// Compares bytes exactly, so for folded kinds both the item and the value must be folded
// beforehand. An item without wildcards matches anywhere inside the value, and the first hit ends
// the search.
bool vOneFilter::MatchesAny(const vDualList<zvar>& texts, std::string_view value) {
  const int32_t n = texts.itemPtrs.count;
  zvar* const* items = texts.itemPtrs.data;
  for (int32_t i = 0; i < n; ++i) {
    const zvar& item = *items[i];
    if (item.searchPos == 1) {
      if (MatchWildcard(item.View(), value, '*', '?')) return true;
    } else if (value.find(item.View()) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool vOneFilter::HasValue(const vArray<int>& values, int value) {
  const int32_t n = values.count;
  const int* v = values.data;
  for (int32_t i = 0; i < n; ++i)
    if (v[i] == value) return true;
  return false;
}

// Replaces the texts only; the matching value array keeps its old numbers until the kind is
// compiled.
void vOneFilter::SetTexts(vDualList<zvar>& list, std::initializer_list<std::string_view> texts) {
  list.DeleteAll();
  for (std::string_view t : texts) list.Add(new zvar(t));
}

void SettleFilterTexts(vDualList<zvar>& texts, int kind) {
  for (int32_t i = 0; i < texts.itemPtrs.count; ++i) {
    zvar& text = *texts.itemPtrs.data[i];
    if (IsFoldedFilterKind(kind)) text = zvar(FoldCase(text.View()));
    // Set after folding, because folding puts a new zvar in the item's place.
    text.searchPos = HoldsWildcard(text.View()) ? 1 : 0;
  }
}

void CompileFilterKind(vDualList<zvar>& texts, vArray<int>& values, int kind, vParseHelper* helper) {
  if (kind == kFilterCountry) {
    // One message for each text that named no country.
    for (int i = CountryValues(texts, values); i > 0; --i) ShellProgress(WrongNameLine(kind), 0);
    return;
  }
  // If no global helper is registered either, name look-ups give 0 and are reported as wrong
  // names.
  if (!helper) helper = GetGlobalParseHelper();
  const int32_t n = texts.itemPtrs.count;
  values.SetSize(n);
  for (int32_t i = 0; i < n; ++i) {
    zvar& text = *texts.itemPtrs.data[i];
    switch (kind) {
      case kFilterStatus:
        values.data[i] = int(StrToLong(text.AsAnsiString()));
        break;
      case kFilterMethod:
        values.data[i] = MethodSignFromName(text.View());
        break;
      case kFilterClientIp:
        values.data[i] = AddressKeyFromText(text.View());
        break;
      case kFilterOS:
      case kFilterBrowser:
      case kFilterBot: {
        // An unknown name still fills its slot with 0, which keeps values and texts in step.
        const int id = LookUpName(helper, NamePart(text.View()), kind);
        values.data[i] = id;
        if (id == 0) ShellProgress(WrongNameLine(kind), 0);
        break;
      }
      default:
        // Text kinds (and unknown ones): the values only count the texts.
        values.data[i] = 0;
        if (IsFoldedFilterKind(kind)) text = zvar(FoldCase(text.View()));
        text.searchPos = HoldsWildcard(text.View()) ? 1 : 0;
        break;
    }
  }
}

// With no texts the stored values stay, so a filter holding only country ids keeps them. Unknown
// names are not reported here, unlike in CompileFilterKind.
void SettleCountryValues(const vDualList<zvar>& texts, vArray<int>& values) {
  if (texts.itemPtrs.count > 0) CountryValues(texts, values);
}

// Letter case does not matter. Any name other than POST and HEAD, a mistyped one included, gets 1.
int MethodSignFromName(std::string_view text) {
  const std::string upper = UpperCaseText(text);
  if (upper == "POST") return -1;
  if (upper == "HEAD") return 0;
  return 1;
}

int AddressKeyFromText(std::string_view text) {
  // The text must begin with a digit, so a leading blank or sign gives key 0.
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  // Read as "%d.%d.%d.%d" would read it, each number kept modulo 256.
  uint32_t key = 0;
  size_t i = 0;
  int parts = 0;
  for (; parts < 4; ++parts) {
    if (parts > 0) {
      if (i >= text.size() || text[i] != '.') break;
      ++i;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // A part without digits ends the reading but keeps the numbers read so far.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') break;
    uint32_t v = 0;
    // Unsigned wrap-around leaves the low 8 bits right, so even a very long run of digits is
    // reduced modulo 256 correctly.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + uint32_t(text[i] - '0');
    if (negative) v = 0u - v;
    key = key << 8 | (v & 0xFF);
  }
  // "10.1" stops after two parts and is shifted twice more, giving the key of 10.1.0.0.
  for (; parts < 4; ++parts) key <<= 8;  // missing numbers are 0
  return int(key);
}
