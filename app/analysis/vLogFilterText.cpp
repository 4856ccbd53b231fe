// The FILTER object: reading it into the filter and writing it back.
//
// An item's texts are stored joined by ";" (key "pos" / "neg"), so a text that
// holds ";" itself would come back split. Such a list is also written under
// "posTexts" / "negTexts", each text encoded on its own and the encodings
// joined by ";" (the six-bit alphabet has no ";"). Readers prefer that key;
// files without it read the old way, and older readers still find "pos".
#include <string>

#include "QolnLib/services/SafeSave.h"
#include "QolnLib/services/SixBit.h"
#include "QolnLib/services/StructTXTFile.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Vformat.h"
#include "app/analysis/vLogFilter.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PlainText.h"

const char* const kDefaultFilterText =
    "FILTER { timeRangeInd=0; useFilterEnabFlag=0; loDate=39094.351736111; hiDate=39095.350104167;"
    "customLoDate=39146.455191516;customHiDate=39153.455191516;nLast0=2;nLast1=2;nLast2=2;nLast3=2;"
    "skipRobots=true;autoDetectTimeRange=true;} filter;";

namespace {

void AppendSplit(vDualList<zvar>& list, std::string_view joined) {
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find(';', start);
    if (end == std::string_view::npos) end = joined.size();
    if (end > start) list.Add(new zvar(joined.substr(start, end - start)));
    start = end + 1;
  }
}

void LoadTexts(vDualList<zvar>& list, OBJEQU_HOLDER& holder, const char* key, const char* separateKey) {
  const AnsiString separate = holder.GetValue(separateKey);
  if (!separate.IsEmpty()) {
    vDualList<zvar> encoded;
    AppendSplit(encoded, separate.view());
    for (int32_t i = 0; i < encoded.itemPtrs.count; ++i) {
      const AnsiString text = DecodeMIMEStr(encoded.itemPtrs.data[i]->AsAnsiString());
      if (!text.IsEmpty()) list.Add(new zvar(text));
    }
    return;
  }
  AppendSplit(list, DecodeMIMEStr(holder.GetValue(key)).view());
}

// The slot an item of the FILTER object fills ("OF { ... } f3;": 3), or -1
// for an object that is no such item.
int FilterSlotOf(StructTXTReader& of) {
  if (of.typeName != "OF" || of.name.Length() < 2) return -1;
  const int index = int(StrToLong(AnsiString(of.name.view().substr(1))));
  return index >= 0 && index < kFilterItemCount ? index : -1;
}

// How many include and exclude texts an object holds.
int32_t TextCount(StructTXTReader& object) {
  vDualList<zvar> pos, neg;
  LoadTexts(pos, object.holder, "pos", "posTexts");
  LoadTexts(neg, object.holder, "neg", "negTexts");
  return pos.count + neg.count;
}

// Why a parsed filter set gives no filter: no FILTER object, a damaged
// value, or include and exclude texts none of which stands in a slot of a
// filter kind (a mistyped or foreign item), which would leave the run
// unfiltered unsaid. A set of only a time range or the robots switch is a
// filter. object gets the FILTER object.
vLoadRefusal FilterRefusal(StructTXTReader& reader, StructTXTReader*& object) {
  object = nullptr;
  for (auto* n = reader.children.first; n && !object; n = n->next)
    if (n->item && n->item->typeName == "FILTER") object = n->item;
  if (!object) return {vLoadFault::holdsNone, 0, AnsiString()};
  if (const AnsiString key = DamagedFilterValueKey(*object); !key.IsEmpty()) return {vLoadFault::damaged, 0, key};
  int32_t offered = 0;
  for (auto* n = object->children.first; n; n = n->next) {
    const int32_t texts = TextCount(*n->item);
    if (texts > 0 && FilterSlotOf(*n->item) >= 1) return {};
    offered += texts;
  }
  if (offered > 0) return {vLoadFault::noValidText, 0, AnsiString()};
  return {};
}

bool ApplyFilterSet(vLogFilter& filter, StructTXTReader& reader, vLoadRefusal* refusal) {
  StructTXTReader* object = nullptr;
  const vLoadRefusal why = FilterRefusal(reader, object);
  if (why.fault != vLoadFault::none) {
    if (refusal) *refusal = why;
    return false;
  }
  LoadFilterText(filter, *object);
  return true;
}

