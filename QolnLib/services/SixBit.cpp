#include "QolnLib/services/SixBit.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// FROZEN: every stored settings, project, filter-set and list file holds texts
// written with this table; changing a symbol or the order makes them
// unreadable. The symbols avoid everything the structured configuration text
// reads specially (quotes, backslash, CR, LF, ";", "{", "}", "=", ",", the
// blank, and the comment starters "/" and "*").
constexpr char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
static_assert(sizeof(kSymbols) == 65);

constexpr int kSymbolsPerLine = 60;

// Value of each byte as a symbol, -1 for the bytes that are not symbols.
constexpr std::array<int8_t, 256> MakeValues() {
  std::array<int8_t, 256> values{};
  for (auto& v : values) v = -1;
  for (int i = 0; i < 64; ++i) values[uint8_t(kSymbols[i])] = int8_t(i);
  return values;
}
constexpr std::array<int8_t, 256> kValues = MakeValues();

void AppendGroup(std::string& out, uint8_t b0, uint8_t b1, uint8_t b2) {
  out += kSymbols[b0 >> 2];
  out += kSymbols[((b0 & 3) << 4) | (b1 >> 4)];
  out += kSymbols[((b1 & 15) << 2) | (b2 >> 6)];
  out += kSymbols[b2 & 63];
}

// The symbols of whole groups of data (n a multiple of three).
void EncodeGroups(const char* data, size_t n, std::string& out, bool lineBreaks) {
  out.clear();
  out.reserve(n / 3 * 4 + (lineBreaks ? n / 45 + 2 : 0));
  int onLine = 0;
  for (size_t i = 0; i + 3 <= n; i += 3) {
    AppendGroup(out, uint8_t(data[i]), uint8_t(data[i + 1]), uint8_t(data[i + 2]));
    onLine += 4;
    if (lineBreaks && onLine == kSymbolsPerLine) {
      out += '\r';
      onLine = 0;
    }
  }
  if (lineBreaks) out += '\r';
}

}  // namespace

const char* const kSixBitAlphabet = kSymbols;

namespace {

// The decoded bytes of text (the inverse of the group layout); false when a
// character was not a symbol or a group was left incomplete.
bool DecodeBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  bytes.reserve(text.size() / 4 * 3);
  bool sound = true;
  uint8_t v[4];
  int have = 0;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    const int8_t value = kValues[uint8_t(c)];
    if (value < 0) sound = false;
    v[have++] = value < 0 ? 0 : uint8_t(value);
    if (have == 4) {
      bytes += char((v[0] << 2) | (v[1] >> 4));
      bytes += char(((v[1] & 15) << 4) | (v[2] >> 2));
      bytes += char(((v[2] & 3) << 6) | v[3]);
      have = 0;
    }
  }
  return sound && have == 0;
}

}  // namespace

void EncodeMIME(TMemoryStream* stream, AnsiString& out, bool lineBreaks) {
  out = AnsiString();
  if (!stream) return;
  static constexpr char kZeros[2] = {0, 0};
  stream->Seek(0, soFromEnd);
  stream->Write(kZeros, int32_t((3 - stream->Size() % 3) % 3));
  EncodeGroups(reinterpret_cast<const char*>(stream->Memory()), size_t(stream->Size()), out.str(), lineBreaks);
}

bool DecodeMIME(const AnsiString& text, TMemoryStream* stream) {
  std::string bytes;
  const bool sound = DecodeBytes(text.view(), bytes);
  if (!stream) return sound;
  stream->Clear();
  stream->Write(bytes.data(), int32_t(bytes.size()));
  return sound;
}

AnsiString EncodeMIMEStr(const AnsiString& text) {
  std::string bytes = text.str();
  bytes.resize((bytes.size() + 2) / 3 * 3, '\0');
  AnsiString out;
  EncodeGroups(bytes.data(), bytes.size(), out.str(), false);
  return out;
}

AnsiString DecodeMIMEStr(const AnsiString& text, bool* ok) {
  std::string bytes;
  const bool sound = DecodeBytes(text.view(), bytes);
  if (ok) *ok = sound;
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return AnsiString(std::move(bytes));
}

bool IsSoundSixBitText(const AnsiString& text) {
  std::string bytes;
  return DecodeBytes(text.view(), bytes);
}
