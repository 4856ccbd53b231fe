/*
 * Saves a chart as text, applies such text to a chart, and opens the chart kit's editor with one
 * page left. Saving streams the chart, puts a tag and 16-bit lengths before the packed or plain
 * bytes, and encodes the block; loading undoes this into a temporary chart and copies selected
 * parts from it. The edit functions share one path: they store a page name in keptPage and install
 * hOnShowEditor, which trims the form it is given. The hook receives nothing but that form, so
 * keptPage and oldHShow must be set before the editor opens.
 */
#include "QolnLib/controls/VclutilChartCfg.h"

#include <cstring>
#include <memory>
#include <vector>

#include "QolnLib/data/Packer.h"
#include "QolnLib/services/SixBit.h"
#include "platform/chart/Chart.h"
#include "platform/rtl/MemoryStream.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Streaming.h"

TTeeEditorShowHook oldHShow = nullptr;

namespace {

// The first byte of a block fixes what follows: after kTagPacked the packed length, the plain
// length and the packed bytes; after kTagRaw the plain length and the plain bytes. Saved texts
// carry these values, so they must not change.
constexpr uint8_t kTagPacked = 1;
constexpr uint8_t kTagRaw = 2;
constexpr const char* kPacker = "zlib_best";

// The page the editor keeps while it is cut down.
AnsiString keptPage;

// Low byte first, as GetU16 reads it: 300 is 0x012C and goes out as 0x2C, 0x01. Higher bits are
// lost, so v must not exceed 65535.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t(v >> 8));
}

uint32_t GetU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

[[noreturn]] void Damaged() { throw EReadError("Stream read error"); }

// The component stream held by a decoded block; throws for a damaged block.
std::vector<uint8_t> Unblock(const uint8_t* block, size_t size) {
  if (size == 0) Damaged();
  if (block[0] == kTagPacked) {
    if (size < 5) Damaged();
    const uint32_t p = GetU16(block + 1), n = GetU16(block + 3);
    // Spare bytes after the packed data are tolerated, missing ones are not: with a 5-byte header,
    // a block of 105 bytes allows p up to 100.
    if (5 + size_t(p) > size || n == 0) Damaged();
    std::vector<uint8_t> out(n);
    TCompressor packer;
    // Goes in as the room in out and is read back as the length produced, which must match the
    // stored one exactly.
    int32_t written = int32_t(n);
    if (!packer.Process(false, block + 5, kPacker, &written, int32_t(p), out.data()) || written != int32_t(n))
      Damaged();
    return out;
  }
  if (block[0] == kTagRaw) {
    if (size < 3) Damaged();
    const uint32_t n = GetU16(block + 1);
    if (3 + size_t(n) > size || n == 0) Damaged();
    return std::vector<uint8_t>(block + 3, block + 3 + n);
  }
  Damaged();  // tag 0 and unknown tags hold no stream
}

}  // namespace

AnsiString GetChartCfg(TChart* chart) {
  if (!chart) return AnsiString();
  TMemoryStream stream;
  WriteComponent(stream, chart);
  const int32_t n = int32_t(stream.Size());
  // A longer stream would wrap its 16-bit length and be read back damaged.
  if (n > kMaxChartCfgStream) return AnsiString();
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  std::vector<uint8_t> work(size_t(TPacker::WorkSize(n)));
  int32_t p = int32_t(work.size());
  TCompressor packer;
  const bool packed = packer.Process(true, bytes, kPacker, &p, n, work.data());
  std::vector<uint8_t> block;
  // Packing must gain something, otherwise the plain bytes are stored: 1000 bytes packed to 400
  // take this branch, packed to 1000 the other. As p is below n, both lengths fit in 16 bits.
  if (packed && p + 4 < n + 4 && p < n) {
    block.push_back(kTagPacked);
    PutU16(block, uint32_t(p));
    PutU16(block, uint32_t(n));
    block.insert(block.end(), work.begin(), work.begin() + p);
  } else {
    block.push_back(kTagRaw);
    PutU16(block, uint32_t(n));
    block.insert(block.end(), bytes, bytes + n);
  }
  TMemoryStream out;
  out.Write(block.data(), int32_t(block.size()));
  out.SetPosition(0);
  AnsiString text;
  EncodeMIME(&out, text, false);
  return text;
}

