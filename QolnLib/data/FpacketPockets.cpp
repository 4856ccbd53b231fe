// FPACK: pockets, the name spaces inside one package, and their list stored
// as the text object "__pocketsInfo" of the main pocket.
#include <cmath>
#include <cstring>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/CRC16.h"
#include "QolnLib/services/SStrings.h"
#include "QolnLib/services/Vformat.h"
#include "QolnLib/services/vTypes.h"

namespace {

// A stored number read as the list's reader always has: a decimal number cut
// toward zero; held inside int so that any text gives a number.
int32_t StoredPocketNumber(const AnsiString& text) {
  const long double v = std::trunc(StrToLDouble(text));
  if (std::isnan(v)) return 0;
  if (v <= INT32_MIN) return INT32_MIN;
  if (v >= INT32_MAX) return INT32_MAX;
  return int32_t(v);
}

bool IsReservedPocket(int32_t number) {
  return number == 0 || number == FPACK::kNoPocket || number == FPACK::kAllPockets;
}

}  // namespace

// Objects carry their pocket in 16 bits, so numbers are taken in that range;
// the search walks on from the wanted number and wraps.
int32_t FPACK::FreePocketNumber(int32_t number) const {
  int16_t candidate = int16_t(number);
  for (int tries = 0; tries <= 0xFFFF; ++tries) {
    if (!IsReservedPocket(candidate) && !pockets.FindNodeByNumber(candidate, pockets.first)) return candidate;
    candidate = int16_t(uint16_t(candidate) + 1u);
  }
  return candidate;
}

bool FPACK::SetPocket(const char* pocketName, int number, bool create, bool save) {
  if (!pocketName) {
    currentPocket = 0;
    return true;
  }
  const std::string_view wanted(pocketName);
  if (number == 0 && !wanted.empty()) {
    currentPocket = 0;
    return true;
  }
  if (wanted.empty() && (number == kNoPocket || number == kAllPockets)) {
    currentPocket = number == kAllPockets ? kAllPockets : 0;
    return true;
  }
  currentPocket = 0;
  if (FOBJECT* found = pockets.FindObject(AnsiString(wanted), number)) {
    currentPocket = found->number;
    return true;
  }
  if (!create) return false;
  // The stored list separates its entries with these.
  if (wanted.find_first_of("\r\n") != std::string_view::npos) return false;
  if (pockets.count >= kMaxPockets) return false;

  int32_t chosen = number;
  if (number == kNoPocket)
    chosen = int16_t(CRC16(reinterpret_cast<const unsigned char*>(wanted.data()), wanted.size()));
  // A list read back keeps the numbers its objects were stored with.
  if (!loadingPockets_) chosen = FreePocketNumber(chosen);
  auto item = std::make_unique<FOBJECT>();
  item->name = AnsiString(wanted);
  item->number = chosen;
  pockets.Add(item.release());
  currentPocket = chosen;
  return save ? SavePocketsInfo() : true;
}

bool FPACK::SavePocketsInfo() {
  std::string text;
  for (auto* n = pockets.first; n; n = n->next) {
    if (!n->item) continue;
    text += n->item->name.view();
    text += '\n';
    text += std::to_string(n->item->number);
    text += '\r';
  }
  const int32_t previous = currentPocket;
  currentPocket = 0;
  const bool ok = UpdateObject(kPocketsInfoName, text.data(), int64_t(text.size()), ZVAR::STRING, "");
  currentPocket = previous;
  return ok;
}

AnsiString FPACK::GetPocketsString() {
  const int32_t previous = currentPocket;
  currentPocket = 0;
  AnsiString text;
  const int index = GetNumObjectByName(kPocketsInfoName);
  TMEM body;
  if (index >= 0 && LoadBody(index, body) && body.size > 0) {
    const std::string_view bytes(body.data, size_t(body.size));
    text = AnsiString(bytes.substr(0, bytes.find('\0')));
  }
  currentPocket = previous;
  return text;
}

bool FPACK::LoadPocketsInfo() {
  const AnsiString text = GetPocketsString();
  if (text.IsEmpty()) return true;
  bool ok = true;
  loadingPockets_ = true;
  try {
    SStrings entries(kMaxPockets);
    BreakList(text, entries, '\r', true, true);
    for (int i = 0; i < entries.count; ++i) {
      SStrings parts(kMaxPockets);
      BreakList(entries[i], parts, '\n', true, true);
      const AnsiString pocketName = parts.count > 0 ? parts[0] : AnsiString();
      const int32_t number = parts.count > 1 ? StoredPocketNumber(parts[1]) : 0;
      if (!SetPocket(pocketName.c_str(), number, true, false)) ok = false;
    }
  } catch (const char*) {
    // More entries, or parts of one entry, than a list holds.
    ok = false;
  }
  loadingPockets_ = false;
  return ok;
}
