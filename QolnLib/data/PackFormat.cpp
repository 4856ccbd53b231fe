#include "QolnLib/data/PackFormat.h"

#include <algorithm>
#include <cstring>

#include "QolnLib/services/ByteOrder.h"

using namespace PackLayout;

namespace {

void PutInt(uint8_t* record, Field f, int64_t value) {
  PutSizedINT(reinterpret_cast<char*>(record + f.offset), value, f.width, true);
}

int64_t GetInt(const uint8_t* record, Field f) {
  return GetSizedINT(reinterpret_cast<const char*>(record + f.offset), f.width, true);
}

void PutBytes(uint8_t* record, Field f, const void* bytes) { std::memcpy(record + f.offset, bytes, size_t(f.width)); }

void GetBytes(const uint8_t* record, Field f, void* bytes) { std::memcpy(bytes, record + f.offset, size_t(f.width)); }

// The text of a fixed field: up to its first zero, or the whole field.
std::string_view FieldText(const char* field, size_t width) {
  return std::string_view(field, std::find(field, field + width, '\0') - field);
}

std::string_view CText(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

// ---- header ----

void FPACKHEADER::Clear() { *this = FPACKHEADER(); }

std::string_view FPACKHEADER::Signature() const { return FieldText(signature, sizeof signature); }

void FPACKHEADER::SetSignature(std::string_view text) {
  text = CText(text);
  std::memset(signature, 0, sizeof signature);
  if (text.size() < sizeof signature) std::memcpy(signature, text.data(), text.size());
}

void EncodeHeader(const FPACKHEADER& h, uint8_t* out) {
  PutBytes(out, Header::signature, h.signature);
  PutInt(out, Header::objectCount, h.objectCount);
  PutInt(out, Header::catalogOffset, h.catalogOffset);
  PutBytes(out, Header::reserved, h.reserved);
}

void DecodeHeader(const uint8_t* in, FPACKHEADER& h) {
  GetBytes(in, Header::signature, h.signature);
  h.objectCount = int32_t(GetInt(in, Header::objectCount));
  h.catalogOffset = int32_t(GetInt(in, Header::catalogOffset));
  GetBytes(in, Header::reserved, h.reserved);
}

// ---- descriptor ----

std::string_view ONEOBJECTDESCRIPTOR::Name() const { return FieldText(name, sizeof name); }

std::string_view ONEOBJECTDESCRIPTOR::PackerName() const { return FieldText(packerName, sizeof packerName); }

bool ONEOBJECTDESCRIPTOR::SetName(std::string_view text) {
  text = CText(text);
  if (text.size() > size_t(kMaxObjectName)) return false;
  std::memset(name, 0, sizeof name);
  std::memcpy(name, text.data(), text.size());
  return true;
}

void ONEOBJECTDESCRIPTOR::SetPackerName(std::string_view text) {
  text = CText(text);
  std::memset(packerName, 0, sizeof packerName);
  if (text.size() <= size_t(kMaxPackerName)) std::memcpy(packerName, text.data(), text.size());
}

bool ONEOBJECTDESCRIPTOR::IsDeleted() const {
  return std::memcmp(packerName, kDeletedMark.data(), kDeletedMark.size()) == 0;
}

void ONEOBJECTDESCRIPTOR::MarkDeleted() { std::memcpy(packerName, kDeletedMark.data(), kDeletedMark.size()); }

void EncodeDescriptor(const ONEOBJECTDESCRIPTOR& d, uint8_t* out) {
  PutInt(out, Descriptor::bodyOffset, d.bodyOffset);
  PutBytes(out, Descriptor::name, d.name);
  PutInt(out, Descriptor::checkSum, d.checkSum);
  PutInt(out, Descriptor::unpackedSize, d.unpackedSize);
  PutInt(out, Descriptor::storedSize, d.storedSize);
  PutBytes(out, Descriptor::packerName, d.packerName);
  PutInt(out, Descriptor::valueType, d.valueType);
  out[Descriptor::readOnly.offset] = d.readOnly;
  out[Descriptor::attribute.offset] = d.attribute;
  PutInt(out, Descriptor::address, d.address);
  PutInt(out, Descriptor::declaredSize, d.declaredSize);
  PutInt(out, Descriptor::pocket, d.pocket);
  PutBytes(out, Descriptor::reserved, d.reserved);
}

void DecodeDescriptor(const uint8_t* in, ONEOBJECTDESCRIPTOR& d) {
  d.bodyOffset = int32_t(GetInt(in, Descriptor::bodyOffset));
  GetBytes(in, Descriptor::name, d.name);
  d.checkSum = int32_t(GetInt(in, Descriptor::checkSum));
  d.unpackedSize = int32_t(GetInt(in, Descriptor::unpackedSize));
  d.storedSize = int32_t(GetInt(in, Descriptor::storedSize));
  GetBytes(in, Descriptor::packerName, d.packerName);
  d.valueType = int16_t(GetInt(in, Descriptor::valueType));
  d.readOnly = in[Descriptor::readOnly.offset];
  d.attribute = in[Descriptor::attribute.offset];
  d.address = GetInt(in, Descriptor::address);
  d.declaredSize = GetInt(in, Descriptor::declaredSize);
  d.pocket = int16_t(GetInt(in, Descriptor::pocket));
  GetBytes(in, Descriptor::reserved, d.reserved);
}
