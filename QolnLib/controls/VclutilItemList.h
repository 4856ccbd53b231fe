// TItemList: a list box and a header control made into a list of named items
// with cells in the header's columns; and TNamedImageSource, the small image
// cache its image cells draw from.
//
// A cell may carry a colour as "[Color#<colour name>]"; the colour stays for
// the cells after it on the same line. A cell that starts with "{" is an
// image cell: braces dropped, then "<image file>|<text>".
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/services/SStrings.h"
#include "platform/rtl/AnsiString.h"
#include "platform/vcl/StdLists.h"

class TImage;
class TWinControl;
class TCustomHeaderControl;
class THeaderControl;
class THeaderSection;

class TNamedImageSource {
public:
  // A picture loaded from a file, named by the file name.
  class DIMAGE : public FOBJECT {
  public:
    std::unique_ptr<TImage> image;
    ~DIMAGE() override;
  };

  // Its direct TImage children are found by their Hint before any file is read.
  TWinControl* control = nullptr;
  // Set: every loaded image stays and is found again by name. Clear: only
  // the latest one is kept.
  uint8_t keepLoaded = 0;
  FOBJLIST<DIMAGE> images;

  // The image of that name: a child of the control, else a kept image, else
  // one loaded now (sized to its picture); nullptr when the file cannot be read.
  // With keepLoaded clear, an image this call loads frees the one loaded
  // before, so a returned image may be used only until the next GetImage.
  TImage* GetImage(const AnsiString& name);
};

class TItemList {
public:
  static constexpr int kMaxCells = 512;

  int32_t reserved = 0;
  TListBox* listBox = nullptr;                 // not owned
  TNamedImageSource* imageSource = nullptr;    // not owned; may be absent
  THeaderControl* headerControl = nullptr;     // not owned
  // Each item: its name, the list-box line it shows on (number) and its cells.
  FOBJLIST<SStrings> items;

  // Draws the list box through DrawItem and repaints it when a column is
  // resized. The list box must be owner-drawn for the drawing to show.
  void JoinVisualizators(TListBox* list, THeaderControl* header);
  void SectionResize(TCustomHeaderControl* header, THeaderSection* section);
  // "caption;smallest;largest|..."; a column without exactly three fields is
  // skipped. A section is as wide as its caption's characters times the
  // header's font size, plus 6; a limit of 0 becomes that width.
  void SetColumns(const AnsiString& spec, bool clear);
  // Cells are separated by ";". An item of the same name is replaced on its
  // line; throws "SStrings capacity error" past 512 cells, changing nothing.
  void AddItem(const AnsiString& name, const AnsiString& cells);
  // Redraws the item's line only when its cells changed.
  void RefreshItem(const AnsiString& name, const AnsiString& cells);
  // The list box's OnDrawItem.
  void DrawItem(TWinControl* control, int index, TRect rect, TOwnerDrawState state);

private:
  // The cells of a text; throws past kMaxCells.
  static std::unique_ptr<SStrings> SplitCells(const AnsiString& cells);
};
