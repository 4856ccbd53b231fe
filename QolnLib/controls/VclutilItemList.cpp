/*
 * Keeps named items whose cells are drawn as one list-box line under the sections of a header
 * control. Texts are split at separators into string lists; the item list owns these, while each
 * list-box line holds a bare pointer to its item, which drawing casts back. Adding or refreshing
 * an item updates the list and the line together, and a section resize repaints the whole box
 * because cell positions are read from the header at drawing time. Image cells get their pictures
 * from the image source, which looks among a control's children, then its kept images, then on
 * disk.
 */
#include "QolnLib/controls/VclutilItemList.h"

#include <algorithm>
#include <string>

#include "QolnLib/controls/VclutilMenus.h"
#include "QolnLib/services/VariableDef.h"
#include "QolnLib/services/Vformat.h"
#include "platform/rtl/Utf8.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/Paint.h"

namespace {

// Applies a cell's colour definition to the canvas font and returns the text without it.
AnsiString TakeCellColour(TCanvas* canvas, const AnsiString& text) {
  // The text "_NotFound" stands for no colour definition; the font is then left alone, so an
  // earlier cell's colour carries on.
  const AnsiString colour = GetVariableDefValue(text, "Color", "#");
  if (colour == "_NotFound") return text;
  canvas->Font()->SetColor(GetNamedColor(colour));
  return RemoveVariableDef(text, "Color", "#");
}

// The pieces of text at separator, quotes dropped, empty pieces skipped, in
// a list just large enough for them.
std::unique_ptr<SStrings> SplitAll(const AnsiString& text, char separator) {
  // Both calls must get the same separator and flags, or the capacity counted here would not fit
  // the pieces stored next.
  auto parts = std::make_unique<SStrings>(CountBreakPieces(text, separator, false, true));
  BreakList(text, parts.get(), separator, false, true);
  return parts;
}

}  // namespace

// ---- TNamedImageSource ----

TNamedImageSource::DIMAGE::~DIMAGE() = default;

TImage* TNamedImageSource::GetImage(const AnsiString& name) {
  // FindImageByHint accepts only the exact class TImage, which is what makes this static_cast
  // valid.
  if (control)
    if (TControl* child = FindImageByHint(control, name)) return static_cast<TImage*>(child);
  if (keepLoaded)
    if (DIMAGE* kept = images.FindByName(name)) return kept->image.get();
  auto entry = std::make_unique<DIMAGE>();
  entry->image = std::make_unique<TImage>(nullptr);
  try {
    entry->image->Picture()->LoadFromFile(name);
  } catch (...) {
    // The unfinished entry frees itself, and images is still untouched, so a failed load does not
    // cost the image kept before.
    return nullptr;
  }
  // A new image's control is not yet the picture's size; the text beside it starts where the picture ends.
  entry->image->SetAutoSize(true);
  entry->name = name;
  entry->image->SetHint(name);
  // Clearing waits until the new picture has loaded. With keepLoaded clear the list is not
  // searched either, so the same name is read from disk again.
  if (!keepLoaded) images.DeleteAll();
  TImage* image = entry->image.get();
  images.Add(entry.release());
  return image;
}

// ---- TItemList ----

void TItemList::JoinVisualizators(TListBox* list, THeaderControl* header) {
  // The handlers capture this object, so it must outlive their use by the controls. Joining null
  // clears only the pointer: an earlier list box keeps its handler, and DrawItem then returns at
  // once.
  listBox = list;
  headerControl = header;
  if (list)
    list->OnDrawItem = [this](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
      DrawItem(control, index, rect, state);
    };
  if (header)
    header->OnSectionResize = [this](TCustomHeaderControl* h, THeaderSection* section) { SectionResize(h, section); };
}

void TItemList::SectionResize(TCustomHeaderControl*, THeaderSection*) {
  if (listBox) listBox->Invalidate();
}

void TItemList::SetColumns(const AnsiString& spec, bool clear) {
  if (!headerControl) return;
  THeaderSections* sections = headerControl->Sections();
  if (clear) sections->Clear();
  const std::unique_ptr<SStrings> columns = SplitAll(spec, '|');
  for (int c = 0; c < columns->count; ++c) {
    const std::unique_ptr<SStrings> fields = SplitAll((*columns)[c], ';');
    // Empty pieces are skipped by the split, so "Name;;200" has two fields and is dropped; an
    // unset limit must be written as 0.
    if (fields->count != 3) continue;
    const AnsiString& caption = (*fields)[0];
    // Characters are counted, not bytes. "Name;0;200" at font size 8 gives 4 * 8 + 6 = 38, which
    // also becomes the smallest width, while the largest is 200.
    const int width = int(Utf8Length(caption.view())) * headerControl->Font()->Size() + 6;
    const int smallest = int(atoI((*fields)[1]));
    const int largest = int(atoI((*fields)[2]));
    THeaderSection* section = sections->Add();
    section->SetText(caption);
    section->SetWidth(width);
    section->SetMinWidth(smallest ? smallest : width);
    section->SetMaxWidth(largest ? largest : width);
  }
}

