// A sheet in a package file: its four layout arrays, its settings text, with
// data the text of every cell, and its cell objects; every object named with
// the sheet's Name as prefix. What is stored is what the sheet shows: the
// arrays and cells in display order, so the order survives without the sheet
// being changed by the save.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "QolnLib/data/Fpacket.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellEngineArrays.h"
#include "QolnLib/services/OBJEQU_HOLDER.h"
#include "platform/rtl/FileSystem.h"

namespace {

constexpr const char* kPacked = "zlib_best";
// Opens a cell table whose cells escape TAB, CR, LF and backslash; a table
// without it is read as cells written as they are.
constexpr char kEscapedTableMark = '\x1e';

// One layout array as its ".szf", ".cnt", body and ".cv" objects, the
// elements in the order shown.
template <class T>
void SaveArray(FPACK& pack, const AnsiString& name, ObjArray<T>& a) {
  if (a.flags & ElementWiseCopy) return;
  const int32_t size = int32_t(sizeof(T));
  const int32_t count = a.count;
  std::vector<unsigned char> bytes(size_t(count) * sizeof(T));
  for (int32_t i = 0; i < count; ++i) {
    const T* shown = vGridDetail::Shown(a, i);
    const T value = shown ? *shown : a.data[i];
    if constexpr (std::is_same_v<T, bool>)
      bytes[size_t(i)] = value ? 1 : 0;
    else
      std::memcpy(bytes.data() + size_t(i) * sizeof(T), &value, sizeof(T));
  }
  if (!pack.UpdateObject(name + ".szf", &size, sizeof size, ZVAR::INT32, "")) return;
  if (!pack.UpdateObject(name + ".cnt", &count, sizeof count, ZVAR::INT32, "")) return;
  if (!pack.UpdateObject(name, bytes.data(), int64_t(bytes.size()), ZVAR::STRING, "")) return;
  if (a.HasClearingValue() && !(a.flags & ClearingValueAttached)) {
    unsigned char stored[sizeof(T)] = {};
    if constexpr (std::is_same_v<T, bool>)
      stored[0] = *a.GetClearingValue() ? 1 : 0;
    else
      std::memcpy(stored, a.GetClearingValue(), sizeof(T));
    pack.UpdateObject(name + ".cv", stored, size, ZVAR::STRING, "");
  } else {
    pack.DeleteObject(name + ".cv");
  }
}

template <class T>
void LoadArray(FPACK& pack, const AnsiString& name, ObjArray<T>& a) {
  if (int32_t(pack.GetFloatValue(name + ".szf")) != int32_t(sizeof(T))) return;
  const int64_t count = int64_t(pack.GetFloatValue(name + ".cnt"));
  // The count must describe the stored body, or a damaged package could ask
  // for any amount of memory.
  const ONEOBJECTDESCRIPTOR* body = pack.GetObjectRecByName(name);
  if (count < 0 || count > vCellEngine::kMaxGridLines || !body ||
      body->unpackedSize != count * int64_t(sizeof(T)))
    return;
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

void AppendEscaped(std::string& out, std::string_view cell) {
  for (const char ch : cell) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += ch;
    }
  }
}

}  // namespace

std::string vCellEngine::CellsAsStoredTable() {
  // Every cell's stored text, fixed and hidden ones included, in the order
  // shown: TAB between cells, CR LF after every line.
  std::string table(1, kEscapedTableMark);
  for (int r = 0; r < RowCount; ++r) {
    for (int c = 0; c < ColCount; ++c) {
      if (c > 0) table += '\t';
      if (const zvar* cell = CellAt(c, r)) AppendEscaped(table, cell->View());
    }
    table += "\r\n";
  }
  return table;
}

void vCellEngine::PutStoredTable(std::string_view text) {
  // Cells go straight in from the top-left, hidden ones included, empty
  // ones kept, without asking the host; the sheet never grows.
  const bool escaped = !text.empty() && text[0] == kEscapedTableMark;
  if (escaped) text.remove_prefix(1);
  int col = 0, row = 0;
  std::string cell;
  bool pending = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char ch = end ? '\n' : text[i];
    if (escaped && ch == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      cell += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
      pending = true;
      continue;
    }
    if (ch != '\t' && ch != '\r' && ch != '\n') {
      cell += ch;
      pending = true;
      continue;
    }
    if (!(end && !pending)) SetCellText(col, row, zvar(cell));
    cell.clear();
    pending = false;
    if (ch == '\t') {
      ++col;
    } else {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      col = 0;
      ++row;
    }
  }
}

void vCellEngine::SaveTo(FPACK& pack, bool withData) {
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
    const bool raw = RawValues;
    RawValues = true;
    const std::string table = CellsAsStoredTable();
    RawValues = raw;
    pack.UpdateObject(Name + ".clipData", table.c_str(), int64_t(table.size()) + 1, ZVAR::STRING, kPacked);
  }
  SaveObjectsTo(pack, !withData);
}

bool vCellEngine::SaveObjectsTo(FPACK& pack, bool flag) {
  AnsiString names;
  for (int i = 0; i < Objects.count; ++i) {
    vCellObject* o = Objects.itemPtrs.data[i];
    if (!o) continue;
    o->SaveTo(pack, Name, flag);
    if (!names.IsEmpty()) names += ";";
    names += o->name;
  }
  pack.UpdateVarByTextValue(Name + ".ObjLst", names.c_str());
  return true;
}

bool vCellEngine::LoadObjectsFrom(FPACK& pack) {
  FOBJLIST<zvar> names;
  pack.GetStringValue(Name + ".ObjLst").SplitByChar(names, ';');
  for (int i = 0; i < names.count; ++i) {
    const AnsiString name = names.GetItem(i)->AsAnsiString();
    if (name.IsEmpty()) continue;
    std::unique_ptr<vCellObject> o(
        CreateVCellObjectByType(pack.GetStringValue(Name + "." + name + ".type").AsAnsiString()));
    if (!o) continue;
    o->name = name;
    o->Engine = this;
    o->LoadFrom(pack, Name, true);
    o->Engine = this;
    PlaceObject(o.release());
  }
  return true;
}

bool vCellEngine::LoadFrom(FPACK& pack, bool withData) {
  LoadArray(pack, Name + ".rowH", RowHeights);
  LoadArray(pack, Name + ".colW", ColWidths);
  LoadArray(pack, Name + ".rIsHd", RowHidden);
  LoadArray(pack, Name + ".cIsHd", ColHidden);

  OBJEQU_HOLDER holder;
  holder.AddBreaked(pack.GetStringValue(Name + ".setData").AsAnsiString());
  ConfigureFrom(holder, false);

  if (withData) PutStoredTable(pack.GetStringValue(Name + ".clipData").View());
  LoadObjectsFrom(pack);
  return true;
}

bool vCellEngine::SaveTo(const AnsiString& fileName, bool withData) {
  FPACK pack;
  if (!pack.Open(fileName, nullptr, 10000, false)) return false;
  SaveTo(pack, withData);
  return pack.CommitCatalog();
}

bool vCellEngine::LoadFrom(const AnsiString& fileName) {
  // Loading never makes a file: a missing one is a failure.
  if (!FileExists(fileName)) return false;
  FPACK pack;
  if (!pack.Open(fileName, nullptr, 10000, false)) return false;
  return LoadFrom(pack, true);
}
