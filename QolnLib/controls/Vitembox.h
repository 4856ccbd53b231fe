// TVItemBox: a list box whose items an item manager counts, refers to and
// draws; each item may have several fields (columns), one of them focused.
// The built-in manager vFileBox draws file entries in up to four columns:
// name, a second text, the size in kilobytes, the date and time.
#pragma once

#include <cstdint>
#include <memory>

#include "QolnLib/core/FOBJLIST.h"
#include "QolnLib/core/vObject.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/StdLists.h"

class TImage;
class TImageList;

// What a manager gives the box for each item: nonzero for an item that exists.
using vItemRef = intptr_t;

class vBoxItemManager : public FOBJECT {
public:
  TWinControl* listBox = nullptr;  // the box served, not owned

  ~vBoxItemManager() override = default;
  virtual void DoKeyDown(uint16_t& key, TShiftState shift, bool& handled);
  virtual void DoKeyUp(uint16_t& key, TShiftState shift, bool& handled);
  virtual int GetCountOfFields() { return 1; }
  virtual bool FocusField(int field);
  virtual int Count() { return 0; }
  virtual void DrawItem(TCanvas* canvas, int index, TRect& rect, vItemRef ref, TOwnerDrawState state);
  virtual vItemRef GetItemRef(int index);
};

class vFileBox : public vBoxItemManager {
public:
  static constexpr int kColumns = 4;

  class VONEFILE : public FOBJECT {
  public:
    AnsiString text;        // not drawn
    AnsiString secondText;  // column 1
    uint32_t size = 0;      // bytes
    TDateTime dateTime;
  };

  // Kept for boxes built on this one; nothing here reads them.
  AnsiString spareText1;
  AnsiString spareText2;
  FOBJLIST<FOBJECT> spareObjects;
  std::unique_ptr<TImageList> images;
  // The share of the item's width each column takes; 0 hides the column.
  float fractions[kColumns] = {0.5f, 0.0f, 0.2f, 0.3f};
  FOBJLIST<VONEFILE> files;
  uint8_t spare = 0;
  int focusedColumn = 0;

  vFileBox();
  ~vFileBox() override;

  // A new entry at the end; the owner then calls the box's ReloadItems.
  VONEFILE* AddFile(const AnsiString& name, const AnsiString& secondText, uint32_t size, TDateTime dateTime);
  // The text a column shows for an entry: the size as kilobytes with one decimal.
  static AnsiString ColumnText(const VONEFILE& file, int column);

  int GetCountOfFields() override;
  bool FocusField(int field) override;
  int Count() override { return files.count; }
  void DrawItem(TCanvas* canvas, int index, TRect& rect, vItemRef ref, TOwnerDrawState state) override;
  vItemRef GetItemRef(int index) override;
};

class TVItemBox : public TCustomListBox {
  VCL_DECLARE_CLASS(TVItemBox, TCustomListBox)

public:
  explicit TVItemBox(TComponent* owner);
  ~TVItemBox() override;

  TMouseMoveEvent OnMouseLeave;

  // Not used by the drawing; the box forgets it when it is freed.
  TImage* WallPaper() const { return wallPaper_; }
  void SetWallPaper(TImage* image);
  // Not owned; nullptr draws nothing. The built-in file box by default.
  vBoxItemManager* ItemManager() const { return manager_; }
  void SetItemManager(vBoxItemManager* manager) { manager_ = manager; }
  vFileBox* FileBox() { return fileBox_.get(); }
  int FieldInd() const { return fieldInd_; }
  void SetFieldInd(int field);

  // One item per managed element, the element's reference as its object.
  void ReloadItems();
  void hOnDraw(TWinControl* control, int index, TRect rect, TOwnerDrawState state);
  void hTimer(TObject* sender);

  // The screen position of the last press; X is -1 once the button is up.
  int32_t MouseDownScreenX() const { return downScreenX_; }
  int32_t MouseDownScreenY() const { return downScreenY_; }

  void Dispatch(TMessage& message) override;

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  TImage* wallPaper_ = nullptr;
  vBoxItemManager* manager_ = nullptr;
  int fieldInd_ = 0;
  int32_t downScreenX_ = -1;
  int32_t downScreenY_ = -1;
  std::unique_ptr<vFileBox> fileBox_;
  int32_t downY_ = 0;
  int32_t downX_ = 0;
};

namespace Vitembox {
// Puts TVItemBox on the palette page "Qoln".
void Register();
}  // namespace Vitembox
