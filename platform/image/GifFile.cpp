#include "platform/image/GifFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "platform/image/ImageFile.h"
#include "platform/rtl/PagesNow.h"

namespace {

constexpr size_t kMaxColors = 256;

struct ColorCount {
  uint32_t rgb;
  uint32_t count;
};

int Channel(uint32_t rgb, int c) { return int((rgb >> (16 - 8 * c)) & 0xFF); }

// A box of the median cut: a range of the colour list.
struct Box {
  size_t begin;
  size_t end;
  int widest = 0;  // channel with the largest spread
  int spread = 0;
};

void Measure(const std::vector<ColorCount>& colors, Box& box) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i)
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::min(lo[c], Channel(colors[i].rgb, c));
      hi[c] = std::max(hi[c], Channel(colors[i].rgb, c));
    }
  box.spread = -1;
  for (int c = 0; c < 3; ++c)
    if (hi[c] - lo[c] > box.spread) {
      box.spread = hi[c] - lo[c];
      box.widest = c;
    }
}

// Splits the box with the widest spread at its pixel-weighted median until
// there are enough boxes or none can be split.
std::vector<Box> MedianCut(std::vector<ColorCount>& colors) {
  std::vector<Box> boxes{Box{0, colors.size()}};
  Measure(colors, boxes[0]);
  while (boxes.size() < kMaxColors) {
    auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return (a.end - a.begin > 1 ? a.spread : -1) < (b.end - b.begin > 1 ? b.spread : -1);
    });
    if (it->end - it->begin < 2 || it->spread <= 0) break;
    Box box = *it;
    const int c = box.widest;
    std::sort(colors.begin() + std::ptrdiff_t(box.begin), colors.begin() + std::ptrdiff_t(box.end),
              [c](const ColorCount& a, const ColorCount& b) { return Channel(a.rgb, c) < Channel(b.rgb, c); });
    uint64_t total = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += colors[i].count;
    uint64_t seen = 0;
    size_t cut = box.begin;
    while (cut < box.end - 1 && (seen += colors[cut].count) * 2 < total) ++cut;
    ++cut;  // the first colour of the upper half; both halves keep at least one
    Box low{box.begin, cut}, high{cut, box.end};
    Measure(colors, low);
    Measure(colors, high);
    *it = low;
    boxes.push_back(high);
  }
  return boxes;
}

// Colour (0xRRGGBB) to a number, open addressing: a picture's colours are
// looked up once per run of equal pixels, which for a chart is most of the
// work of indexing it.
class ColorTable {
public:
  ColorTable() : keys_(kStart, kEmpty), values_(kStart, 0) {}
  uint32_t& operator[](uint32_t rgb) {
    size_t at = Slot(rgb);
    if (keys_[at] == kEmpty) {
      if ((count_ + 1) * 2 > keys_.size()) {
        Grow();
        at = Slot(rgb);
      }
      keys_[at] = rgb;
      ++count_;
    }
    return values_[at];
  }

private:
  static constexpr size_t kStart = 64;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // not a 24-bit colour
  size_t Slot(uint32_t rgb) const {
    const size_t mask = keys_.size() - 1;
    size_t at = size_t((rgb * 2654435761u) >> 7) & mask;
    while (keys_[at] != kEmpty && keys_[at] != rgb) at = (at + 1) & mask;
    return at;
  }
  void Grow() {
    std::vector<uint32_t> keys(keys_.size() * 2, kEmpty), values(keys_.size() * 2, 0);
    keys.swap(keys_);
    values.swap(values_);
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != kEmpty) {
        const size_t at = Slot(keys[i]);
        keys_[at] = keys[i];
        values_[at] = values[i];
      }
  }
  std::vector<uint32_t> keys_, values_;
  size_t count_ = 0;
};

