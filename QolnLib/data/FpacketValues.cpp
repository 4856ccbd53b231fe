// FPACK: single typed values rendered as text, read as numbers, and parsed
// from text into bodies; well numbers and version bytes.
#include "QolnLib/data/FpacketValues.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/data/PackBodyLayout.h"
#include "QolnLib/services/ByteOrder.h"
#include "QolnLib/services/CheckedFormat.h"
#include "QolnLib/services/Vformat.h"

using namespace ZVAR;

namespace {

constexpr unsigned kNumberClasses = fcInteger | fcFloating;
// Fixed-point numbers keep their fraction in the low 16 bits, so 1.5 is stored as 98304, or
// 0x00018000.
constexpr long double kFixedOne = 65536.0L;
// A file body is shown by its first bytes only.
constexpr int kShownFileBytes = 128;
constexpr std::string_view kFillCommand = "__Fill=";

// The caller's format when it is one that takes these values (one conversion
// per value at most), else the default one.
std::string Formatted(const char* format, const char* fallback, std::initializer_list<FormatArg> values) {
  // A format with no conversion, or with more conversions than there are values, is passed over
  // for the default. One with fewer is allowed, so a date shown with "%02d" can give the day
  // alone. A format that passes the count but is refused by FormatChecked also ends at the
  // default.
  if (format && *format) {
    const int n = CountFormatConversions(format, kNumberClasses);
    if (n >= 1 && size_t(n) <= values.size()) {
      if (std::optional<std::string> text = FormatChecked(format, kNumberClasses, values)) return *text;
    }
  }
  return FormatChecked(fallback, kNumberClasses, values).value_or(std::string());
}

// A body seen through its first bytes, read as numbers of the widths asked;
// nothing is read past its size.
struct ValueBytes {
  // Borrowed from the caller's buffer, which must outlive this view.
  const char* data;
  int64_t size;

  // The readers below copy their bytes without looking at size, so this has to be asked first with
  // the same width.
  bool Holds(int width) const { return size >= width; }
  // The first width bytes as a little-endian number, turned around first on swap.
  uint64_t Unsigned(int width, bool swap = false) const {
    // The width may be at most 8, the size of this field. Working on a copy leaves the body as it
    // was when swap reverses the bytes: 12 34 becomes 34 12 and reads as 0x1234.
    char bytes[8] = {};
    std::memcpy(bytes, data, size_t(width));
    if (swap) SwapNumberOrder(bytes, width);
    return GetSizedUINT(bytes, width, true);
  }
  int64_t Signed(int width, bool swap = false) const {
    char bytes[8] = {};
    std::memcpy(bytes, data, size_t(width));
    if (swap) SwapNumberOrder(bytes, width);
    return GetSizedINT(bytes, width, true);
  }
  float Float() const {
    float v;
    // Copied rather than cast, because the body's bytes carry no promise of alignment for a float.
    std::memcpy(&v, data, sizeof v);
    return v;
  }
  double Double() const {
    double v;
    std::memcpy(&v, data, sizeof v);
    return v;
  }
  long double LDouble() const { return GetLDouble(reinterpret_cast<const uint8_t*>(data)); }
};

// Bytes 1 and 255 give "0x01,0xFF"; an empty body gives an empty text. The cast to uint8_t stops a
// negative char from printing as FFFFFFFF and overrunning the small field.
std::string ShowFileBytes(const ValueBytes& body) {
  std::string text;
  const int64_t n = std::min<int64_t>(body.size, kShownFileBytes);
  for (int64_t i = 0; i < n; ++i) {
    char one[8];
    std::snprintf(one, sizeof one, "0x%2.2X", unsigned(uint8_t(body.data[i])));
    if (i > 0) text += ',';
    text += one;
  }
  return text;
}

std::string ShowPackedFile(const ValueBytes& body) {
  // The head may be decoded only once the body is known to contain all of it; its lengths are then
  // checked against the body's size before they are shown.
  if (!body.Holds(PackLayout::kPackedFileHeadSize)) return "...error loaded...";
  const PackedFileHead head = DecodePackedFileHead(reinterpret_cast<const uint8_t*>(body.data));
  if (!head.FitsBody(body.size)) return "...error loaded...";
  return "Compressed body by " + std::string(head.PackerName()) +
         Formatted(nullptr, ";original sz=%d,packed sz=%d", {head.originalLength, head.packedLength});
}

std::string ShowVersion(const ValueBytes& body) {
  // The high byte is the major number and the low byte the minor, each in binary-coded decimal:
  // 0x0125 shows as "1.25".
  const uint64_t v = body.Unsigned(2);
  return std::to_string(BCDToByte(uint8_t(v >> 8))) + "." + std::to_string(BCDToByte(uint8_t(v)));
}

// The decimal number at pos; 0 past the text's end.
int32_t DecimalAt(std::string_view text, size_t pos) {
  // The test on pos comes first because substr throws when pos lies beyond the end of the text.
  return pos < text.size() ? StrToLong(AnsiString(text.substr(pos))) : 0;
}

void PutNumber(TMEM& body, uint64_t value, int width, bool swap) {
  // The body becomes exactly width bytes and higher bits of value are dropped: 300 in one byte is
  // stored as 44, and -1 fills every byte with FF.
  body.Set(width, 0);
  PutSizedUINT(body.data, value, width, true);
  if (swap) SwapNumberOrder(body.data, width);
}

// n bytes of fill; false when they cannot be had.
bool FillBody(TMEM& body, int64_t n, int fill) {
  // An empty body counts as success, so a false answer means only that memory was refused.
  if (n <= 0) {
    body.Set(0);
    return true;
  }
  return body.Set(n, fill);
}

}  // namespace

