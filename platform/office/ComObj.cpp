/*
 * Gives Variant its conversions and its single way into an automation object. Conversions go by
 * the stored kind, and one that cannot be made ends in CannotConvert, which throws; AsInt builds
 * on AsDouble. The property and method templates of the header all come down to Call, which hands
 * the name, flags and arguments to the object's Invoke.
 */
#include "platform/office/ComObj.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/office/Spreadsheet.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char* TypeName(TVarType t) {
  switch (t) {
    case varEmpty: return "Empty";
    case varDouble: return "Double";
    case varString: return "String";
    case varDispatch: return "Dispatch";
  }
  return "Unknown";
}

[[noreturn]] void CannotConvert(TVarType from, const char* to) {
  throw EVariantError(AnsiString("Could not convert variant of type (") + TypeName(from) + ") into type (" + to + ")");
}

}  // namespace

double Variant::AsDouble() const {
  if (type_ == varDouble) return number_;
  if (type_ == varString) {
    const std::string_view s = Trim(text_).view();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (!s.empty() && ec == std::errc() && end == s.data() + s.size()) return v;
  }
  // An empty variant is not read as zero: like an object, it ends here.
  CannotConvert(type_, "Double");
}

int Variant::AsInt() const {
  const double v = AsDouble();
  // NaN compares false with both limits below, and casting it to int is undefined, so it is
  // handled first.
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(v);
}

AnsiString Variant::AsString() const {
  switch (type_) {
    case varEmpty: return AnsiString();
    case varString: return text_;
    case varDouble: {
      char buffer[64];
      // Gives the shortest digits that read back as the same number, such as "0.1".
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, number_).ptr;
      return AnsiString(std::string(buffer, end));
    }
    case varDispatch: break;
  }
  CannotConvert(type_, "String");
}

Variant Variant::Call(std::string_view name, uint16_t flags, std::initializer_list<Variant> args) const {
  if (type_ != varDispatch || !object_)
    throw EVariantError("Variant does not reference an automation object");
  const std::vector<Variant> list(args);
  // The object may be the only reference left to itself when it answers.
  const DispatchPtr keep = object_;
  return keep->Invoke(name, flags, list);
}

// Each call makes a separate application with its own books.
Variant CreateOleObject(const AnsiString& progId) {
  if (CompareText(progId, "Excel.Application") == 0) return Variant(NewSpreadsheetApplication());
  throw EOleException("Invalid class string");
}