// The end of the run of pixels of row[x]'s colour (alpha aside) from x on,
// two pixels to a comparison.
int32_t RunEnd(const uint32_t* row, int32_t x, int32_t width) {
  const uint32_t rgb = row[x] & 0xFFFFFF;
  const uint64_t pair = uint64_t(rgb) | (uint64_t(rgb) << 32);
  int32_t end = x + 1;
  for (uint64_t two; end + 2 <= width; end += 2) {
    std::memcpy(&two, row + end, 8);
    if ((two & 0x00FFFFFF00FFFFFFull) != pair) break;
  }
  while (end < width && (row[end] & 0xFFFFFF) == rgb) ++end;
  return end;
}

struct ColorRun {
  uint32_t number;
  uint32_t length;
};

}  // namespace

IndexedImage IndexColors(const PixelView& view) {
  IndexedImage result;
  IndexColors(view, result);
  return result;
}

void IndexColors(const PixelView& view, IndexedImage& result) {
  result.palette.clear();
  result.exact = false;
  if (!view.Valid()) {
    result.indices.clear();
    return;
  }
  // Colours are numbered as they first appear, each run of one colour (charts
  // are long runs) looked up once. While there are at most 256 the runs are
  // kept and written at the end with the colours' palette places; a picture
  // of very many short runs writes the numbers instead and turns them into
  // places pixel by pixel.
  ColorTable number;
  std::vector<ColorCount> colors;
  const size_t pixels = size_t(view.width) * size_t(view.height);
  // Every pixel's index is written below, whatever the room held before;
  // new room gets its pages in a call.
  ReserveNow(result.indices, pixels);
  result.indices.resize(pixels);
  // Kept by the thread for its next picture: grown afresh for each, its
  // room took fresh pages, one fault each, picture after picture.
  thread_local std::vector<ColorRun> runs;
  runs.clear();
  bool keepRuns = true;
  const size_t maxRuns = pixels / 8 + 4096;
  size_t at = 0;
  for (int32_t y = 0; y < view.height; ++y) {
    const uint32_t* row = view.Row(y);
    for (int32_t x = 0; x < view.width;) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      const int32_t end = RunEnd(row, x, view.width);
      const uint32_t length = uint32_t(end - x);
      uint32_t& n = number[rgb];
      if (n == 0) {
        colors.push_back({rgb, 0});
        n = uint32_t(colors.size());
      }
      colors[n - 1].count += length;
      if (colors.size() <= kMaxColors) {
        if (keepRuns && runs.size() == maxRuns) {
          size_t from = 0;
          for (const ColorRun& run : runs) {
            std::memset(result.indices.data() + from, int(run.number), run.length);
            from += run.length;
          }
          runs = std::vector<ColorRun>();
          keepRuns = false;
        }
        if (keepRuns)
          runs.push_back({n - 1, length});
        else
          std::memset(result.indices.data() + at, int(n - 1), length);
      }
      at += length;
      x = end;
    }
  }
  const size_t distinct = colors.size();
  std::sort(colors.begin(), colors.end(), [](const ColorCount& a, const ColorCount& b) { return a.rgb < b.rgb; });

  if (distinct <= kMaxColors) {
    result.exact = true;
    uint8_t place[kMaxColors];
    for (size_t i = 0; i < distinct; ++i) {
      result.palette.push_back(colors[i].rgb);
      place[number[colors[i].rgb] - 1] = uint8_t(i);
    }
    if (keepRuns) {
      at = 0;
      for (const ColorRun& run : runs) {
        std::memset(result.indices.data() + at, place[run.number], run.length);
        at += run.length;
      }
    } else {
      for (uint8_t& index : result.indices) index = place[index];
    }
    return;
  }

  ColorTable slot;
  for (const Box& box : MedianCut(colors)) {
    uint64_t sum[3] = {0, 0, 0}, total = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
      for (int c = 0; c < 3; ++c) sum[c] += uint64_t(Channel(colors[i].rgb, c)) * colors[i].count;
      total += colors[i].count;
      slot[colors[i].rgb] = uint32_t(result.palette.size());
    }
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) rgb |= uint32_t((sum[c] + total / 2) / total) << (16 - 8 * c);
    result.palette.push_back(rgb);
  }
  at = 0;
  for (int32_t y = 0; y < view.height; ++y) {
    const uint32_t* row = view.Row(y);
    for (int32_t x = 0; x < view.width;) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      const int32_t end = RunEnd(row, x, view.width);
      std::memset(result.indices.data() + at, int(uint8_t(slot[rgb])), size_t(end - x));
      at += size_t(end - x);
      x = end;
    }
  }
}