// ---- well numbers ----

void WellToText(uint32_t value, char* destination) {
  // The low three bytes hold the number and the top byte the letter. The number is capped at 99999
  // so that it always fits five positions. The destination needs 8 bytes: a blank, five digits,
  // the letter and the closing zero.
  const uint32_t n = std::min<uint32_t>(value & 0xFFFFFF, 99999);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", unsigned(n));
  // Leading zeros turn into blanks, but the fifth digit is left alone so that zero still shows as
  // "    0".
  for (int i = 0; i < 4 && digits[i] == '0'; ++i) digits[i] = ' ';
  const uint8_t top = uint8_t(value >> 24);
  // A top byte that is not a letter, such as the no-letter mark, is left out, and the text is then
  // just the five positions.
  if (IsWellLetter(top)) {
    destination[0] = ' ';
    std::memcpy(destination + 1, digits, 5);
    destination[6] = char(top);
    destination[7] = 0;
  } else {
    std::memcpy(destination, digits, 5);
    destination[5] = 0;
  }
}

// Answers 0 when nothing is wrong, 1 when the positions before the number hold something other
// than zeros or blanks, and 2 for a bad digit or a pair of letters. On 1 and 2 value keeps what
// the caller put there.
int TextToWell(uint32_t& value, const char* text) {
  // The text is taken into a work field of 20 bytes.
  char f[20] = {};
  // At most 19 characters are taken, so the field stays closed by a zero, and positions 0 to 6 can
  // be read even when the text is shorter.
  if (text) std::memcpy(f, text, std::min(std::strlen(text), sizeof f - 1));
  const auto pad = [](char c) { return c == '0' || c == ' '; };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Five digit positions from `from`; a blank counts as nothing.
  const auto number = [&](int from, uint32_t& n) {
    n = 0;
    for (int i = from; i < from + 5; ++i) {
      if (isDigit(f[i]))
        n = n * 10 + uint32_t(f[i] - '0');
      else if (f[i] != ' ')
        return false;
    }
    return true;
  };
  const uint8_t c5 = uint8_t(f[5]);
  const uint8_t c6 = uint8_t(f[6]);
  uint32_t n = 0;
  // A digit in the seventh position means a number without a letter, in positions 2 to 6:
  // "0000123" gives 123. Five digits stay below 2^24, so the mark in the top byte never overlaps
  // them.
  if (isDigit(char(c6))) {
    if (!pad(f[0]) || !pad(f[1])) return 1;
    if (!number(2, n)) return 2;
    value = n | uint32_t(kWellNoLetter) << 24;
    return 0;
  }
  // A letter in the seventh position moves the number one place left, to positions 1 to 5, leaving
  // a single position to be blank or zero.
  if (IsWellLetter(c6) && !IsWellLetter(c5)) {
    if (!pad(f[0])) return 1;
    if (!number(1, n)) return 2;
    value = n | uint32_t(c6) << 24;
    return 0;
  }
  // A letter pair would be looked up in the library's pair table, whose
  // declared count is above the 20 it may hold, so no pair is ever found.
  if (IsWellLetter(c5) && IsWellLetter(c6)) return 2;
  // With neither a digit nor a letter in the seventh position value is untouched, so the caller
  // must set it beforehand.
  return 0;
}