bool IsTrueText(const AnsiString& v) { return v == "true" || v == "True"; }

std::string Joined(const vDualList<zvar>& list) {
  std::string s;
  for (int32_t i = 0; i < list.itemPtrs.count; ++i) {
    if (i > 0) s += ';';
    s.append(list.itemPtrs.data[i]->View());
  }
  return s;
}

bool AnyHoldsSemicolon(const vDualList<zvar>& list) {
  for (int32_t i = 0; i < list.itemPtrs.count; ++i)
    if (list.itemPtrs.data[i]->View().find(';') != std::string_view::npos) return true;
  return false;
}

std::string EachEncoded(const vDualList<zvar>& list) {
  std::string s;
  for (int32_t i = 0; i < list.itemPtrs.count; ++i) {
    if (i > 0) s += ';';
    s += EncodeMIMEStr(list.itemPtrs.data[i]->AsAnsiString()).str();
  }
  return s;
}

std::string ValuesText(const vArray<int>& values) {
  vArray<int> copy(values);
  return Array2MIME(copy).str();
}

// The zone label goes between single quotes unencoded; the few characters
// that would end or bend that value are written as "\x" escapes, which the
// reader decodes.
std::string QuotedZone(std::string_view zone) {
  std::string s;
  for (char c : zone) {
    const uint8_t b = uint8_t(c);
    if (c == '\'' || c == '"' || c == '\\' || b < 0x20) {
      s += "\\x";
      AppendHexByte(s, b);
    } else {
      s += c;
    }
  }
  return s;
}

}  // namespace

void LoadFilterText(vLogFilter& filter, StructTXTReader& object) {
  filter.Clear();
  for (auto* node = object.children.first; node; node = node->next) {
    StructTXTReader& of = *node->item;
    const int index = FilterSlotOf(of);
    if (index < 0) continue;
    vOneFilter& item = filter.Item(index);
    LoadTexts(item.pos, of.holder, "pos", "posTexts");
    LoadTexts(item.neg, of.holder, "neg", "negTexts");
    const AnsiString negVal = of.holder.GetValue("negVal");
    if (!negVal.IsEmpty()) MIME2Array(negVal, item.negVal);
    const AnsiString posVal = of.holder.GetValue("posVal");
    if (!posVal.IsEmpty()) MIME2Array(posVal, item.posVal);
    item.caseSens = of.holder.GetAsBoolE("caseSens,true");
  }
  OBJEQU_HOLDER& h = object.holder;
  filter.loDate = double(StrToLDouble(h.GetValue("loDate")));
  filter.hiDate = double(StrToLDouble(h.GetValue("hiDate")));
  filter.customLoDate = double(StrToLDouble(h.GetValue("customLoDate")));
  filter.customHiDate = double(StrToLDouble(h.GetValue("customHiDate")));
  filter.useFilterEnabFlag = StrToLong(h.GetValue("useFilterEnabFlag"));
  filter.nLast0 = StrToLong(h.GetValue("nLast0"));
  filter.nLast1 = StrToLong(h.GetValue("nLast1"));
  filter.nLast2 = StrToLong(h.GetValue("nLast2"));
  filter.nLast3 = StrToLong(h.GetValue("nLast3"));
  filter.zoneText = h.GetValue("zoneText");
  filter.skipRobots = IsTrueText(h.GetValue("skipRobots"));
  filter.autoDetectTimeRange = IsTrueText(h.GetValue("autoDetectTimeRange"));
  filter.timeRangeInd = StrToLong(h.GetValue("timeRangeInd"));
  filter.SetTimeRangeMode(filter.timeRangeInd);
  // Loaded texts get their case and pattern flags at once: a test run right
  // after loading must not take "*.gif" for a plain text.
  for (int kind = 1; kind < kFilterItemCount; ++kind) {
    SettleFilterTexts(filter.Item(kind).pos, kind);
    SettleFilterTexts(filter.Item(kind).neg, kind);
  }
  // Country values follow the names: a filter stored while names were cut
  // before their first "," ("Korea") means every country that name covered.
  vOneFilter& country = filter.Item(kFilterCountry);
  SettleCountryValues(country.pos, country.posVal);
  SettleCountryValues(country.neg, country.negVal);
}