namespace {

struct ReadSource {
  const uint8_t* bytes;
  size_t size;
  size_t at;
};

int ReadFromMemory(GifFileType* gif, GifByteType* data, int length) {
  auto* src = static_cast<ReadSource*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(length, 0)), src->size - src->at);
  std::memcpy(data, src->bytes + src->at, n);
  src->at += n;
  return int(n);
}

std::string GifMessage(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF: ") + (text ? text : "error");
}

}  // namespace

namespace {

void PutWord(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(uint8_t(value & 0xFF));
  out.push_back(uint8_t(value >> 8));
}

// The LZW data of one image as GIF packs it: codes from initBits + 1 bits up
// to 12, least significant bit first, a clear code first and whenever the
// table is full, the end code last. Byte for byte what giflib writes: a code
// grows a bit only after the first code written once the table has reached
// the width's limit, and a full table (4095 codes) is cleared instead of
// taking the next string.
class LzwWriter {
public:
  // dense: all zero, and so again when the writer ends.
  LzwWriter(int initBits, std::vector<uint16_t>& dense)
      : initBits_(initBits), clear_(1u << initBits), eoi_(clear_ + 1) {
    // Few colours (charts, bars): each string's continuations in a row of
    // their own, found by one look; clearing costs a row per code made.
    if (initBits <= kMaxDenseBits) {
      const size_t rows = size_t(kMaxCode + 1) << initBits;
      if (dense.size() < rows) {
        ReserveNow(dense, rows);
        dense.assign(rows, 0);
      }
      children_ = dense.data();
    } else {
      table_.assign(kSlots, kEmpty);
    }
    Reset();
  }
  // Only the rows of the codes made since the last clearing hold any.
  ~LzwWriter() {
    if (children_) std::fill_n(children_, size_t(next_) << initBits_, uint16_t(0));
  }
  LzwWriter(const LzwWriter&) = delete;
  LzwWriter& operator=(const LzwWriter&) = delete;

  // Appends the codes of pixels and, after the last pixel, the end code, to
  // out (the plain code stream, not yet cut into blocks).
  void Encode(const uint8_t* pixels, size_t count, std::vector<uint8_t>& out) {
    out_ = &out;
    Put(clear_);
    if (count > 0) {
      if (children_)
        Run(pixels, count, [this](unsigned current, unsigned pixel) -> uint16_t& {
          return children_[(size_t(current) << initBits_) | pixel];
        });
      else
        Run(pixels, count, [this](unsigned current, unsigned pixel) -> uint16_t& { return HashSlot(current, pixel); });
    }
    Put(eoi_);
    if (filled_ > 0) out_->push_back(uint8_t(acc_));
    acc_ = 0;
    filled_ = 0;
  }

private:
  static constexpr unsigned kMaxCode = 4095;
  static constexpr int kMaxDenseBits = 5;
  static constexpr size_t kSlots = 8192;           // at most 4093 strings: half full
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no string has prefix 4095

