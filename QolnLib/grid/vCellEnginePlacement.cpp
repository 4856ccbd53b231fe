// Cell objects placed over ranges of the sheet: the one step that puts an
// object into the list, the numerators and the objects made by name, and
// the queries by cell, by rectangle, by overlap and by enclosure.
#include <algorithm>
#include <climits>
#include <memory>

#include "QolnLib/grid/vCellCrArrayObject.h"
#include "QolnLib/grid/vCellEngine.h"
#include "QolnLib/grid/vCellImgDrawerObject.h"
#include "QolnLib/grid/vCellNumeratorObject.h"
#include "QolnLib/services/StructTXTReader.h"
#include "QolnLib/services/Wildcard.h"

namespace {

constexpr const char* kLeftNumerator = "LeftNumerator";
constexpr const char* kTopNumerator = "TopNumerator";

int IndexOfName(vDualList<vCellObject>& list, const AnsiString& name) {
  for (int32_t i = 0; i < list.itemPtrs.count; ++i)
    if (list.itemPtrs.data[i] && list.itemPtrs.data[i]->name == name) return i;
  return -1;
}

// The list tells its before-remove notification, then deletes the object.
void RemoveByName(vDualList<vCellObject>& list, const AnsiString& name) {
  const int i = IndexOfName(list, name);
  if (i >= 0) list.DeleteRange(i, i);
}

bool Share(const vRect<int>& a, const vRect<int>& b) {
  return a.left <= a.right && a.top <= a.bottom && b.left <= b.right && b.top <= b.bottom &&
         std::max(a.left, b.left) <= std::min(a.right, b.right) && std::max(a.top, b.top) <= std::min(a.bottom, b.bottom);
}

}  // namespace

void vCellEngine::PlaceObject(vCellObject* object) {
  if (!object) return;
  // The replaced object's place is not kept: the new one always comes last.
  RemoveByName(Objects, object->name);
  Objects.Add(object);
}

void vCellEngine::SetLeftNumerate(bool on, int shift) {
  LeftNumerate = on;
  if (!on) {
    RemoveByName(Objects, kLeftNumerator);
    return;
  }
  auto numerator = std::make_unique<vCellNumeratorObject>();
  numerator->name = kLeftNumerator;
  numerator->Engine = this;
  numerator->numberShift = shift;
  // The range ends at the last row: one beyond would make the range
  // queries see a row that does not exist.
  numerator->rect = vRect<int>(0, FixedRows, 0, RowCount - 1);
  PlaceObject(numerator.release());
}

void vCellEngine::SetTopNumerate(bool on, int shift) {
  TopNumerate = on;
  if (!on) {
    RemoveByName(Objects, kTopNumerator);
    return;
  }
  auto numerator = std::make_unique<vCellNumeratorObject>();
  numerator->name = kTopNumerator;
  numerator->Engine = this;
  numerator->isVertical = false;
  numerator->numberShift = shift;
  numerator->rect = vRect<int>(FixedCols, 0, ColCount - 1, 0);
  PlaceObject(numerator.release());
}

void vCellEngine::CreateCrArrayObject(const zvar& name, const zvar& description, TColor color, const zvar& path,
                                      vRect<int>* range) {
  auto array = std::make_unique<vCellCrArrayObject>();
  array->name = name.AsAnsiString();
  array->Engine = this;
  // The description is a bare statement list; what it leaves out stays
  // empty or 0, not at the new object's values.
  array->ReadDescription(description.AsAnsiString());
  array->color = color;
  array->path = path;
  if (range)
    array->rect = *range;
  else if (Selections.count > 0)
    array->rect = Selections.data[0];
  PlaceObject(array.release());
}

void vCellEngine::CreateExtDrawRange(vRect<int>& range, const zvar& name) {
  auto drawer = std::make_unique<vCellImgDrawerObject>();
  drawer->name = name.AsAnsiString();
  drawer->Engine = this;
  drawer->rect = range;
  PlaceObject(drawer.release());
}

void vCellEngine::CreateExtDrawCell(int col, int row, const zvar& name, const zvar& text) {
  vRect<int> cell(col, row, col, row);
  CreateExtDrawRange(cell, name);
  if (!text.IsEmpty() && col >= 0 && col < ColCount && row >= 0 && row < RowCount) SetCellText(col, row, text);
}

bool vCellEngine::IsObjectsIntersect(const zvar& typeMask, FOBJLIST<zvar>* pairs) {
  bool found = false;
  const int32_t n = Objects.itemPtrs.count;
  for (int32_t i = 0; i < n; ++i) {
    const vCellObject* a = Objects.itemPtrs.data[i];
    for (int32_t j = 0; j < n && a; ++j) {
      const vCellObject* b = Objects.itemPtrs.data[j];
      if (j == i || !b) continue;
      const bool typeMatches =
          typeMask.IsEmpty() ? b->TypeName.IsEmpty() : MatchWildcard(typeMask.View(), b->TypeName.View());
      if (!typeMatches || !Share(a->rect, b->rect)) continue;
      if (!pairs) return true;
      found = true;
      pairs->AddCopy(zvar(a->name + "," + b->name));
    }
  }
  return found;
}

void vCellEngine::TuneParents() {
  const int32_t n = Objects.itemPtrs.count;
  vCellObject* const* objects = Objects.itemPtrs.data;
  for (int32_t i = 0; i < n; ++i) {
    objects[i]->ParentIndex = -1;
    objects[i]->Engine = this;
  }
  for (int32_t j = 0; j < n; ++j) {
    for (int32_t k = 0; k < n; ++k) {
      vCellObject& child = *objects[k];
      if (k == j || !objects[j]->Encloses(child.rect)) continue;
      // Of two objects over the same range the earlier one is the parent, so
      // no two objects become each other's parents.
      if (objects[j]->rect == child.rect && j > k) continue;
      if (child.ParentIndex < 0 || !objects[j]->Encloses(objects[child.ParentIndex]->rect)) {
        child.ParentIndex = j;
      }
    }
  }
}

void vCellEngine::MoveObjects(vPoint<int> from, vPoint<int> to, vArray<int>& indexes) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  for (int32_t i = 0; i < indexes.count; ++i) {
    vCellObject* o = ObjectAt(indexes.data[i]);
    if (!o) continue;  // an index outside the list names nothing to move
    o->rect.left += dx;
    o->rect.right += dx;
    o->rect.top += dy;
    o->rect.bottom += dy;
  }
  TuneParents();
}

void vCellEngine::SelectObjects(const vRect<int>& area, vArray<int>& found) {
  vCellObject holder;
  holder.rect = area;
  for (int32_t i = 0; i < Objects.itemPtrs.count; ++i)
    if (const vCellObject* o = Objects.itemPtrs.data[i]; o && holder.Encloses(o->rect)) found.Add(i);
}

void vCellEngine::GetMinMaxObjYPos(int& least, int& greatest) {
  least = INT_MAX;
  greatest = -INT_MAX;
  for (int32_t i = 0; i < Objects.itemPtrs.count; ++i) {
    least = std::min(least, Objects.itemPtrs.data[i]->rect.top);
    greatest = std::max(greatest, Objects.itemPtrs.data[i]->rect.bottom);
  }
}

void vCellEngine::GetMinMaxObjXPos(int& least, int& greatest) {
  least = INT_MAX;
  greatest = -INT_MAX;
  for (int32_t i = 0; i < Objects.itemPtrs.count; ++i) {
    least = std::min(least, Objects.itemPtrs.data[i]->rect.left);
    greatest = std::max(greatest, Objects.itemPtrs.data[i]->rect.right);
  }
}
