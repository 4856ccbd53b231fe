// Fuzz entry over chart settings texts: any text applied to a chart either
// is refused with the read error, leaving the chart as it was, or applies,
// and then the chart's own settings text reads back to the same settings.
// Shared by the libFuzzer target and the replay test of the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "QolnLib/controls/VclutilChartCfg.h"
#include "QolnLib/services/SixBit.h"
#include "fuzz/FuzzCheck.h"
#include "platform/chart/Chart.h"
#include "platform/vcl/Streaming.h"

namespace fuzz_chartcfg {

// Mode bit 0: the rest is the decoded block (tag, lengths, data), encoded
// here, so the fuzzer reaches the unpacking and the component stream; without
// it the rest is the text itself.
inline int TestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput in(data, size);
  AnsiString text;
  if (in.Bit(0)) {
    TMemoryStream block;
    if (!in.text.empty()) block.Write(in.text.data(), int32_t(in.text.size()));
    block.SetPosition(0);
    EncodeMIME(&block, text, false);
  } else {
    text = AnsiString(std::string(in.text));
  }
  TChart chart(nullptr);
  const AnsiString before = GetChartCfg(&chart);
  try {
    SetChartCfg(&chart, text);
  } catch (const EReadError&) {
    FUZZ_CHECK(GetChartCfg(&chart) == before);
    return 0;
  }
  const AnsiString once = GetChartCfg(&chart);
  if (once.IsEmpty()) return 0;  // settings too long for the text
  TChart again(nullptr);
  SetChartCfg(&again, once);
  FUZZ_CHECK(GetChartCfg(&again) == once);
  return 0;
}

}  // namespace fuzz_chartcfg