  // slotOf(current, pixel) is where the code of that string is kept, 0 when
  // there is none yet (no string gets code 0).
  template <typename SlotOf>
  void Run(const uint8_t* pixels, size_t count, SlotOf slotOf) {
    unsigned current = pixels[0];
    for (size_t i = 1; i < count; ++i) {
      const unsigned pixel = pixels[i];
      uint16_t& code = slotOf(current, pixel);
      if (code != 0) {
        current = code;
        continue;
      }
      Put(current);
      current = pixel;
      if (next_ >= kMaxCode) {
        Put(clear_);
        Reset();
      } else {
        code = uint16_t(next_++);
      }
    }
    Put(current);
  }

  // The string's entry in the hash table, made (code 0) when missing; the
  // caller fills the code in or the next Reset drops the entry.
  uint16_t& HashSlot(unsigned current, unsigned pixel) {
    const uint32_t key = (uint32_t(current) << 8) | pixel;
    size_t slot = size_t((key * 2654435761u) >> 19) & (kSlots - 1);
    while (table_[slot] != kEmpty && table_[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (table_[slot] == kEmpty) {
      table_[slot] = key;
      codes_[slot] = 0;
      used_.push_back(uint16_t(slot));
    }
    return codes_[slot];
  }

  void Reset() {
    if (children_) {
      std::fill_n(children_, size_t(next_) << initBits_, uint16_t(0));  // rows of the codes made
    } else {
      for (uint16_t slot : used_) table_[slot] = kEmpty;
      used_.clear();
    }
    next_ = eoi_ + 1;
    bits_ = unsigned(initBits_) + 1;
    limit_ = 1u << bits_;
  }

  void Put(unsigned code) {
    acc_ |= uint64_t(code) << filled_;
    filled_ += bits_;
    while (filled_ >= 8) {
      out_->push_back(uint8_t(acc_));
      acc_ >>= 8;
      filled_ -= 8;
    }
    if (next_ >= limit_) limit_ = 1u << ++bits_;
  }

  int initBits_;
  unsigned clear_, eoi_;
  unsigned next_ = 0, bits_ = 0, limit_ = 0;
  uint16_t* children_ = nullptr;     // dense: code of (prefix << initBits | pixel)
  std::vector<uint32_t> table_;     // hashed: prefix << 8 | pixel
  uint16_t codes_[kSlots] = {};
  std::vector<uint16_t> used_;
  std::vector<uint8_t>* out_ = nullptr;
  uint64_t acc_ = 0;
  unsigned filled_ = 0;
};

}  // namespace

// Written here rather than through giflib: its encoder looks each string up
// through a call per pixel and hands the bytes over in pieces; a report
// writes well over a hundred pictures.
bool EncodeGif(const PixelView& view, std::vector<uint8_t>& out, std::string* error, GifScratch* scratch) {
  if (!view.Valid() || view.width > 0xFFFF || view.height > 0xFFFF)
    return ImageFail(error, "GIF: no picture or a size out of range");
  GifScratch ownScratch;
  GifScratch& room = scratch ? *scratch : ownScratch;
  IndexColors(view, room.indexed);
  const IndexedImage& indexed = room.indexed;

  int bits = 1;
  while ((size_t(1) << bits) < indexed.palette.size()) ++bits;
  std::vector<uint8_t> bytes;
  bytes.reserve(1024);
  // Header, logical screen (a global table of 2^bits colours at 8 bits of
  // colour resolution), the table, and an image over the whole screen.
  static constexpr char kSignature[] = "GIF87a";
  bytes.insert(bytes.end(), kSignature, kSignature + 6);
  PutWord(bytes, unsigned(view.width));
  PutWord(bytes, unsigned(view.height));
  bytes.push_back(uint8_t(0x80 | 0x70 | (bits - 1)));
  bytes.push_back(0);  // background colour
  bytes.push_back(0);  // aspect ratio
  for (size_t i = 0; i < (size_t(1) << bits); ++i) {
    const uint32_t rgb = i < indexed.palette.size() ? indexed.palette[i] : 0;
    bytes.push_back(uint8_t(rgb >> 16));
    bytes.push_back(uint8_t(rgb >> 8));
    bytes.push_back(uint8_t(rgb));
  }
  bytes.push_back(',');
  PutWord(bytes, 0);
  PutWord(bytes, 0);
  PutWord(bytes, unsigned(view.width));
  PutWord(bytes, unsigned(view.height));
  bytes.push_back(0);  // no local table, not interlaced

  const int codeBits = std::max(bits, 2);
  bytes.push_back(uint8_t(codeBits));
  std::vector<uint8_t>& codes = room.codes;
  codes.clear();
  codes.reserve(indexed.indices.size() / 4 + 64);
  LzwWriter(codeBits, room.strings).Encode(indexed.indices.data(), indexed.indices.size(), codes);
  // Data blocks of at most 255 bytes, each after its length, then an empty one.
  bytes.reserve(bytes.size() + codes.size() + codes.size() / 255 + 3);
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - at);
    bytes.push_back(uint8_t(n));
    bytes.insert(bytes.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
  }
  bytes.push_back(0);
  bytes.push_back(';');
  out = std::move(bytes);
  return true;
}

bool SaveGifFile(const PixelView& view, const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  return EncodeGif(view, bytes, error) && WriteImageFileBytes(path, bytes, error);
}

namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

}  // namespace

