/*
 * Turns the package header and catalogue entries into their little-endian file images and back,
 * field by field. Offsets and widths come from the Field constants, so an encoder and its decoder
 * stay in step by naming the same fields. Integers go through the shifting templates, while texts
 * and reserved areas are copied raw, which preserves bytes behind a text's end. The text setters
 * cut at the first zero and pad with zeros; deletion is recorded inside the packer-name field. The
 * caller must supply buffers of the full record size.
 */
#include "QolnLib/data/PackFormat.h"

#include <algorithm>
#include <cstring>

using namespace PackLayout;

namespace {

// The widths are constants, so these compile to plain stores and loads: the
// whole catalogue is encoded on every change.
template <const Field& F>
void PutInt(uint8_t* record, int64_t value) {
  // The unsigned cast lets negative values shift as plain bits: -2 in a 2-byte field is stored as
  // FE FF.
  for (int i = 0; i < F.width; ++i) record[F.offset + i] = uint8_t(uint64_t(value) >> (8 * i));
}

template <const Field& F>
int64_t GetInt(const uint8_t* record) {
  uint64_t v = 0;
  for (int i = F.width - 1; i >= 0; --i) v = (v << 8) | record[F.offset + i];
  // For a 2-byte field holding 0xFFFE, the flip gives 0x7FFE and subtracting 0x8000 gives -2. An
  // 8-byte field already fills v, sign bit included.
  if constexpr (F.width < 8) {
    const uint64_t sign = uint64_t(1) << (8 * F.width - 1);
    v = (v ^ sign) - sign;  // sign-extends the field's top bit
  }
  return int64_t(v);
}

// The count comes from the field, not from the source, so the member passed must be at least as
// wide as the field.
void PutBytes(uint8_t* record, Field f, const void* bytes) { std::memcpy(record + f.offset, bytes, size_t(f.width)); }

void GetBytes(const uint8_t* record, Field f, void* bytes) { std::memcpy(bytes, record + f.offset, size_t(f.width)); }

// The text of a fixed field: up to its first zero, or the whole field.
std::string_view FieldText(const char* field, size_t width) {
  return std::string_view(field, std::find(field, field + width, '\0') - field);
}

// Cutting before the length tests makes them measure what will be read back. Without a zero, find
// returns npos and the whole text stays.
std::string_view CText(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

// ---- header ----

void FPACKHEADER::Clear() { *this = FPACKHEADER(); }

std::string_view FPACKHEADER::Signature() const { return FieldText(signature, sizeof signature); }

void FPACKHEADER::SetSignature(std::string_view text) {
  text = CText(text);
  std::memset(signature, 0, sizeof signature);
  // The strict comparison keeps room for a terminating zero: 79 bytes fit, 80 do not.
  if (text.size() < sizeof signature) std::memcpy(signature, text.data(), text.size());
}

void EncodeHeader(const FPACKHEADER& h, uint8_t* out) {
  PutBytes(out, Header::signature, h.signature);
  PutInt<Header::objectCount>(out, h.objectCount);
  PutInt<Header::catalogOffset>(out, h.catalogOffset);
  PutBytes(out, Header::reserved, h.reserved);
}

void DecodeHeader(const uint8_t* in, FPACKHEADER& h) {
  GetBytes(in, Header::signature, h.signature);
  // The field and the member are equally wide, so the cast loses nothing. No value is checked
  // here: a negative count or offset passes through to the caller.
  h.objectCount = int32_t(GetInt<Header::objectCount>(in));
  h.catalogOffset = int32_t(GetInt<Header::catalogOffset>(in));
  GetBytes(in, Header::reserved, h.reserved);
}

// ---- descriptor ----

std::string_view ONEOBJECTDESCRIPTOR::Name() const { return FieldText(name, sizeof name); }

std::string_view ONEOBJECTDESCRIPTOR::PackerName() const { return FieldText(packerName, sizeof packerName); }

bool ONEOBJECTDESCRIPTOR::SetName(std::string_view text) {
  text = CText(text);
  // This must precede the clearing, or a refused name would wipe the old one.
  if (text.size() > size_t(kMaxObjectName)) return false;
  std::memset(name, 0, sizeof name);
  std::memcpy(name, text.data(), text.size());
  return true;
}

void ONEOBJECTDESCRIPTOR::SetPackerName(std::string_view text) {
  text = CText(text);
  // This also wipes a deletion mark, so giving a deleted entry another packer name makes it count
  // as present again.
  std::memset(packerName, 0, sizeof packerName);
  if (text.size() <= size_t(kMaxPackerName)) std::memcpy(packerName, text.data(), text.size());
}

bool ONEOBJECTDESCRIPTOR::IsDeleted() const {
  // The mark's zero is compared too, so a packer name that merely begins with DELETED does not
  // match.
  return std::memcmp(packerName, kDeletedMark.data(), kDeletedMark.size()) == 0;
}

// Only 8 of the 12 bytes change: over "zlib_pak1" the final "1" stays behind the mark's zero,
// where PackerName does not see it.
void ONEOBJECTDESCRIPTOR::MarkDeleted() { std::memcpy(packerName, kDeletedMark.data(), kDeletedMark.size()); }

void EncodeDescriptor(const ONEOBJECTDESCRIPTOR& d, uint8_t* out) {
  PutInt<Descriptor::bodyOffset>(out, d.bodyOffset);
  PutBytes(out, Descriptor::name, d.name);
  PutInt<Descriptor::checkSum>(out, d.checkSum);
  PutInt<Descriptor::unpackedSize>(out, d.unpackedSize);
  PutInt<Descriptor::storedSize>(out, d.storedSize);
  PutBytes(out, Descriptor::packerName, d.packerName);
  PutInt<Descriptor::valueType>(out, d.valueType);
  out[Descriptor::readOnly.offset] = d.readOnly;
  out[Descriptor::attribute.offset] = d.attribute;
  PutInt<Descriptor::address>(out, d.address);
  PutInt<Descriptor::declaredSize>(out, d.declaredSize);
  PutInt<Descriptor::pocket>(out, d.pocket);
  PutBytes(out, Descriptor::reserved, d.reserved);
}

void DecodeDescriptor(const uint8_t* in, ONEOBJECTDESCRIPTOR& d) {
  // An offset of -1, the value of a fresh descriptor, survives the trip because GetInt restores
  // the sign.
  d.bodyOffset = int32_t(GetInt<Descriptor::bodyOffset>(in));
  GetBytes(in, Descriptor::name, d.name);
  d.checkSum = int32_t(GetInt<Descriptor::checkSum>(in));
  d.unpackedSize = int32_t(GetInt<Descriptor::unpackedSize>(in));
  d.storedSize = int32_t(GetInt<Descriptor::storedSize>(in));
  GetBytes(in, Descriptor::packerName, d.packerName);
  d.valueType = int16_t(GetInt<Descriptor::valueType>(in));
  d.readOnly = in[Descriptor::readOnly.offset];
  d.attribute = in[Descriptor::attribute.offset];
  d.address = GetInt<Descriptor::address>(in);
  d.declaredSize = GetInt<Descriptor::declaredSize>(in);
  d.pocket = int16_t(GetInt<Descriptor::pocket>(in));
  GetBytes(in, Descriptor::reserved, d.reserved);
}