AnsiString DamagedFilterValueKey(StructTXTReader& object) {
  for (auto* node = object.children.first; node; node = node->next) {
    StructTXTReader& of = *node->item;
    if (of.typeName != "OF") continue;
    for (const char* key : {"pos", "neg", "posVal", "negVal"})
      if (!IsSoundSixBitText(of.holder.GetValue(key))) return AnsiString(key);
    // Each text of these is encoded on its own.
    for (const char* key : {"posTexts", "negTexts"}) {
      vDualList<zvar> pieces;
      AppendSplit(pieces, of.holder.GetValue(key).view());
      for (int32_t i = 0; i < pieces.itemPtrs.count; ++i)
        if (!IsSoundSixBitText(pieces.itemPtrs.data[i]->AsAnsiString())) return AnsiString(key);
    }
  }
  return AnsiString();
}

bool LoadFilterTextString(vLogFilter& filter, const AnsiString& text, vLoadRefusal* refusal) {
  StructTXTReader reader;
  reader.ParseText(text, true, false, true);
  return ApplyFilterSet(filter, reader, refusal);
}

bool LoadFilterFromFile(vLogFilter& filter, const AnsiString& fileName, vLoadRefusal* refusal) {
  if (fileName.IsEmpty()) return LoadFilterTextString(filter, kDefaultFilterText);
  StructTXTReader reader;
  vLoadRefusal why;
  if (!ReadStructFile(fileName, reader, why)) {
    if (refusal) *refusal = why;
    return false;
  }
  return ApplyFilterSet(filter, reader, refusal);
}

AnsiString GetFilterAsText(const vLogFilter& filter) {
  std::string s = "FILTER {\n";
  for (int i = 0; i < kFilterItemCount; ++i) {
    const vOneFilter& item = filter.Item(i);
    if (item.pos.count == 0 && item.neg.count == 0 && item.posVal.count == 0 && item.negVal.count == 0) continue;
    s += "OF {pos='" + EncodeMIMEStr(AnsiString(Joined(item.pos))).str() + "';\n";
    s += "neg='" + EncodeMIMEStr(AnsiString(Joined(item.neg))).str() + "';\n";
    s += "posVal='" + ValuesText(item.posVal) + "';\n";
    s += "negVal='" + ValuesText(item.negVal) + "';\n";
    if (AnyHoldsSemicolon(item.pos)) s += "posTexts='" + EachEncoded(item.pos) + "';\n";
    if (AnyHoldsSemicolon(item.neg)) s += "negTexts='" + EachEncoded(item.neg) + "';\n";
    if (!item.caseSens) s += "caseSens=false;\n";
    s += ";} f" + std::to_string(i) + ";\n;\n";
  }
  auto line = [&s](const char* key, const std::string& value) { s += std::string(key) + "=" + value + ";\n"; };
  line("timeRangeInd", std::to_string(filter.timeRangeInd));
  line("useFilterEnabFlag", std::to_string(filter.useFilterEnabFlag));
  line("loDate", DoubleToStrAsIs(filter.loDate).str());
  line("hiDate", DoubleToStrAsIs(filter.hiDate).str());
  line("customLoDate", DoubleToStrAsIs(filter.customLoDate).str());
  line("customHiDate", DoubleToStrAsIs(filter.customHiDate).str());
  line("nLast0", std::to_string(filter.nLast0));
  line("nLast1", std::to_string(filter.nLast1));
  line("nLast2", std::to_string(filter.nLast2));
  line("nLast3", std::to_string(filter.nLast3));
  s += "zoneText='" + QuotedZone(filter.zoneText.view()) + "';\n";
  line("skipRobots", filter.skipRobots ? "true" : "false");
  line("autoDetectTimeRange", filter.autoDetectTimeRange ? "true" : "false");
  s += "} " + (filter.name.IsEmpty() ? std::string("filter") : filter.name.str()) + ";\n";
  return AnsiString(s);
}

bool SaveFilterToFile(const vLogFilter& filter, const AnsiString& fileName) {
  return SaveFileSafely(fileName, GetFilterAsText(filter).view());
}