bool DecodeGif(const uint8_t* bytes, size_t size, PixelBuffer& out, std::string* error) {
  ReadSource source{bytes, size, 0};
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadFromMemory, &code));
  if (!gif) return ImageFail(error, GifMessage(code));
  if (!ImageSizeAllowed(gif->SWidth, gif->SHeight)) return ImageFail(error, "GIF: picture size out of range");

  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return ImageFail(error, GifMessage(gif->Error));
    if (type == TERMINATE_RECORD_TYPE) return ImageFail(error, "GIF: no image in the file");
    if (type == EXTENSION_RECORD_TYPE) {
      int ext = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &ext, &block) != GIF_OK) return ImageFail(error, GifMessage(gif->Error));
      if (ext == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) return ImageFail(error, GifMessage(gif->Error));
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) != GIF_OK) return ImageFail(error, GifMessage(gif->Error));
    const GifImageDesc& desc = gif->Image;
    if (!ImageSizeAllowed(desc.Width, desc.Height)) return ImageFail(error, "GIF: frame size out of range");
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return ImageFail(error, "GIF: no colour table");

    PixelBuffer canvas(gif->SWidth, gif->SHeight, 0);
    std::vector<GifPixelType> line(size_t(desc.Width));
    auto putRow = [&](int row) {
      const int y = desc.Top + row;
      if (y < 0 || y >= canvas.Height()) return;
      uint32_t* dst = canvas.Row(y);
      for (int x = 0; x < desc.Width; ++x) {
        const int cx = desc.Left + x;
        if (cx < 0 || cx >= canvas.Width()) continue;
        const int index = line[size_t(x)];
        if (index == transparent) continue;
        if (index < map->ColorCount) {
          const GifColorType& c = map->Colors[index];
          dst[cx] = PackArgb(c.Red, c.Green, c.Blue);
        } else {
          dst[cx] = PackArgb(0, 0, 0);
        }
      }
    };
    if (desc.Interlace) {
      static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int row = kStart[pass]; row < desc.Height; row += kStep[pass]) {
          if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK) return ImageFail(error, GifMessage(gif->Error));
          putRow(row);
        }
    } else {
      for (int row = 0; row < desc.Height; ++row) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_OK) return ImageFail(error, GifMessage(gif->Error));
        putRow(row);
      }
    }
    out = std::move(canvas);
    return true;
  }
}

bool LoadGifFile(const std::string& path, PixelBuffer& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFileBytes(path, bytes, error)) return false;
  if (DecodeGif(bytes.data(), bytes.size(), out, error)) return true;
  if (error) *error = path + ": " + *error;
  return false;
}
