/*
 * Saves the listed controls and text values to one package file, or restores them from it, within
 * a single call of Do. Do walks the controls first and hands each to SaveControl or LoadControl,
 * which choose by the mode after the bar what is written or read. One memory stream serves all the
 * controls, so it is emptied before each whole-component use. The values follow, and a pocket
 * selected for one of them stays in force for those after it.
 */
#include "QolnLib/controls/SimpleSaveConfig.h"

#include <cmath>
#include <limits>
#include <vector>

#include "QolnLib/controls/Vclutil.h"
#include "QolnLib/data/Fpacket.h"
#include "QolnLib/services/SStrings.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdLists.h"
#include "platform/vcl/Streaming.h"

namespace {

// A record marked deleted counts as missing, so loading leaves the control or value as it was.
bool HasKey(FPACK& package, const AnsiString& key) {
  const ONEOBJECTDESCRIPTOR* d = package.GetObjectRecByName(key);
  return d && !d->IsDeleted();
}

// A stored number truncated toward zero and held inside 32 bits.
int StoredInt(FPACK& package, const AnsiString& key) {
  const long double v = std::trunc(package.GetFloatValue(key));
  // Only NaN differs from itself. It has to go first: both range tests below would be false for
  // it, and the cast to int would be undefined.
  if (!(v == v)) return 0;
  // So 3000000000 comes back as 2147483647, while -3.7 has already been cut to -3.
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int(v);
}

void StoreInt(FPACK& package, const AnsiString& key, int value) {
  package.UpdateVarByTextValue(key, IntToStr(value).c_str(), ZVAR::STRING, false, false);
}

// Width or height from the package: at least 15, and the old value back
// when the control refuses the new one.
template <class Get, class Set>
void RestoreExtent(FPACK& package, const AnsiString& key, TControl* control, Get get, Set set) {
  if (!HasKey(package, key)) return;
  // Read before the setter runs, since the handler needs it to undo a refused size. A stored 4 is
  // tried as 15, a stored 200 as 200.
  const int old = (control->*get)();
  const int stored = StoredInt(package, key);
  try {
    (control->*set)(stored < 15 ? 15 : stored);
  } catch (const Exception&) {
    (control->*set)(old);
  }
}

// A mode that matches no branch writes nothing.
void SaveControl(FPACK& package, TMemoryStream& stream, TComponent* c, const AnsiString& mode) {
  const AnsiString& name = c->Name();
  if (mode.IsEmpty() || mode == "Full") {
    stream.SetSize(0);
    stream.SetPosition(0);
    WriteComponent(stream, c);
    // SaveAllStreamTo stores from the current position onward; without this rewind it would find
    // no bytes left after the write.
    stream.SetPosition(0);
    SaveAllStreamTo(package, stream, name);
    if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) StoreInt(package, name + ".ii", combo->ItemIndex());
    stream.SetSize(0);
  } else if (mode == "SizePos" || mode == "SizeOnly") {
    // A component that is not a TControl has no position or size, so nothing is stored for it.
    auto* control = dynamic_cast<TControl*>(c);
    if (!control) return;
    if (mode == "SizePos") {
      StoreInt(package, name + ".Left", control->Left());
      StoreInt(package, name + ".Top", control->Top());
    }
    StoreInt(package, name + ".Width", control->Width());
    StoreInt(package, name + ".Height", control->Height());
  } else if (mode == "ActiveItem") {
    if (auto* combo = dynamic_cast<TComboBox*>(c)) {
      package.UpdateVarByTextValue(name + ".ActiveItem", GetComboBoxText(combo).c_str(), ZVAR::STRING, false, false);
    } else if (auto* list = dynamic_cast<TListBox*>(c)) {
      package.UpdateVarByTextValue(name + ".ActiveItem", GetListBoxText(list).c_str(), ZVAR::STRING, false, false);
    } else if (auto* book = dynamic_cast<vBookHolder*>(c)) {
      // The book is written into a package of its own, which then goes into the main one as a
      // single object. If opening or saving it fails, nothing is added.
      FPACK memory(true);
      if (memory.Open(name) && book->SaveBookTo(memory)) package.AddPacket(&memory, name.c_str(), "zlib_best");
    }
  }
}

