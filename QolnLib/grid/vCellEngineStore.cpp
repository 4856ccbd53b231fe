// A sheet in a package file: its four layout arrays in storage order, its
// settings text and, with data, the text of every cell; every object named
// with the sheet's Name as prefix.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"

namespace {

constexpr const char* kPacked = "zlib_best";

// One layout array as its ".szf", ".cnt", body and ".cv" objects.
template <class T>
void SaveArray(FPACK& pack, const AnsiString& name, ObjArray<T>& a) {
  if (a.flags & ElementWiseCopy) return;
  const int32_t size = int32_t(sizeof(T));
  const int32_t count = a.count;
  if (!pack.UpdateObject(name + ".szf", &size, sizeof size, ZVAR::INT32, "")) return;
  if (!pack.UpdateObject(name + ".cnt", &count, sizeof count, ZVAR::INT32, "")) return;
  if (!pack.UpdateObject(name, a.data, int64_t(count) * size, ZVAR::STRING, "")) return;
  if (a.HasClearingValue() && !(a.flags & ClearingValueAttached))
    pack.UpdateObject(name + ".cv", a.GetClearingValue(), size, ZVAR::STRING, "");
  else
    pack.DeleteObject(name + ".cv");
}

template <class T>
void LoadArray(FPACK& pack, const AnsiString& name, ObjArray<T>& a) {
  if (int32_t(pack.GetFloatValue(name + ".szf")) != int32_t(sizeof(T))) return;
  const int64_t count = int64_t(pack.GetFloatValue(name + ".cnt"));
  // The count must describe the stored body, or a damaged package could ask
  // for any amount of memory.
  const ONEOBJECTDESCRIPTOR* body = pack.GetObjectRecByName(name);
  if (count < 0 || !body || body->unpackedSize != count * int64_t(sizeof(T))) return;
  std::vector<unsigned char> bytes(size_t(count) * sizeof(T) + 1);
  if (count > 0 && !pack.GetObjectA(name, bytes.data(), count * int64_t(sizeof(T)))) return;
  a.SetSize(int(count));
  if constexpr (std::is_same_v<T, bool>) {
    for (int64_t i = 0; i < count; ++i) a.data[i] = bytes[size_t(i)] != 0;  // any other byte is no bool
  } else if (count > 0) {
    std::memcpy(static_cast<void*>(a.data), bytes.data(), size_t(count) * sizeof(T));
  }
  unsigned char stored[sizeof(T)] = {};
  if (!pack.GetObjectA(name + ".cv", stored, sizeof stored)) return;
  T value{};
  if constexpr (std::is_same_v<T, bool>)
    value = stored[0] != 0;
  else
    std::memcpy(static_cast<void*>(&value), stored, sizeof value);
  a.SetClearingValue(static_cast<const T&>(value));
}

}  // namespace

void vCellEngine::SaveTo(FPACK& pack, bool withData) {
  // The display order goes into storage first, so a sheet read back (or a
  // copy) shows its columns and rows as this one does.
  FoldRowOrder();
  FoldColumnOrder();
  SaveArray(pack, Name + ".rowH", RowHeights);
  SaveArray(pack, Name + ".colW", ColWidths);
  SaveArray(pack, Name + ".rIsHd", RowHidden);
  SaveArray(pack, Name + ".cIsHd", ColHidden);

  OBJEQU_HOLDER holder;
  holder.recordMode = true;
  ConfigureFrom(holder, false);
  const AnsiString settings = holder.GetAllAsText("=", ";");
  pack.UpdateObject(Name + ".setData", settings.c_str(), int64_t(settings.Length()) + 1, ZVAR::STRING, kPacked);

  if (withData) {
    // Every cell's stored text, fixed and hidden ones included, as a text
    // table: TAB between cells, CR LF after every line.
    AnsiString table;
    for (int r = 0; r < RowCount; ++r) {
      for (int c = 0; c < ColCount; ++c) {
        if (c > 0) table += '\t';
        if (const zvar* cell = CellAt(c, r)) table += AnsiString(cell->c_str());
      }
      table += "\r\n";
    }
    pack.UpdateObject(Name + ".clipData", table.c_str(), int64_t(table.Length()) + 1, ZVAR::STRING, kPacked);
  }
  pack.UpdateVarByTextValue(Name + ".ObjLst", "");
}

bool vCellEngine::LoadFrom(FPACK& pack, bool withData) {
  LoadArray(pack, Name + ".rowH", RowHeights);
  LoadArray(pack, Name + ".colW", ColWidths);
  LoadArray(pack, Name + ".rIsHd", RowHidden);
  LoadArray(pack, Name + ".cIsHd", ColHidden);

  OBJEQU_HOLDER holder;
  holder.AddBreaked(pack.GetStringValue(Name + ".setData").AsAnsiString());
  ConfigureFrom(holder, false);

  if (withData) {
    // The table is pasted from the top-left cell; the sheet never grows.
    const zvar table = pack.GetStringValue(Name + ".clipData");
    const std::string_view text = table.View();
    int col = 0, row = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      const bool end = i == text.size();
      const char ch = end ? '\n' : text[i];
      if (ch != '\t' && ch != '\r' && ch != '\n') continue;
      if (!(end && start == i)) SetCellText(col, row, zvar(text.substr(start, i - start)));
      if (ch == '\t') {
        ++col;
      } else {
        if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        col = 0;
        ++row;
      }
      start = i + 1;
    }
  }
  return true;
}