std::unique_ptr<SStrings> TItemList::SplitCells(const AnsiString& cells) {
  auto item = std::make_unique<SStrings>(kMaxCells);
  BreakList(cells, item.get(), ';', false, true);
  return item;
}

void TItemList::AddItem(const AnsiString& name, const AnsiString& cells) {
  // Splitting comes first because it may throw, and nothing has been changed yet.
  std::unique_ptr<SStrings> item = SplitCells(cells);
  item->name = name;
  if (listBox) {
    TStrings* lines = listBox->Items();
    int line = FindInStrings(name, lines);
    if (line < 0) line = lines->Add(name);
    // RefreshItem finds the rectangle to repaint by this number, so it holds only while the lines
    // keep their places.
    item->number = line;
    // The line holds the item as its object, as the list box's lines always did.
    lines->PutObject(line, reinterpret_cast<TObject*>(item.get()));
  }
  // The old item goes only after its line points to the new one, so the line is not left with a
  // pointer to a deleted item.
  for (int i = 0; i < items.count; ++i)
    if (items.GetItem(i)->name == name) {
      items.Delete(i);
      break;
    }
  items.Add(item.release());
}

void TItemList::RefreshItem(const AnsiString& name, const AnsiString& cells) {
  SStrings* item = items.FindByName(name);
  if (!item) return;
  const std::unique_ptr<SStrings> fresh = SplitCells(cells);
  if (fresh->IsEqualTo(*item)) return;
  // The cells are changed inside the existing object, because the list-box line holds its address.
  item->Assign(*fresh);
  // Without a window there is nothing to repaint. The background need not be erased, as DrawItem
  // fills the line itself.
  if (listBox && listBox->HandleAllocated()) {
    const TRect r = listBox->ItemRect(item->number);
    const RECT line{r.Left, r.Top, r.Right, r.Bottom};
    InvalidateRect(listBox->Handle(), &line, FALSE);
  }
}

void TItemList::DrawItem(TWinControl*, int index, TRect rect, TOwnerDrawState) {
  if (!listBox) return;
  TCanvas* canvas = listBox->Canvas();
  canvas->FillRect(rect);
  auto* item = index >= 0 && index < listBox->Items()->Count()
                   ? reinterpret_cast<SStrings*>(listBox->Items()->Objects(index))
                   : nullptr;
  if (item) {
    const int sectionCount = headerControl ? headerControl->Sections()->Count() : 0;
    // A cell without a section of its own has nowhere to go.
    const int drawn = std::min(item->count, sectionCount);
    canvas->Pen()->SetColor(clSilver);
    for (int d = 0; d < drawn; ++d) {
      const THeaderSection* section = headerControl->Sections()->Items(d);
      const int left = section->Left() + rect.Left, right = section->Right() + rect.Left;
      const int top = rect.Top + 1, bottom = rect.Bottom;
      const AnsiString& cell = (*item)[d];
      // AnsiString counts from 1, so this is the first character. Without an image source the cell
      // is drawn as plain text, braces included.
      if (imageSource && !cell.IsEmpty() && cell[1] == '{') {
        std::string bare(cell.view());
        std::erase_if(bare, [](char c) { return c == '{' || c == '}'; });
        // "{a.bmp|Ready}" becomes "a.bmp|Ready": the first piece names the image and the second is
        // drawn to its right. If the image cannot be had, neither is drawn.
        const std::unique_ptr<SStrings> parts = SplitAll(AnsiString(bare), '|');
        TImage* image = parts->count > 0 ? imageSource->GetImage((*parts)[0]) : nullptr;
        if (image) {
          if (TGraphic* graphic = image->Picture()->Graphic()) canvas->Draw(left, rect.Top, graphic);
          if (parts->count > 1) {
            const AnsiString text = TakeCellColour(canvas, (*parts)[1]);
            const int x = left + image->Width();
            canvas->TextRect(TRect(x, top, right - 4, bottom), x, top, text);
          }
        }
      } else {
        const AnsiString text = TakeCellColour(canvas, cell);
        canvas->TextRect(TRect(left, top, right - 4, bottom), left, top, text);
      }
      canvas->Pen()->SetColor(clSilver);
      canvas->MoveTo(right - 3, rect.Top);
      canvas->LineTo(right - 3, rect.Bottom);
    }
    // Sections beyond the item's last cell still get their separator, so the column lines run
    // unbroken down the box.
    for (int s = item->count; s < sectionCount; ++s) {
      const int x = headerControl->Sections()->Items(s)->Right() + rect.Left - 3;
      canvas->MoveTo(x, rect.Top);
      canvas->LineTo(x, rect.Bottom);
    }
  }
  canvas->Pen()->SetColor(clSilver);
  canvas->MoveTo(rect.Left, rect.Bottom - 1);
  canvas->LineTo(rect.Right, rect.Bottom - 1);
}
