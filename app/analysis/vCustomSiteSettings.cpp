/*
 * Keeps the settings of a project's analysis and report in memory and turns them into the text of
 * a "CFG" object and back. GetCfgText writes that text; LoadCfgText parses one and hands its first
 * "CFG" child to LoadCfg, which overwrites the settings. Free texts travel 6-bit encoded, while
 * the charset name is stored plain and therefore checked in both directions. Table row counts live
 * in a grid that CreateRepObjSettings must size before a load, because loading fills existing
 * items and adds none.
 */
#include "app/analysis/vCustomSiteSettings.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/vChanFilt.h"
#include "platform/rtl/DateTime.h"

namespace {

constexpr const char* kDefaultTitle = "Report";
constexpr const char* kDefaultRepViewer = "explorer";
constexpr const char* kDefaultFilteredOutputPath = "%MY_DOCUMENTS%/filtered.log";
constexpr const char* kDefaultMainTitle = "Orvanta - Report";

// Falls back to the untranslated title while globalChanFilt is null, so a settings object can be
// built before the filter exists.
AnsiString TranslatedMainTitle() {
  return globalChanFilt ? globalChanFilt->Render(kDefaultMainTitle) : AnsiString(kDefaultMainTitle);
}

// Cut to the buffer's size without splitting a UTF-8 sequence.
std::string_view FitSiteText(std::string_view text) {
  if (text.size() <= size_t(vCustomSiteSettings::kSiteTextMax)) return text;
  // The text is longer than n here, so text[n], the first byte to be dropped, can be read. If it
  // continues a sequence, the cut moves back to that sequence's first byte: a three-byte character
  // starting at 2046 leaves 2046 bytes.
  size_t n = size_t(vCustomSiteSettings::kSiteTextMax);
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

const char* BoolText(bool value) { return value ? "true" : "false"; }

// A 6-bit encoded value; fallback when absent, empty or damaged.
AnsiString ReadEncoded(OBJEQU_HOLDER& holder, const char* key, const AnsiString& fallback) {
  const AnsiString stored = holder.GetValue(key);
  if (stored.IsEmpty()) return fallback;
  bool ok = false;
  AnsiString text = DecodeMIMEStr(stored, &ok);
  // The flag decides, not the text: a value that decodes well to an empty text is kept.
  return ok ? text : fallback;
}

// The time-out in days; a value that is no positive number counts as absent.
double ReadSessionTime(OBJEQU_HOLDER& holder) {
  // from_chars skips no leading blanks, hence the Trim.
  const AnsiString stored = holder.GetValue("maxSessionTime").Trim();
  double value = 0;
  const char* begin = stored.c_str();
  // from_chars expects a point as decimal mark whatever the locale, and stops at the first
  // character that does not fit: "0.5x" reads as 0.5.
  const auto [end, ec] = std::from_chars(begin, begin + stored.Length(), value);
  // "inf" and "nan" parse without an error, so they need the isfinite test.
  if (ec != std::errc() || end == begin || !std::isfinite(value) || value <= 0)
    return vCustomSiteSettings::kAbsentMaxSessionTime;
  // The stored text has nine decimals of a day, so 30 minutes reads back as
  // 1799.99997 s and a pause of exactly 30 minutes would split a visit. The
  // time-out is set in whole seconds: round back to them.
  const double seconds = std::round(value * 86400.0);
  // A time-out under half a second would round to 0; it stays unrounded so that the result is
  // always positive.
  return seconds >= 1 ? seconds / 86400.0 : value;
}

}  // namespace

bool IsPlainCharSetName(const AnsiString& name) {
  if (name.IsEmpty() || name.Length() > 40) return false;
  for (char c : name.view()) {
    // Explicit ASCII ranges keep the answer independent of the locale. Quotes, semicolons, blanks
    // and bytes above 127 are refused.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

vCustomSiteSettings::vCustomSiteSettings()
    : repViewer(kDefaultRepViewer),
      charSet(kDefaultCharSet),
      title(kDefaultTitle),
      mainTitle(TranslatedMainTitle()),
      filteredOutputPath(kDefaultFilteredOutputPath) {
  name = "cfg";
  // SetSiteURL cuts the address to kSiteTextMax bytes and the host is a part of it, so both fit
  // with one byte to spare.
  siteStr.chars.SetCapacity(kSiteTextMax + 1);
  siteHost.chars.SetCapacity(kSiteTextMax + 1);
  SetSiteURL(kPlaceholderSiteURL);
}

vCustomSiteSettings::~vCustomSiteSettings() = default;

void vCustomSiteSettings::SetSiteURL(const AnsiString& address) {
  const std::string_view text = FitSiteText(address.view());
  siteStr.Assign(text);
  // Without "ww." the host still follows the scheme, so the site's own pages
  // are recognised as such when they come back as referrers.
  std::string_view host = text;
  if (const size_t ww = text.find("ww."); ww != std::string_view::npos)
    host = text.substr(ww + 3);
  else if (const size_t slashes = text.find("//"); slashes != std::string_view::npos)
    host = text.substr(slashes + 2);
  // The host keeps whatever path follows it: the placeholder address gives "your-site.invalid/".
  siteHost.Assign(host);
}

AnsiString vCustomSiteSettings::GetSiteURL() const { return siteStr.AsAnsiString(); }

void vCustomSiteSettings::CreateRepObjSettings(int32_t types, int32_t collections) {
  // Destroys the old items, so pointers obtained earlier from GetRepObjSett dangle after this
  // call.
  repObjSettings.clear();
  for (int32_t t = 0; t < types; ++t) {
    auto& list = repObjSettings.emplace_back();
    for (int32_t c = 0; c < collections; ++c) list.push_back(std::make_unique<vRepObjSett>());
  }
}

vRepObjSett* vCustomSiteSettings::GetRepObjSett(int32_t type, int32_t collection) {
  if (type < 0 || size_t(type) >= repObjSettings.size()) return nullptr;
  auto& list = repObjSettings[size_t(type)];
  if (collection < 0 || size_t(collection) >= list.size()) return nullptr;
  return list[size_t(collection)].get();
}

AnsiString vCustomSiteSettings::GetCfgText() {
  AnsiString text = "CFG {";
  text += "smallImageLimit=" + AnsiString(smallImageLimit) + ";\n";
  text += "filterIndex=" + AnsiString(filterIndex) + ";\n";
  text += "maxSessionTime=" + DoubleToStrAsIs(maxSessionTime) + ";\n";
  // BoolText returns a plain pointer, and two char pointers cannot be added, so the key is wrapped
  // in an AnsiString.
  text += AnsiString("isFirstWeekDayMonday=") + BoolText(isFirstWeekDayMonday) + ";\n";
  text += AnsiString("caseSensitiveKeywords=") + BoolText(caseSensitiveKeywords) + ";\n";
  text += AnsiString("generateFilteredOutput=") + BoolText(generateFilteredOutput) + ";\n";
  text += "skipCurrentYear=" + AnsiString(int(skipCurrentYear)) + ";\n";
  text += AnsiString("truncateQuestionMark=") + BoolText(truncateQuestionMark) + ";\n";
  text += AnsiString("skipLocalReferring=") + BoolText(skipLocalReferring) + ";\n";
  text += "maxPopularItems=" + AnsiString(maxPopularItems) + ";\n";
  text += "siteStr=\"" + EncodeMIMEStr(GetSiteURL()) + "\";\n";
  // Written plain, so only a name that cannot break the quotes goes out.
  text += "charSet=\"" + (IsPlainCharSetName(charSet) ? charSet : AnsiString(kDefaultCharSet)) + "\";\n";
  text += "title=\"" + EncodeMIMEStr(title) + "\";\n";
  text += "repViewer=\"" + EncodeMIMEStr(repViewer) + "\";\n";
  text += "filteredOutputPath=\"" + EncodeMIMEStr(filteredOutputPath) + "\";\n";
  text += "mainTitle=\"" + EncodeMIMEStr(mainTitle) + "\";\n";
  for (size_t t = 0; t < repObjSettings.size(); ++t) {
    auto& list = repObjSettings[t];
    for (size_t c = 0; c < list.size(); ++c) {
      vRepObjSett& item = *list[c];
      // Leaving out a zero loses nothing, since LoadCfg sets the counts to 0 before it reads the
      // sub-objects.
      if (item.tableRowsCount == 0) continue;
      // Writing also updates the item: x is the report type and y the collection. The name has
      // them the other way round, so type 2, collection 5 becomes "repObj_5_2".
      item.x = int32_t(t);
      item.y = int32_t(c);
      item.name = "repObj_" + AnsiString(item.y) + "_" + AnsiString(item.x);
      text += "RepObj{tableRowsCount=" + AnsiString(item.tableRowsCount) + ";x=" + AnsiString(item.x) +
              ";y=" + AnsiString(item.y) + ";}" + item.name + ";\r\n";
    }
  }
  text += ";} " + name + ";";
  return text;
}

void vCustomSiteSettings::LoadCfg(StructTXTReader* cfg) {
  StructTXTReader empty;
  StructTXTReader& object = cfg ? *cfg : empty;
  OBJEQU_HOLDER& h = object.holder;

  // The text after the comma is the value for an absent key. Some differ from a new object's:
  // isFirstWeekDayMonday and skipLocalReferring become false here but start as true.
  smallImageLimit = h.GetAsIntE("smallImageLimit,2048");
  filterIndex = h.GetAsIntE("filterIndex,0");
  maxSessionTime = ReadSessionTime(h);
  isFirstWeekDayMonday = h.GetAsBoolE("isFirstWeekDayMonday,false");
  caseSensitiveKeywords = h.GetAsBoolE("caseSensitiveKeywords,false");
  generateFilteredOutput = h.GetAsBoolE("generateFilteredOutput,false");
  skipCurrentYear = 0;
  // The stored number serves only as a flag: any value but 0 selects the year of the load, so 2019
  // saved then becomes the current year now.
  if (h.GetAsIntE("skipCurrentYear,0") != 0) {
    uint16_t year, month, day;
    DecodeDate(Date(), year, month, day);
    skipCurrentYear = int16_t(year);
  }
  truncateQuestionMark = h.GetAsBoolE("truncateQuestionMark,true");
  skipLocalReferring = h.GetAsBoolE("skipLocalReferring,false");
  maxPopularItems = h.GetAsIntE("maxPopularItems,5");
  // An absent or damaged address leaves siteStr and siteHost empty; the placeholder does not come
  // back.
  SetSiteURL(ReadEncoded(h, "siteStr", AnsiString()));
  // The charset goes into every report page as it is.
  const AnsiString storedCharSet = h.GetValue("charSet");
  charSet = IsPlainCharSetName(storedCharSet) ? storedCharSet : AnsiString(kDefaultCharSet);
  title = ReadEncoded(h, "title", kDefaultTitle);
  repViewer = ReadEncoded(h, "repViewer", kDefaultRepViewer);
  filteredOutputPath = ReadEncoded(h, "filteredOutputPath", kDefaultFilteredOutputPath);
  mainTitle = ReadEncoded(h, "mainTitle", TranslatedMainTitle());

  // Clears the counts of the settings loaded before, which would otherwise survive for items the
  // new object does not mention.
  for (auto& list : repObjSettings)
    for (auto& item : list) item->tableRowsCount = 0;
  for (StructTXTReader* child = object.children.First(); child; child = object.children.Next()) {
    if (child->typeName != "RepObj") continue;
    // An item outside the grid is skipped. Absent coordinates mean 0, and when two sub-objects
    // name the same item the later one wins.
    vRepObjSett* item = GetRepObjSett(child->holder.GetAsIntE("x,0"), child->holder.GetAsIntE("y,0"));
    if (!item) continue;
    item->tableRowsCount = child->holder.GetAsIntE("tableRowsCount,0");
    item->x = child->holder.GetAsIntE("x,0");
    item->y = child->holder.GetAsIntE("y,0");
    item->name = child->name;
  }
}

AnsiString vCustomSiteSettings::DamagedValueKey(StructTXTReader& cfg) {
  // These are the keys LoadCfg reads through ReadEncoded; a newly encoded setting has to be added
  // here too. Their order decides which damaged key is reported.
  for (const char* key : {"siteStr", "title", "repViewer", "filteredOutputPath", "mainTitle"})
    if (!IsSoundSixBitText(cfg.holder.GetValue(key))) return AnsiString(key);
  return AnsiString();
}

bool vCustomSiteSettings::LoadCfgText(const AnsiString& text) {
  StructTXTReader root;
  root.ParseText(text, true, false, true);
  StructTXTReader* cfg = nullptr;
  for (StructTXTReader* child = root.children.First(); child && !cfg; child = root.children.Next())
    if (child->typeName == "CFG") cfg = child;
  // Returning before LoadCfg is what keeps the settings unchanged; a null passed on would reset
  // them to the defaults.
  if (!cfg) return false;
  LoadCfg(cfg);
  return true;
}