// ---- reading values ----

bool FPACK::LoadValueBody(int index, TMEM& buffer) {
  // The index must be a valid catalogue position; it is not checked here. It is remembered as the
  // last accessed even if the load then fails.
  const ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  lastAccessed = index;
  // One byte more than the body, kept zero, so a text body ends there.
  if (d.IsDeleted() || !buffer.Set(int64_t(d.unpackedSize) + 1, 0) || !ReadBody(index, buffer.data, nullptr)) {
    lastError = 6;
    return false;
  }
  return true;
}

// Gives an empty value when the object is absent or its body cannot be loaded. With swap,
// multi-byte integers, addresses and well numbers are reversed before reading; floating and
// fixed-point values are taken as stored.
zvar FPACK::GetStringValue(const AnsiString& objectName, const char* format, bool swap) {
  const int index = FindForReading(objectName);
  if (index < 0) return zvar();
  TMEM buffer;
  if (!LoadValueBody(index, buffer)) return zvar();
  ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  // An untyped object gets its type from its size, and eight bytes are taken as DOUBLE, not INT64.
  // The guess is kept in the descriptor, so reading a value can change the catalogue. Another
  // size, say 3 bytes, stays untyped and ends in the default case below.
  if (d.valueType == -1) {
    const int inferred = d.unpackedSize == 1   ? INT8
                         : d.unpackedSize == 2 ? INT16
                         : d.unpackedSize == 4 ? INT32
                         : d.unpackedSize == 8 ? DOUBLE
                                               : -1;
    if (inferred != -1) {
      d.valueType = int16_t(inferred);
      MarkCatalogChanged();
    }
  }
  // The size is that of the stored body, without the extra zero byte of the buffer, so a short
  // body cannot pass for a wider one.
  const ValueBytes body{buffer.data, d.unpackedSize};
  // A body shorter than its type's width gives an empty text.
  const auto fits = [&](int width) { return body.Holds(width); };
  std::string text;
  switch (d.valueType) {
    case INT8: if (fits(1)) text = Formatted(format, "%d", {body.Signed(1)}); break;
    case INT16: if (fits(2)) text = Formatted(format, "%d", {body.Signed(2, swap)}); break;
    case INT32: if (fits(4)) text = Formatted(format, "%d", {body.Signed(4, swap)}); break;
    case INT64: if (fits(8)) text = Formatted(format, "%d", {body.Signed(8, swap)}); break;
    case UINT8: if (fits(1)) text = Formatted(format, "%u", {body.Unsigned(1)}); break;
    case UINT16: if (fits(2)) text = Formatted(format, "%u", {body.Unsigned(2, swap)}); break;
    case UINT32: if (fits(4)) text = Formatted(format, "%lu", {body.Unsigned(4, swap)}); break;
    case UINT64: if (fits(8)) text = Formatted(format, "%llu", {body.Unsigned(8, swap)}); break;
    case FLOAT: if (fits(4)) text = Formatted(format, "%f", {double(body.Float())}); break;
    case DOUBLE: if (fits(8)) text = Formatted(format, "%f", {body.Double()}); break;
    case LDOUBLE:
      if (!fits(PackLayout::kLDoubleSize)) break;
      if (format && *format) {
        text = Formatted(format, "%f", {body.LDouble()});
      } else {
        // Every digit of the extended value, which a double could not carry.
        AnsiString s;
        s.sprintf("%Lf", body.LDouble());
        text = s.str();
      }
      break;
    // The text ends at the first zero byte in the body, or at the zero that LoadValueBody adds
    // after it.
    case STRING: case RANGE: case LIST: text = buffer.data; break;
    case DATE:
      if (fits(PackLayout::kDateSize)) {
        const PackDate date = DecodeDate(reinterpret_cast<const uint8_t*>(body.data));
        text = Formatted(format, "%02d.%02d.%04d", {date.day, date.month, date.year});
      }
      break;
    case TIME:
      if (fits(PackLayout::kTimeSize)) {
        const PackTime time = DecodeTime(reinterpret_cast<const uint8_t*>(body.data));
        text = Formatted(format, "%02d:%02d:%02d", {time.hour, time.minute, time.second});
      }
      break;
    case DFILEBODY: text = ShowFileBytes(body); break;
    case ADDRESS: {
      // An address lives in the descriptor, not the body. Its low 32 bits are laid out as bytes
      // here so that swap works on them as on a stored number.
      char low[4];
      PutSizedUINT(low, uint64_t(d.address), 4, true);
      text = Formatted(format, "%lu", {ValueBytes{low, 4}.Unsigned(4, swap)});
      break;
    }
    case DFILEBODYCOMPRESSED: text = ShowPackedFile(body); break;
    // The two fixed types differ only in sign: 0xFFFF8000 is 65535.5 as FIXFLOAT and -0.5 as
    // SFIXFLOAT.
    case FIXFLOAT: if (fits(4)) text = Formatted(format, "%f", {body.Unsigned(4) / kFixedOne}); break;
    case SFIXFLOAT: if (fits(4)) text = Formatted(format, "%f", {body.Signed(4) / kFixedOne}); break;
    case WELL:
      if (fits(4)) {
        char well[8] = {};
        WellToText(uint32_t(body.Unsigned(4, swap)), well);
        text = well;
      }
      break;
    case VERSION: if (fits(2)) text = ShowVersion(body); break;
    default: lastError = 2; break;
  }
  return zvar(text);
}

