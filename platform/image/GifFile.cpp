#include "platform/image/GifFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <gif_lib.h>

#include "platform/image/ImageFile.h"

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

}  // namespace

IndexedImage IndexColors(const PixelView& view) {
  IndexedImage result;
  if (!view.Valid()) return result;
  // Pictures such as charts are long runs of one colour: each run is looked
  // up once.
  std::unordered_map<uint32_t, uint32_t> histogram;
  for (int32_t y = 0; y < view.height; ++y) {
    const uint32_t* row = view.Row(y);
    for (int32_t x = 0; x < view.width;) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      int32_t end = x + 1;
      while (end < view.width && (row[end] & 0xFFFFFF) == rgb) ++end;
      histogram[rgb] += uint32_t(end - x);
      x = end;
    }
  }

  std::vector<ColorCount> colors;
  colors.reserve(histogram.size());
  for (const auto& [rgb, count] : histogram) colors.push_back({rgb, count});
  std::sort(colors.begin(), colors.end(), [](const ColorCount& a, const ColorCount& b) { return a.rgb < b.rgb; });

  std::unordered_map<uint32_t, uint8_t> slot;
  slot.reserve(colors.size());
  if (colors.size() <= kMaxColors) {
    result.exact = true;
    for (size_t i = 0; i < colors.size(); ++i) {
      result.palette.push_back(colors[i].rgb);
      slot[colors[i].rgb] = uint8_t(i);
    }
  } else {
    for (const Box& box : MedianCut(colors)) {
      uint64_t sum[3] = {0, 0, 0}, total = 0;
      for (size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) sum[c] += uint64_t(Channel(colors[i].rgb, c)) * colors[i].count;
        total += colors[i].count;
        slot[colors[i].rgb] = uint8_t(result.palette.size());
      }
      uint32_t rgb = 0;
      for (int c = 0; c < 3; ++c) rgb |= uint32_t((sum[c] + total / 2) / total) << (16 - 8 * c);
      result.palette.push_back(rgb);
    }
  }

  result.indices.resize(size_t(view.width) * size_t(view.height));
  size_t at = 0;
  for (int32_t y = 0; y < view.height; ++y) {
    const uint32_t* row = view.Row(y);
    uint32_t last = 0;
    uint8_t lastSlot = 0;
    for (int32_t x = 0; x < view.width; ++x) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      if (x == 0 || rgb != last) {
        last = rgb;
        lastSlot = slot[rgb];
      }
      result.indices[at++] = lastSlot;
    }
  }
  return result;
}

namespace {

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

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

bool EncodeGif(const PixelView& view, std::vector<uint8_t>& out, std::string* error) {
  if (!view.Valid() || view.width > 0xFFFF || view.height > 0xFFFF)
    return ImageFail(error, "GIF: no picture or a size out of range");
  const IndexedImage indexed = IndexColors(view);

  int bits = 1;
  while ((size_t(1) << bits) < indexed.palette.size()) ++bits;
  std::vector<GifColorType> entries(size_t(1) << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < indexed.palette.size(); ++i) {
    const uint32_t rgb = indexed.palette[i];
    entries[i] = GifColorType{GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
  }
  std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(int(entries.size()), entries.data()));
  if (!map) return ImageFail(error, "GIF: out of memory");

  std::vector<uint8_t> bytes;
  int code = 0;
  GifFileType* gif = EGifOpen(&bytes, WriteToVector, &code);
  if (!gif) return ImageFail(error, GifMessage(code));
  bool ok = EGifPutScreenDesc(gif, view.width, view.height, 8, 0, map.get()) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, view.width, view.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(size_t(view.width));
  for (int32_t y = 0; ok && y < view.height; ++y) {
    std::memcpy(line.data(), indexed.indices.data() + size_t(y) * size_t(view.width), line.size());
    ok = EGifPutLine(gif, line.data(), view.width) == GIF_OK;
  }
  if (!ok) code = gif->Error;
  int closeCode = 0;
  if (EGifCloseFile(gif, &closeCode) != GIF_OK && ok) {
    ok = false;
    code = closeCode;
  }
  if (!ok) return ImageFail(error, GifMessage(code));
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
