// The bytes of a package file: a 338-byte header, the stored bodies, then a
// catalogue of 121-byte object descriptors. The in-memory records are plain
// structs; they reach the file only through the little-endian encoders below,
// never as memory, so the layout holds whatever the compiler does with the
// structs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace PackLayout {

constexpr int32_t kHeaderSize = 338;
constexpr int32_t kDescriptorSize = 121;
constexpr int32_t kSignatureWidth = 80;
constexpr int32_t kNameWidth = 64;
constexpr int32_t kPackerNameWidth = 12;
// The longest texts that still leave room for their terminating zero.
constexpr int32_t kMaxObjectName = kNameWidth - 1;
constexpr int32_t kMaxPackerName = kPackerNameWidth - 1;

// A field of the file: its offset within its record and its width.
struct Field {
  int32_t offset;
  int32_t width;
  constexpr int32_t End() const { return offset + width; }
};

namespace Header {
constexpr Field signature{0, kSignatureWidth};
constexpr Field objectCount{signature.End(), 4};
constexpr Field catalogOffset{objectCount.End(), 4};
constexpr Field reserved{catalogOffset.End(), 250};
}  // namespace Header

namespace Descriptor {
constexpr Field bodyOffset{0, 4};
constexpr Field name{bodyOffset.End(), kNameWidth};
constexpr Field checkSum{name.End(), 4};
constexpr Field unpackedSize{checkSum.End(), 4};
constexpr Field storedSize{unpackedSize.End(), 4};
constexpr Field packerName{storedSize.End(), kPackerNameWidth};
constexpr Field valueType{packerName.End(), 2};
constexpr Field readOnly{valueType.End(), 1};
constexpr Field attribute{readOnly.End(), 1};
constexpr Field address{attribute.End(), 8};
constexpr Field declaredSize{address.End(), 8};
constexpr Field pocket{declaredSize.End(), 2};
constexpr Field reserved{pocket.End(), 7};
}  // namespace Descriptor

static_assert(Header::objectCount.offset == 80 && Header::catalogOffset.offset == 84);
static_assert(Header::reserved.offset == 88 && Header::reserved.End() == kHeaderSize);
static_assert(Descriptor::checkSum.offset == 68 && Descriptor::packerName.offset == 80);
static_assert(Descriptor::valueType.offset == 92 && Descriptor::readOnly.offset == 94);
static_assert(Descriptor::attribute.offset == 95 && Descriptor::address.offset == 96);
static_assert(Descriptor::declaredSize.offset == 104 && Descriptor::pocket.offset == 112);
static_assert(Descriptor::reserved.End() == kDescriptorSize);

// The mark that deletion writes over the packer-name field, with its zero.
constexpr std::string_view kDeletedMark{"DELETED\0", 8};

}  // namespace PackLayout

// FPACK::HEADER: the first 338 bytes of a package file.
struct FPACKHEADER {
  char signature[PackLayout::kSignatureWidth] = {};
  int32_t objectCount = 0;
  // Where the catalogue starts, which is also where the body area ends.
  int32_t catalogOffset = PackLayout::kHeaderSize;
  uint8_t reserved[250] = {};

  // All-zero signature, no objects, the catalogue right after the header.
  void Clear();
  // The signature up to its first zero (at most 79 bytes).
  std::string_view Signature() const;
  // Copies a signature shorter than 80 bytes; a longer one leaves it empty.
  void SetSignature(std::string_view text);
};

// One catalogue entry. Name and packer name are kept as the raw bytes of their
// fields: deletion leaves the old tail of the packer name behind its mark, and
// what was read is written back unchanged.
struct ONEOBJECTDESCRIPTOR {
  int32_t bodyOffset = -1;
  char name[PackLayout::kNameWidth] = {};
  int32_t checkSum = 0;
  int32_t unpackedSize = 0;
  int32_t storedSize = 0;
  char packerName[PackLayout::kPackerNameWidth] = {};
  // A vTYPES tag; -1 an untyped body, -2 a whole package stored as one object.
  int16_t valueType = -1;
  uint8_t readOnly = 0;
  uint8_t attribute = 0;
  int64_t address = -1;
  int64_t declaredSize = 0;
  int16_t pocket = 0;
  uint8_t reserved[7] = {};

  // The texts up to their first zero (the whole field when it has none).
  std::string_view Name() const;
  std::string_view PackerName() const;
  // False, leaving the name as it was, for a name of more than 63 bytes; the
  // field is zero-padded behind the name. Names are C texts: a zero byte ends one.
  bool SetName(std::string_view text);
  // A packer name of more than 11 bytes clears the field instead.
  void SetPackerName(std::string_view text);
  bool IsDeleted() const;
  void MarkDeleted();
  bool IsPacked() const { return packerName[0] != 0 && !IsDeleted(); }
};

// Explicit little-endian images of the records.
void EncodeHeader(const FPACKHEADER& header, uint8_t* out);  // 338 bytes
void DecodeHeader(const uint8_t* in, FPACKHEADER& header);
void EncodeDescriptor(const ONEOBJECTDESCRIPTOR& d, uint8_t* out);  // 121 bytes
void DecodeDescriptor(const uint8_t* in, ONEOBJECTDESCRIPTOR& d);