// An absent, unreadable or too short object gives 0, the same as a stored zero, so the result
// alone does not tell them apart.
long double FPACK::GetFloatValue(const AnsiString& objectName) {
  const int index = FindForReading(objectName);
  if (index < 0) return 0;
  TMEM buffer;
  if (!LoadValueBody(index, buffer)) return 0;
  const ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
  const ValueBytes body{buffer.data, d.unpackedSize};
  if (IsNumberType(d.valueType))
    return body.Holds(BodyLayoutSize(d.valueType))
               ? GetTypedNumber(d.valueType, reinterpret_cast<const uint8_t*>(buffer.data))
               : 0;
  switch (d.valueType) {
    // The whole 32 bits are returned, letter byte included: number 123 under a top byte of 0x41
    // gives 1090519163.
    case WELL: return body.Holds(4) ? body.Unsigned(4) : 0;
    case STRING: return atoN(buffer.data);
    // Goes through the shown text, so 0x0125 becomes "1.25" and then the number 1.25.
    case VERSION: return body.Holds(2) ? StrToLDouble(AnsiString(ShowVersion(body))) : 0;
    default: lastError = 2; return 0;
  }
}

// ---- storing values from text ----

bool FPACK::UpdateVarByTextValue(const AnsiString& objectName, const char* text, ZVAR::vTYPES /*type*/,
                                 bool fixedSize, bool swap) {
  // A null text deletes the object, and the answer is true whatever the deletion returned. An
  // empty text is not null and is stored as a value.
  if (!text) {
    DeleteObject(objectName);
    return true;
  }
  const int index = GetNumObjectByName(objectName);
  // The object's own type decides how the text is parsed; the type argument is not used. An object
  // that does not exist yet is created as STRING.
  const int type = index >= 0 ? catalog[size_t(index)].valueType : int(STRING);
  const std::string_view t(text);
  // The size a fixed text or a fill keeps: the object's own, else the text's.
  const auto keptSize = [&]() -> int64_t {
    if (index < 0) return int64_t(t.size());
    const ONEOBJECTDESCRIPTOR& d = catalog[size_t(index)];
    return std::max<int64_t>(d.unpackedSize, d.declaredSize);
  };

  TMEM body;
  // Signed and unsigned types share a case because only the low bytes are kept, and those are the
  // same for both.
  switch (type) {
    case INT8: case UINT8: PutNumber(body, uint64_t(atoI(text)), 1, false); break;
    case INT16: case UINT16: PutNumber(body, uint64_t(atoI(text)), 2, swap); break;
    case INT32: case UINT32: PutNumber(body, uint64_t(atoI(text)), 4, swap); break;
    case INT64: case UINT64: PutNumber(body, uint64_t(atoI(text)), 8, swap); break;
    case FLOAT: {
      const float v = float(StrToLDouble(AnsiString(t)));
      body.Set(sizeof v);
      std::memcpy(body.data, &v, sizeof v);
      break;
    }
    case DOUBLE: {
      const double v = double(StrToLDouble(AnsiString(t)));
      body.Set(sizeof v);
      std::memcpy(body.data, &v, sizeof v);
      break;
    }
    case LDOUBLE:
      body.Set(PackLayout::kLDoubleSize);
      PutLDouble(reinterpret_cast<uint8_t*>(body.data), StrToLDouble(AnsiString(t)));
      break;
    case STRING:
      // A fixed text is cut or padded with zeros to the kept size: "abc" in an object of 8 bytes
      // is followed by five zeros. This test comes before the fill command, so a fixed text
      // beginning with the command is stored literally.
      if (fixedSize) {
        const int64_t n = keptSize();
        if (!FillBody(body, n, 0)) return false;
        if (n > 0) std::memcpy(body.data, t.data(), size_t(std::min<int64_t>(int64_t(t.size()), n)));
      } else if (t.substr(0, kFillCommand.size()) == kFillCommand) {
        // Only a text that begins with the command fills; one that merely holds
        // it somewhere is a text like any other.
        FOBJLIST<zvar> pieces;
        // The number after the first '=' is the fill byte, cut to 8 bits: "__Fill=32" turns an
        // object of 10 bytes into ten blanks. A new object has no size of its own and takes the
        // length of the command text, here 9.
        zvar(t).SplitByCharQuoted(pieces, '=');
        const zvar* value = pieces.GetItem(1);
        if (!FillBody(body, keptSize(), int(uint8_t(atoI(value ? value->c_str() : "")))))
          return false;
      } else if (!FillBody(body, int64_t(t.size()), 0)) {
        return false;
      } else if (!t.empty()) {
        // No closing zero is stored; the one needed for reading is added by LoadValueBody.
        std::memcpy(body.data, t.data(), t.size());
      }
      break;
    case DATE:
      body.Set(PackLayout::kDateSize, 0);
      // The parts are read at fixed positions 0, 3 and 6, so day and month need two digits each,
      // as in "05.03.2024". A text of six characters or fewer stores a date of zero bytes.
      if (t.size() > 6) {
        const PackDate date{uint8_t(DecimalAt(t, 0)), uint8_t(DecimalAt(t, 3)), uint16_t(DecimalAt(t, 6))};
        EncodeDate(date, reinterpret_cast<uint8_t*>(body.data));
      }
      break;
    case TIME: {
      // Missing parts count as zero, so "12:30" is stored as 12:30:00.
      const PackTime time{uint8_t(DecimalAt(t, 0)), uint8_t(t.size() > 3 ? DecimalAt(t, 3) : 0),
                          uint8_t(t.size() > 6 ? DecimalAt(t, 6) : 0)};
      body.Set(PackLayout::kTimeSize, 0);
      EncodeTime(time, reinterpret_cast<uint8_t*>(body.data));
      break;
    }
    // The index is valid here, since a missing object would have been given the type STRING above.
    // No body is written, so without the mark on the catalogue the new address would not be saved.
    case ADDRESS:
      // The value lives in the descriptor; it reaches the file with the catalogue.
      catalog[size_t(index)].address = CutToInt64(atoN(text));
      MarkCatalogChanged();
      return true;
    // Accepted without storing anything.
    case RESSTOP: return true;
    case FIXFLOAT: case SFIXFLOAT:
      PutNumber(body, uint64_t(CutToInt64(StrToLDouble(AnsiString(t)) * kFixedOne)), 4, false);
      break;
    case WELL: {
      // A text that cannot be read stores zero instead of failing the update. The starting zero
      // also covers texts for which TextToWell answers 0 without setting the number.
      uint32_t well = 0;
      if (TextToWell(well, text) != 0) well = 0;
      PutNumber(body, well, 4, swap);
      break;
    }
    case VERSION: {
      // Without a dot the whole text is the major number and the minor is 0. "1.25" becomes
      // 0x0125, stored as the bytes 25 01 unless swap reverses them.
      const size_t dot = t.find('.');
      const int64_t major = atoI(AnsiString(t.substr(0, dot)));
      const int64_t minor = dot == std::string_view::npos ? 0 : atoI(AnsiString(t.substr(dot + 1)));
      PutNumber(body, uint64_t(ByteToBCD(uint8_t(major))) << 8 | ByteToBCD(uint8_t(minor)), 2, swap);
      break;
    }
    // The remaining types, file bodies among them, cannot be set from text, and the object stays
    // as it was.
    default: return false;
  }
  return UpdateObject(objectName, body.data, body.size, type, "");
}