void SetChartCfg(TChart* chart, const AnsiString& text) {
  if (!chart || text.IsEmpty()) return;
  TMemoryStream decoded;
  if (!DecodeMIME(text, &decoded)) Damaged();
  const std::vector<uint8_t> body =
      Unblock(static_cast<const uint8_t*>(decoded.Memory()), size_t(decoded.Size()));
  TMemoryStream stream;
  stream.Write(body.data(), int32_t(body.size()));
  stream.SetPosition(0);
  // A throwaway chart takes the stream first, so an error half way through reading does not touch
  // the caller's chart.
  auto source = std::make_unique<TChart>(nullptr);
  try {
    ReadComponent(stream, source.get());
  } catch (const EReadError&) {
    // Passed on unchanged; EReadError descends from Exception, so the next handler would otherwise
    // wrap it again.
    throw;
  } catch (const Exception& e) {
    throw EReadError(e.Message);
  }
  chart->Title().Assign(&source->Title());
  chart->SubTitle().Assign(&source->SubTitle());
  chart->Foot().Assign(&source->Foot());
  chart->SubFoot().Assign(&source->SubFoot());
  chart->Frame().Assign(&source->Frame());
  chart->Gradient().Assign(&source->Gradient());
  chart->Legend().Assign(&source->Legend());
  chart->Zoom().Assign(&source->Zoom());
  chart->BottomAxis().Title().Assign(source->BottomAxis().Title());
  chart->TopAxis().Title().Assign(source->TopAxis().Title());
  chart->LeftAxis().Title().Assign(source->LeftAxis().Title());
  chart->RightAxis().Title().Assign(source->RightAxis().Title());
  chart->Invalidate();
}

namespace {

template <class Open>
void EditOnePage(const char* page, Open open) {
  // Both globals are set before open(), because the hook reads them while the editor is being
  // shown.
  keptPage = page;
  oldHShow = TeeOnShowEditor;
  TeeOnShowEditor = hOnShowEditor;
  try {
    open();
  } catch (...) {
    // the editor's failures end the edit, nothing more
  }
  // Reached after a failure too, since the handler above swallows it.
  TeeOnShowEditor = oldHShow;
}

}  // namespace

void EditTitles(TChart* chart) {
  if (!chart) return;
  EditOnePage("TabTitle", [chart] { EditChartTitle(nullptr, &chart->Title()); });
}

void EditLegend(TChart* chart) {
  if (!chart) return;
  EditOnePage("TabLegend", [chart] { EditChartLegend(nullptr, chart); });
}

void EditAxis(TChart* chart) {
  if (!chart) return;
  EditOnePage("TabAxis", [chart] { EditChartAxis(nullptr, &chart->LeftAxis()); });
}

void hOnShowEditor(TForm* form) {
  if (!form) return;
  UpdateVisibility(form);
  ResmallFonts(form);
  DisableElements(form, "BAdd", "BDelete");
  form->Refresh();
  // Never itself: an editor opened from inside a hook would call round forever.
  if (oldHShow && oldHShow != hOnShowEditor) oldHShow(form);
}

// Walks the parent-child tree depth first. The kept page is not entered, so its own controls stay
// visible, and the loop runs on after finding it so that later siblings are hidden too. If no
// control bears the name, all windowed children end up hidden and the result is false.
bool UpdateVisibility(TWinControl* control) {
  if (!control) return false;
  bool found = false;
  for (int i = 0; i < control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(control->Controls(i));
    if (!child) continue;
    if (child->Name() == keptPage) {
      found = true;
    } else if (!UpdateVisibility(child)) {
      child->SetVisible(false);
      if (auto* sheet = dynamic_cast<TTabSheet*>(child)) sheet->SetTabVisible(false);
    } else {
      found = true;
    }
  }
  return found;
}

namespace {

// Follows ownership, not parenthood as UpdateVisibility does. The starting component itself is not
// visited, and an owner is visited before what it owns. The depth limit bounds the recursion.
template <class Visit>
void ForOwned(TComponent* component, const Visit& visit, int depth = 0) {
  if (!component || depth > 64) return;
  for (int i = 0; i < component->ComponentCount(); ++i) {
    TComponent* c = component->Components(i);
    visit(c);
    ForOwned(c, visit, depth + 1);
  }
}

}  // namespace

bool ResmallFonts(TComponent* component) {
  ForOwned(component, [](TComponent* c) {
    if (!IsA<TLabel>(c) && !IsA<TRadioGroup>(c) && !IsA<TCheckBox>(c) && !IsA<TGroupBox>(c) && !IsA<TTabSheet>(c) &&
        !IsA<TPanel>(c))
      return;
    // The cast relies on the test above, which lets through nothing but control classes.
    auto* control = static_cast<TControl*>(c);
    control->SetParentFont(false);
    control->Font()->SetName("Small Fonts");
    control->Font()->SetSize(6);
    control->Font()->SetCharset(204);
  });
  return true;
}

// The result is true even when no button matched, so it does not tell whether anything was hidden.
bool DisableElements(TComponent* component, const AnsiString& name1, const AnsiString& name2) {
  ForOwned(component, [&](TComponent* c) {
    if (IsA<TSpeedButton>(c) && (c->Name() == name1 || c->Name() == name2)) static_cast<TControl*>(c)->SetVisible(false);
  });
  return true;
}
