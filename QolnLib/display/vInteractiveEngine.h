// vInteractiveEngine: the base of the two interactive engines, the text edit
// engine and the grid's sheet. An engine owns no window: its host tells it
// its size and place in the host window, forwards keys and the mouse to it,
// and gives it a display driver to draw through. The base fixes the table of
// operations hosts call, the view geometry, the shift-state bookkeeping and
// the colours, which live in the driver's presets so that every engine on one
// driver shares them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "QolnLib/core/ObjArray.h"
#include "QolnLib/core/vObject.h"
#include "QolnLib/core/vPoint.h"
#include "QolnLib/core/vRect.h"
#include "QolnLib/core/vSet.h"
#include "QolnLib/core/zvar.h"
#include "QolnLib/display/vBrush.h"
#include "QolnLib/display/vDisplayDriver.h"
#include "QolnLib/display/vFont.h"
#include "platform/rtl/AnsiString.h"

class vVariableValueSourcer;

// Members of the shift state: the modifier keys and mouse buttons that are down.
enum V_Classes__1 : uint8_t {
  vssShift = 0,
  vssAlt = 1,
  vssCtrl = 2,
  vssLeftShift = 3,
  vssLeftCtrl = 4,
  vssRightShift = 5,
  vssRightCtrl = 6,
  vssLeftButton = 7,
  vssRightButton = 9,
  vssMiddleButton = 10,
};

// Members of the direction set: the moves a key stands for, or the side a
// cursor enters from. The grid reads 5 to 8 as diagonal directions and the
// edit engine as line ends, words and pages; both names are given.
enum vBorderSet : uint8_t {
  vbHere = 0,  // re-check the cursor in place
  vbUp = 1,
  vbLeft = 2,   // as an entry side: enter at the end of the line
  vbRight = 3,  // as an entry side: enter at the start of the line
  vbDown = 4,
  vbUpLeft = 5,
  vbUpRight = 6,
  vbDownLeft = 7,
  vbDownRight = 8,
  vbPoint = 11,
  vbLineStart = 5,
  vbLineEnd = 6,
  vbWordLeft = 7,
  vbWordRight = 8,
  vbPageUp = 9,
  vbPageDown = 10,
};

using vShiftState = vSet<V_Classes__1, 0, 11>;
using vDirectionSet = vSet<vBorderSet, 0, 11>;

// A shift state holding the given members (the set's braces take bytes, not members).
inline vShiftState ShiftStateOf(std::initializer_list<V_Classes__1> members) {
  vShiftState state;
  for (V_Classes__1 m : members) state.Include(m);
  return state;
}

// The state a host hands over with a key message: the modifier keys down now.
vShiftState KeyboardShiftState();
// The state a host hands over with a mouse message: its MK_ key flags.
vShiftState MouseKeysShiftState(uint32_t keys);

// Every driver the engines draw with is one of these.
using vEngineDisplayDriver = vDisplayDriver<TCanvas>;

// Virtual keys the base keeps track of.
constexpr uint16_t kVkShift = 16;
constexpr uint16_t kVkControl = 17;

class vInteractiveEngine : public vObject {
public:
  AnsiString Name;  // the book keeps the sheet name here
  bool Focused = false;
  bool SelectionHidden = false;      // the selection stays stored but is neither shown nor acted on
  bool AlwaysShowSelection = false;  // painting marks the selection without checking it
  bool CaretSuppressed = false;      // the engine never touches the window's caret
  bool DrawingSuspended = false;     // the engine's own partial redraws draw nothing
  bool InvalidateAll = false;        // the grid's flag: the whole area is to be repainted
  vRect<int> WorkRect;               // scratch: clipping, the gutter frame
  vRect<int> CaretRect;              // where painting last placed the caret, view coordinates, right and bottom outside
  vVariableValueSourcer* InformedObject = nullptr;  // the host's event sink; not owned
  int32_t CharsToDiscard = 0;        // character inputs the edit engine swallows
  uint8_t CursorType = 0;            // the grid's mouse-cursor kind (0 to 4)
  int32_t PressX = 0;                // the last mouse-down point, view coordinates
  int32_t PressY = 0;
  vPoint<int> SecondPoint;           // working point of the grid
  vShiftState ShiftState;            // as the last key or mouse event handed it over
  bool CommandPrefixPending = false;  // Ctrl+K seen, the command letter awaited
  vEngineDisplayDriver* DisplayDriver = nullptr;
  bool OwnsDisplayDriver = false;     // DeleteCanvas deletes the driver
  vFont Font;                        // the text font; its paper is the background of the text area
  vBrush Brush;
  bool MouseButtonDown = false;
  bool ClipboardKeys = true;         // the grid's clipboard keys act only while set
  bool PassUnmovedKeys = false;      // a navigation key that moves nothing raises PassKeyToHost
  bool KeepHorizontalKeys = false;   // an extending Left or Right move leaves PassKeyToHost as it is
  bool KeepVerticalKeys = false;     // the same for Up and Down
  bool PassKeyToHost = false;        // the key just handled should act on the host as well
  int32_t VisualWidth = 0;
  int32_t VisualHeight = 0;
  int32_t XOffset = 0;               // the view's place in the host window's client area
  int32_t YOffset = 0;
  int32_t RememberedXPos = 0;        // the cursor before the current key or mouse action; -1: none
  int32_t RememberedYPos = 0;
  vPoint<int> PendingShift;          // columns and lines DoCursorXYShifting applies
  int32_t XPos = 0;                  // the cursor: column (the grid: cell column)
  int32_t YPos = 0;                  // line (the grid: cell row)
  int32_t CellNumber = -1;           // working value of the grid
  vShiftState HeldKeys;              // vssShift while Shift is held, vssCtrl while Ctrl is

