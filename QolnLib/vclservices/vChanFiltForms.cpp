// Form translation: component blocks of the language file applied to
// published string properties by component name, and the template of a form's
// texts written back as a block.
#include "QolnLib/vclservices/vChanFiltForms.h"

#include <memory>
#include <string>
#include <string_view>

#include "QolnLib/services/PathParts.h"
#include "QolnLib/services/vChanFilt.h"
#include "platform/rtl/FileSystem.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

namespace {

std::string_view LeftTrimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

// A block's open and close lines hold the tag at their start (after the
// indentation), so a property value that happens to contain "<en>" is never
// taken for the block of a component named "en".
bool IsTagLine(const zvar* line, std::string_view tag) { return line && LeftTrimmed(line->View()).starts_with(tag); }

// A value that carries texts between language tags, none of them the active
// language's: the property keeps its text rather than showing the tags.
bool IsTaggedValue(std::string_view value) {
  return value.starts_with("<") && value.find("</") != std::string_view::npos;
}

std::unique_ptr<TPropInfo*[]> PropertyList(TObject* object, int& count) {
  TPropInfo** raw = nullptr;
  if (!GetPropertyList(object, raw, count)) return nullptr;
  return std::unique_ptr<TPropInfo*[]>(raw);
}

bool IsStringProperty(const TPropInfo* p) { return p && tkStrings.Contains(p->Kind()); }

// Template values stay on one line: a line break is written as "~", which
// reading turns back into LF.
std::string OneLine(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r') {
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
      out += '~';
    } else if (value[i] == '\n') {
      out += '~';
    } else {
      out += value[i];
    }
  }
  return out;
}

// Shrinks StoreIndent back on every way out of a nested block.
class IndentScope {
public:
  explicit IndentScope(zvar& indent) : indent_(indent), length_(indent.Length()) { indent_ += " "; }
  ~IndentScope() { indent_.SetLength(length_); }
  IndentScope(const IndentScope&) = delete;
  IndentScope& operator=(const IndentScope&) = delete;

private:
  zvar& indent_;
  int length_;
};

}  // namespace

// ---- published string properties ----

bool GetPropertyList(TObject* object, TPropInfo**& list, int& count) {
  list = nullptr;
  count = GetPropCount(object);
  if (count == 0) return false;
  std::unique_ptr<TPropInfo*[]> props(new TPropInfo*[size_t(count)]);
  GetPropInfos(object->ClassType(), props.get());
  list = props.release();
  return true;
}

void GetObjTxtProps(TObject* object, FOBJLIST<zvar>& names, FOBJLIST<zvar>& values) {
  names.DeleteAll();
  values.DeleteAll();
  int count = 0;
  const auto props = PropertyList(object, count);
  for (int i = 0; i < count; ++i) {
    const TPropInfo* p = props[size_t(i)];
    if (!IsStringProperty(p) || !p->IsReadable()) continue;
    names.Add(new zvar(p->Name().view()));
    values.Add(new zvar(GetStrProp(object, p).view()));
  }
}

void SetObjTxtProps(TObject* object, FOBJLIST<zvar>& names, FOBJLIST<zvar>& values) {
  int count = 0;
  const auto props = PropertyList(object, count);
  if (!props) return;
  for (int32_t k = 0; k < names.count && k < values.count; ++k) {
    const zvar* name = names.GetItem(k);
    zvar* value = values.GetItem(k);
    value->ReplaceChar('~', '\n');
    for (int i = 0; i < count; ++i) {
      const TPropInfo* p = props[size_t(i)];
      if (!IsStringProperty(p) || !p->IsWritable() || p->Name().view() != name->View()) continue;
      SetStrProp(object, p, AnsiString(value->View()));
    }
  }
}

// ---- reading blocks ----

int vChanFilt::Render(TComponent* component) { return LoadItemsValues(component, RendLines, 0, RendLines.count - 1); }