// False when a stored control could not be read back.
bool LoadControl(FPACK& package, TMemoryStream& stream, TComponent* c, const AnsiString& mode) {
  const AnsiString& name = c->Name();
  if (mode.IsEmpty() || mode == "Full") {
    stream.SetSize(0);
    auto* win = dynamic_cast<TWinControl*>(c);
    // Taken before the stream is read, because the stored properties include position and size.
    // Left 10 and Width 80 give Right 90, and 90 - 10 restores the width of 80.
    const TRect bounds = win ? TRect(win->Left(), win->Top(), win->Left() + win->Width(), win->Top() + win->Height())
                             : TRect();
    bool ok = true;
    if (LoadStreamFrom(package, stream, name)) {
      stream.SetPosition(0);
      // A box saved unticked left Checked out of its stream.
      if (c->ClassName() == "TCheckBox") static_cast<TCheckBox*>(c)->SetChecked(false);
      try {
        ReadComponent(stream, c);
      } catch (const Exception&) {
        // The failure is only noted, so the item index and the bounds below are still restored.
        ok = false;
      }
    }
    if (auto* combo = dynamic_cast<TCustomComboBox*>(c); combo && HasKey(package, name + ".ii"))
      combo->SetItemIndex(StoredInt(package, name + ".ii"));
    // This mode never moves or resizes a windowed control.
    if (win) win->SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
    return ok;
  }
  if (mode == "SizePos" || mode == "SizeOnly") {
    auto* control = dynamic_cast<TControl*>(c);
    if (!control) return true;
    if (mode == "SizePos") {
      if (HasKey(package, name + ".Left")) control->SetLeft(StoredInt(package, name + ".Left"));
      if (HasKey(package, name + ".Top")) control->SetTop(StoredInt(package, name + ".Top"));
    }
    RestoreExtent(package, name + ".Width", control, &TControl::Width, &TControl::SetWidth);
    RestoreExtent(package, name + ".Height", control, &TControl::Height, &TControl::SetHeight);
    return true;
  }
  if (mode == "ActiveItem") {
    if (auto* combo = dynamic_cast<TComboBox*>(c)) {
      SelectComboBoxItem(AnsiString(package.GetStringValue(name + ".ActiveItem").c_str()), combo);
      if (combo->OnChange) combo->OnChange(combo);
    } else if (auto* list = dynamic_cast<TListBox*>(c)) {
      SelectListBoxItem(AnsiString(package.GetStringValue(name + ".ActiveItem").c_str()), list);
    } else if (auto* book = dynamic_cast<vBookHolder*>(c)) {
      FPACK memory(true);
      // A book that was never stored is no failure; one that is stored but cannot be unpacked is.
      if (!HasKey(package, name)) return true;
      if (!memory.Open(name) || !package.GetPacket(&memory, name.c_str())) return false;
      return book->LoadBookFrom(memory);
    }
  }
  return true;
}

}  // namespace

bool SimpleSaveConfig::Do(OPERATION operation) {
  const bool loading = operation == load;
  if (loading && !FileExists(path)) return false;
  FPACK package;
  if (!package.Open(path, nullptr, 10000, false)) return false;
  TMemoryStream stream;
  bool ok = true;
  for (CONTROLENTRY* e = controls.First(); e; e = controls.Next()) {
    if (!e->control) continue;
    // Room for two parts: "Box|SizePos" gives "Box" and "SizePos", and "Box" alone leaves the mode
    // empty.
    SStrings parts(2);
    BreakList(e->name, parts, '|', true, false);
    const AnsiString mode = parts.count > 1 ? parts[1] : AnsiString();
    // LoadControl stands left of the && so that it still runs after an earlier control has failed.
    if (loading)
      ok = LoadControl(package, stream, e->control, mode) && ok;
    else
      SaveControl(package, stream, e->control, mode);
  }
  // A pocket that cannot be selected takes the entries after it with it,
  // up to the next one named.
  bool pocketOk = true;
  for (VALUEENTRY* v = values.First(); v; v = values.Next()) {
    if (!v->pocket.IsEmpty()) pocketOk = package.SetPocket(v->pocket.c_str(), -1, !loading, !loading);
    if (!pocketOk) {
      // An unselectable pocket makes a save fail, but leaves the result of a load unchanged.
      ok = ok && loading;
      continue;
    }
    if (loading) {
      if (HasKey(package, v->name)) v->value = AnsiString(package.GetStringValue(v->name).c_str());
    } else {
      // The closing zero is stored and counted in the size, so "abc" takes 4 bytes.
      std::vector<char> body(v->value.c_str(), v->value.c_str() + v->value.Length());
      body.push_back('\0');
      ok = package.UpdateObject(v->name, body.data(), int64_t(body.size()), ZVAR::STRING,
                                v->packer.IsEmpty() ? nullptr : v->packer.c_str()) && ok;
    }
  }
  return ok;
}

bool SaveAllStreamTo(FPACK& package, TStream& stream, const AnsiString& name) {
  const int64_t start = stream.Position();
  const int64_t size = stream.Size() - start;
  std::vector<char> bytes(size_t(size > 0 ? size : 0));
  // A short read returns before UpdateObject, so an object already stored under the name stays as
  // it was.
  if (!bytes.empty() && stream.Read(bytes.data(), int32_t(bytes.size())) != int32_t(bytes.size())) return false;
  return package.UpdateObject(name, bytes.data(), int64_t(bytes.size()), ZVAR::STRING, nullptr);
}

bool LoadStreamFrom(FPACK& package, TStream& stream, const AnsiString& name) {
  if (!HasKey(package, name)) return false;
  TMEM body;
  // The body is fetched before the stream is emptied, which keeps the old content on failure.
  // After the write the position is at the end, so the caller must rewind before reading.
  if (!package.GetObjBody(name, &body)) return false;
  stream.SetSize(0);
  stream.SetPosition(0);
  if (body.size > 0) stream.Write(body.data, body.size);
  return true;
}

AnsiString GetListBoxText(TCustomListBox* box) {
  if (!box) return AnsiString();
  const int index = box->ItemIndex();
  // Covers -1 for no selection as well as an index past the last item.
  if (index < 0 || index >= box->Items()->Count()) return AnsiString();
  return (*box->Items())[index];
}

bool SelectListBoxItem(const AnsiString& text, TCustomListBox* box) {
  if (!box) return false;
  return SelectItemByText(text, box->Items(), [box](int i) { box->SetItemIndex(i); });
}
