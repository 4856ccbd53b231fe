#include "QolnLib/data/vUnitConverter.h"

#include <string>
#include <string_view>

#include "QolnLib/math/ResourceManager.h"
#include "QolnLib/math/VARCONTAINER.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Vformat.h"

namespace {

constexpr char kUnitSeparator = '\x01';
// Each operator of a unit expression turned into the separator byte.
constexpr const char* kOperatorsToSeparator = "/\x01*\x01^\x01+\x01-\x01(\x01)\x01";

zvar ValueOf(StructTXTReader& object, const char* key) { return zvar(object.holder.GetValue(key)); }

// Removes the first item named name, if any.
template <class T>
void DeleteNamed(FOBJLIST<T>& list, const AnsiString& name) {
  if (list.FindByName(name)) list.DeleteCurrent();
}

std::unique_ptr<vUnitConverter::vGroup> MakeGroup(StructTXTReader& object) {
  auto group = std::make_unique<vUnitConverter::vGroup>();
  group->name = object.holder.GetValue("name");
  for (StructTXTReader* u = object.children.First(); u; u = object.children.Next()) {
    auto unit = std::make_unique<vUnitConverter::vUnit>();
    unit->name = u->name;
    unit->info = ValueOf(*u, "info");
    unit->rus = ValueOf(*u, "rus");
    unit->f = ValueOf(*u, "f");
    DeleteNamed(group->units, unit->name);
    group->units.Add(unit.release());
  }
  return group;
}

// Text spliced into the coefficient script must stay one expression: these
// would let it end the statement or start another.
bool IsSafeUnitExpression(std::string_view expression) {
  return expression.find_first_of(";={}'\"") == std::string_view::npos;
}

}  // namespace

void vUnitConverter::ParseText(const zvar& text) {
  StructTXTReader reader;
  reader.ParseText(text.AsAnsiString(), true, false, true);
  // Children are walked by node: finding by name below moves list cursors.
  for (auto* node = reader.children.first; node; node = node->next) {
    StructTXTReader& object = *node->item;
    if (object.typeName == "GROUP") {
      std::unique_ptr<vGroup> group = MakeGroup(object);
      if (currentGroup && currentGroup->name == group->name) currentGroup = nullptr;
      DeleteNamed(groups, group->name);
      groups.Add(group.release());
    } else if (object.typeName == "PREFIX") {
      auto prefix = std::make_unique<vPreffix>();
      prefix->name = object.name;
      prefix->e = StrToLong(object.holder.GetValue("e"));
      prefix->rus = ValueOf(object, "rus");
      DeleteNamed(prefixes, prefix->name);
      prefixes.Add(prefix.release());
    }
  }
}

vUnitConverter::vUnit* vUnitConverter::FindUnit(const zvar& token) {
  // An empty piece between two operators names no unit, even one without an
  // alternative symbol.
  if (token.IsEmpty()) return nullptr;
  const std::string_view t = token.View();
  for (auto* g = groups.first; g; g = g->next) {
    for (auto* u = g->item->units.first; u; u = u->next) {
      if (u->item->rus.View() == t || u->item->name.view() == t) {
        currentGroup = g->item;
        return u->item;
      }
    }
  }
  return nullptr;
}

zvar vUnitConverter::ReplaceToFundamentals(const zvar& token, vUnit** unit) {
  vUnit* found = nullptr;
  zvar result;
  if (token.Length() > 1) {
    for (auto* p = prefixes.first; p && !found; p = p->next) {
      const vPreffix& prefix = *p->item;
      for (const std::string_view text : {prefix.rus.View(), prefix.name.view()}) {
        // An empty text would be a prefix of every token.
        if (text.empty() || text.size() >= size_t(token.Length()) || !token.View().starts_with(text)) continue;
        found = FindUnit(token.SubStr(int(text.size()), token.Length()));
        if (found) {
          result = zvar(("((10^" + std::to_string(prefix.e) + ")*").c_str()) + found->f + zvar(")");
          break;
        }
      }
    }
  }
  if (!found) {
    found = FindUnit(token);
    result = found ? zvar("(") + found->f + zvar(")") : token;
  }
  if (unit) *unit = found;
  return result;
}

zvar vUnitConverter::ConvertUnitSeqToFundamental(const zvar& expression) {
  if (expression.IsEmpty()) return zvar();
  zvar separated = expression;
  separated.TranslateChars(kOperatorsToSeparator);
  FOBJLIST<zvar> pieces;
  separated.SplitByCharQuoted(pieces, kUnitSeparator, true);
  const std::string_view source = expression.View();
  std::string out;
  size_t position = 0;
  for (zvar* piece = pieces.First(); piece; piece = pieces.Next()) {
    // The piece as written: inside quotes the copy holds separators.
    const zvar token(source.substr(std::min(position, source.size()), size_t(piece->Length())));
    out += ReplaceToFundamentals(token, nullptr).View();
    position += size_t(piece->Length());
    if (position < source.size()) out += source[position];
    ++position;
  }
  return zvar(out);
}

void vUnitConverter::CreateListOfUnits(FOBJLIST<zvar>& list) {
  for (auto* g = groups.first; g; g = g->next) {
    for (auto* u = g->item->units.first; u; u = u->next) {
      list.AddCopy(u->item->rus);
      list.AddCopy(zvar(u->item->name));
    }
  }
}

long double vUnitConverter::GenerateCoeff(const zvar& from, const zvar& to) {
  // Temperature scales give only their scale factor, right for differences of
  // temperature; the offset is not applied. Callers rely on these two values.
  if (from == "C" && to == "F") return 1.8L;
  if (from == "F" && to == "C") return (long double)(5.0 / 9.0);
  error = false;
  if (!IsSafeUnitExpression(from.View()) || !IsSafeUnitExpression(to.View())) {
    error = true;
    return 0;
  }
  const auto grouped = [](const zvar& e) { return e == "кгс/см^2" ? zvar("кгс/(см^2)") : e; };
  zvar a = ConvertUnitSeqToFundamental(grouped(from)).Trim(" ");
  zvar b = ConvertUnitSeqToFundamental(grouped(to)).Trim(" ");
  if (a.IsEmpty()) a = "1";
  if (b.IsEmpty()) b = "1";

  auto engine = std::make_unique<ResourceManager>();
  FOBJLIST<zvar> symbols;
  CreateListOfUnits(symbols);
  for (zvar* s = symbols.First(); s; s = symbols.Next()) {
    VARCONTAINER one;
    one.SetName(s->AsAnsiString());
    one.SetNumber(1);
    if (engine->CreateNewVar(one) < 0) break;
  }
  lastExpression = zvar("__coefficient=(") + a + zvar(")/(") + b + zvar(");");
  AnsiString text;
  try {
    engine->ParseSource(lastExpression.AsAnsiString(), false);
    engine->GetTextValueByName("__coefficient", text);
  } catch (...) {
    error = true;
    return 0;
  }
  if (engine->errors.count > 0) error = true;
  // The engine's text form keeps nine decimals, and the factor is read back
  // from it: 1000/3600 comes out as 0.277777778, and factors below 5e-10 as 0.
  return atoN(text);
}

bool vUnitConverter::IsUnitExprValid(const zvar& expression) {
  long double coefficient = 0;
  try {
    coefficient = GenerateCoeff(zvar("(") + expression + zvar(")*2"), expression);
  } catch (...) {
    coefficient = 0;
  }
  return coefficient == 2;
}