int vChanFilt::LoadItemsValues(TComponent* component, FOBJLIST<zvar>& lines, int start, int end) {
  if (!component) return 0;
  const AnsiString& name = component->Name();
  // An unnamed component has no block (StoreItemsValues writes none).
  if (name.IsEmpty()) return 0;
  if (start < 0) start = 0;
  if (end >= lines.count) end = lines.count - 1;

  const std::string openTag = "<" + name.str() + ">";
  const std::string closeTag = "</" + name.str() + ">";
  int openLine = -1;
  for (int k = start; k <= end && openLine < 0; ++k)
    if (IsTagLine(lines.GetItem(k), openTag)) openLine = k;
  if (openLine < 0) return 0;
  int closeLine = -1;
  for (int k = openLine; k <= end && closeLine < 0; ++k)
    if (IsTagLine(lines.GetItem(k), closeTag)) closeLine = k;
  if (closeLine <= 0) return 0;

  const std::string_view open = RendOpenTag.View();
  const std::string_view close = RendCloseTag.View();
  FOBJLIST<zvar> names, values;
  int ownedStart = end;
  for (int k = openLine + 1; k <= end; ++k) {
    const std::string_view t = LeftTrimmed(lines.GetItem(k)->View());
    if (t.starts_with("<")) {
      ownedStart = k;
      break;
    }
    // "//" opens a comment only at the start of a line: inside a value it is
    // text (an address such as "http://...").
    if (t.starts_with("//") || t.find("<//") != std::string_view::npos) continue;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 >= t.size()) continue;
    const std::string_view prop = t.substr(0, eq);
    // The name is the component's identity, by which its block is found; it
    // is no text of the user interface.
    if (prop == "Name") continue;
    const std::string_view value = t.substr(eq + 1);
    const size_t at = open.empty() ? std::string_view::npos : t.find(open);
    std::string_view text;
    if (at != std::string_view::npos) {
      const size_t from = at + open.size();
      const size_t to = t.find(close);
      if (to == std::string_view::npos || to <= from) continue;
      text = t.substr(from, to - from);
    } else {
      // An untagged value (as a stored template has) serves every language.
      if (IsTaggedValue(value)) continue;
      text = value;
    }
    names.Add(new zvar(prop));
    values.Add(new zvar(text));
  }
  SetObjTxtProps(component, names, values);

  for (int i = 0; i < component->ComponentCount(); ++i)
    LoadItemsValues(component->Components(i), lines, ownedStart, closeLine - 1);
  return closeLine;
}

// ---- writing blocks ----

bool vChanFilt::StoreItemsValues(TComponent* component, zvar& out, bool recurse) {
  if (!component) return false;
  if (IsA<TForm>(component) && !StoreIndent.IsEmpty()) return false;
  FOBJLIST<zvar> names, values;
  GetObjTxtProps(component, names, values);
  const AnsiString& name = component->Name();
  if (name.IsEmpty()) return false;

  const std::string indent(StoreIndent.View());
  zvar block(indent + "<" + name.str() + ">\n");
  bool wrote = false;
  for (int32_t k = 0; k < names.count && k < values.count; ++k) {
    const zvar* prop = names.GetItem(k);
    const zvar* value = values.GetItem(k);
    if (prop->View() == "Name" || value->Length() == 0) continue;
    block += zvar(indent + " " + std::string(prop->View()) + "=" + OneLine(value->View()) + "\n");
    wrote = true;
  }
  if (recurse) {
    for (int i = 0; i < component->ComponentCount(); ++i) {
      IndentScope nested(StoreIndent);
      if (StoreItemsValues(component->Components(i), block, recurse)) wrote = true;
    }
  }
  if (!wrote) return false;
  block += zvar(indent + "</" + name.str() + ">\n");
  out += block;
  return true;
}

void vChanFilt::StoreRender(TComponent* component, const AnsiString& name, bool append) {
  AnsiString path;
  if (!RendFilePath(name.view(), ".txt", path)) return;
  zvar text;
  if (append) {
    if (FileExists(path)) text = zvar(LoadStringFrom(path).view());
  } else {
    DeleteFile(path);
  }
  StoreIndent = "";
  StoreItemsValues(component, text, true);
  text += zvar("\n//" + std::string(42, '-') + "\n");
  DeleteFile(path);
  text.SaveToFile(path, 0, text.Length());
}
