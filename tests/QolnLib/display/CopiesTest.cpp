// Copies of the wrappers never share a GDI handle, and every handle goes
// away with its wrapper.
#include "QolnLib/core/vArray.h"
#include "QolnLib/display/vBrush.h"
#include "QolnLib/display/vFont.h"
#include "QolnLib/display/vPen.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Makes copies by constructor, by assignment and through a vector, then counts handles. W needs a
// default constructor and a handle field.
template <class W>
void ExpectDistinctHandlesAndNoLeak() {
  // Counts are taken relative to this start, since other GDI objects may already be live.
  const size_t live = GdiLiveObjectCount();
  {
    W original;
    W copied(original);
    W assigned;
    assigned = original;
    std::vector<W> many(5);
    many.push_back(original);
    std::set<HGDIOBJ> handles{original.handle, copied.handle, assigned.handle};
    for (const W& w : many) handles.insert(w.handle);
    // The set drops duplicates, so one shared handle would make it smaller than the 3 + 6
    // wrappers.
    EXPECT_EQ(handles.size(), 3u + many.size());
    EXPECT_EQ(handles.count(0u), 0u);
    // One live object per handle also shows that the assignment and the vector's growth left no
    // old handle behind.
    EXPECT_EQ(GdiLiveObjectCount(), live + handles.size());
  }
  EXPECT_EQ(GdiLiveObjectCount(), live);
}

}  // namespace

TEST(WrapperCopies, PensOwnDistinctHandles) { ExpectDistinctHandlesAndNoLeak<vPen>(); }
TEST(WrapperCopies, BrushesOwnDistinctHandles) { ExpectDistinctHandlesAndNoLeak<vBrush>(); }
TEST(WrapperCopies, FontsOwnDistinctHandles) { ExpectDistinctHandlesAndNoLeak<vFont>(); }

TEST(WrapperCopies, GrowingArraysOfFontsKeepOneHandleEach) {
  const size_t live = GdiLiveObjectCount();
  {
    vArray<vFont> fonts;
    vFont f;
    for (int size = 1; size <= 40; ++size) {
      f.size = size;
      // The array must store its own copy, since f changes size and is added again in the next
      // round.
      fonts.Add(f);
    }
    std::set<HGDIOBJ> handles;
    for (int i = 0; i < fonts.count; ++i) {
      handles.insert(fonts.data[i].handle);
      EXPECT_EQ(fonts.data[i].size, i + 1);
    }
    EXPECT_EQ(handles.size(), size_t(fonts.count));
    // Slots past the count are constructed fonts too; only the count matters here.
    EXPECT_GE(GdiLiveObjectCount(), live + 1 + size_t(fonts.count));
  }
  EXPECT_EQ(GdiLiveObjectCount(), live);
}
