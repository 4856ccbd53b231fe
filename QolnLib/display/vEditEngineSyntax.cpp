// Syntax colouring: each line is scanned once; at every position the rules
// are tried in priority order, the first match gives a font range, and the
// text inside a range is not examined again (so a keyword inside a comment or
// a string stays uncoloured).
#include "QolnLib/display/vEditEngine.h"

void vEditEngine::DoSyntaxHighLight(int32_t index) {
  vEditLine* line = Lines.GetItem(index);
  if (!line) return;
  line->packedAppear.SetSize(0);
  line->unpackedAppear.SetSize(0);
  const int32_t n = line->Length();
  if (n == 0) return;
  line->unpackedAppear.SetSize(n + 1);
  int32_t p = 0;
  while (p < n) {
    int32_t next = p + 1;
    for (int32_t i = 0; i < ColoringHolders.count; ++i) {
      int32_t start = p, end = p;
      if (!ColoringHolders.itemPtrs.data[i]->IsNeedHighLightAt(p, *line, start, end)) continue;
      line->MarkAppearDiap(start, end, vacFont, uint16_t(i + 1), false);
      if (end > next) next = end;
      break;
    }
    p = next;
  }
  line->PackAppear();
}

void vEditEngine::DoSyntaxHighLightAt(int32_t first, int32_t last) {
  if (last >= Lines.count) last = Lines.count - 1;
  for (int32_t i = first < 0 ? 0 : first; i <= last; ++i) DoSyntaxHighLight(i);
}