  vInteractiveEngine() = default;
  vInteractiveEngine(const vInteractiveEngine&) = delete;
  vInteractiveEngine& operator=(const vInteractiveEngine&) = delete;

  // The operations hosts call, in their table order. Coordinates are in the
  // host window's client area unless said otherwise.
  ~vInteractiveEngine() override;
  virtual bool IsInvalidRegions();
  virtual void SetInformedObject(vVariableValueSourcer* object);
  virtual vVariableValueSourcer* GetInformedObject();
  virtual bool ProcessCommandKey(uint16_t key) = 0;
  virtual void GetCursorPosInPixels(int32_t& x, int32_t& y);
  // x, y in view coordinates.
  virtual void MoveCursorToPixPoint(int32_t x, int32_t y, vDirectionSet* directions);
  virtual void MoveCursorTo(int32_t column, int32_t line, vDirectionSet* directions, bool repaint, bool collapse);
  virtual void SetFocus(bool focused);
  // Also moves the driver's origin there.
  virtual void SetXYOffset(int32_t x, int32_t y);
  // Inside the view, its border lines included.
  virtual bool IsInPixRect(int32_t x, int32_t y);
  // Deletes the driver when the engine owns it; the engine owns none afterwards.
  virtual void DeleteCanvas();
  // Stores the size only: nothing is recomputed or repainted.
  virtual void SetVisualSize(int32_t width, int32_t height);
  virtual void Refresh();
  // Adds (0, 0, visual width, visual height) of the driver's window to its
  // update region, without erasing; the offset is not added.
  virtual void Invalidate();
  // The colours of the driver's presets (brush 14, pen 8, pen 7, brush 11,
  // 12, 13 and 9). A getter gives 1 without a driver; a setter stores the
  // colour's RGB value (a system colour as it is now) and repaints nothing.
  virtual TColor GetColorOfSelection();
  virtual void SetColorOfSelection(TColor colour);
  virtual TColor GetColorOfHGrid();
  virtual void SetColorOfHGrid(TColor colour);
  virtual TColor GetColorOfVGrid();
  virtual void SetColorOfVGrid(TColor colour);
  virtual TColor GetColorOfFocus();
  virtual void SetColorOfFocus(TColor colour);
  virtual TColor GetColorOfMarkedLine();
  virtual void SetColorOfMarkedLine(TColor colour);
  virtual TColor GetColorOfOutBk();
  virtual void SetColorOfOutBk(TColor colour);
  virtual TColor GetColorOfBk();
  virtual void SetColorOfBk(TColor colour);
  // The font and brush of the driver's device context become the default ones.
  virtual void LoadDefaultsFromCanvas();
  virtual bool IsDisplayDriverAssigned();
  // The first rectangle of the list (normalised, every edge inside) holding
  // the point: a pointer into the list; null when none does.
  virtual vRect<int>* IsInRects(int32_t x, int32_t y, ObjArray<vRect<int>>& rects);
  virtual void DoPaint();
  // The base keeps the shift state and the held Shift and Ctrl keys.
  virtual void KeyDown(uint16_t& key, vShiftState& shift, vDirectionSet* directions);
  virtual void KeyUp(uint16_t& key, vShiftState& shift, vDirectionSet* directions);
  virtual void MouseDown(int32_t x, int32_t y, vShiftState& shift);
  virtual void MouseUp(int32_t x, int32_t y, vShiftState& shift);
  virtual void MouseDblClick(int32_t x, int32_t y, vShiftState& shift);
  virtual void MouseMove(int32_t x, int32_t y, vShiftState& shift);
  virtual bool MouseLeave(int32_t x, int32_t y, vShiftState& shift);
  // A typed character: a Unicode code point.
  virtual void DoChar(char32_t character, vShiftState& shift);
  virtual void MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled);
  virtual zvar GetText();

private:
  TColor BrushColour(int32_t preset);
  TColor PenColour(int32_t preset);
  void SetBrushColour(int32_t preset, TColor colour);
  void SetPenColour(int32_t preset, TColor colour);
};
