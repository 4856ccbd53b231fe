// TVEdit: a panel that hosts one text edit engine and the display driver it
// paints through. It turns the window's messages into the engine's key,
// character, mouse, focus and size calls, paints by asking the engine to
// paint, shows the engine's switches as published properties, and applies
// one of four presets (source code, coloured text, many lines, one line).
//
// Everything the engine draws or measures goes through the control's window
// inside a painting scope; the property setters only invalidate.
#pragma once

#include <cstdint>

#include "QolnLib/display/VCLDisplayDriver.h"
#include "QolnLib/display/vEditEngine.h"
#include "QolnLib/services/vVariableValueSourcer.h"
#include "platform/vcl/ExtCtrls.h"

class TPopupMenu;
class TScrollBar;

// Tags of the popup menu items the control binds to its clipboard commands.
enum TVEditPopupTag : int32_t {
  kVEditCopyTag = 100,
  kVEditCutTag = 101,
  kVEditPasteTag = 102,
  kVEditMultiPasteTag = 103,  // the selection replaced by the clipboard's text
  kVEditClearTag = 104,
};

class TVEdit : public TPanel {
  VCL_DECLARE_CLASS(TVEdit, TPanel)

public:
  // The control's event sink: the command asking for the host's window
  // answers with the control's window handle.
  class EventInformator : public vVariableValueSourcer {
  public:
    static constexpr int kWindowHandleCommand = 23;

    explicit EventInformator(TVEdit* control) : Control(control) {}
    AnsiString GetVarValue(const AnsiString& name, bool* exists, bool raw) override;
    bool SendCommandArg(int command, void* arg) override;
    bool GetAnswer(AnsiString& answer) override;

    TVEdit* Control;
  };

  explicit TVEdit(TComponent* owner);
  ~TVEdit() override;

  // ---- published ----
  TPopupMenu* PopupedMenu() const { return PopupMenu(); }
  // Items with the tags 100 to 104 run copy, cut, paste, multi-paste and clear.
  void SetPopupedMenu(TPopupMenu* menu);
  TScrollBar* ExternalHorScrollBar() const { return externalHorScrollBar_; }
  // Kept only (nothing drives them); null leaves the old one, freeing it clears it.
  void SetExternalHorScrollBar(TScrollBar* bar);
  TScrollBar* ExternalVertScrollBar() const { return externalVertScrollBar_; }
  void SetExternalVertScrollBar(TScrollBar* bar);
  bool IsContinuousLine() const { return engine_.ContinuousLine; }
  void SetIsContinuousLine(bool v) { engine_.ContinuousLine = v; }
  bool IsOverwrite() const { return engine_.OverwriteMode; }
  void SetIsOverwrite(bool v);
  int16_t GetCaretBlinkTime() const { return int16_t(engine_.CaretBlinkTime); }
  void SetCaretBlinkTime(int16_t ms);
  bool allowGrowText() const { return engine_.AllowGrowText; }
  void SetIsAllowGrowText(bool v);
  bool GetAllowDeleteChars() const { return engine_.AllowDeleteChars; }
  void SetAllowDeleteChars(bool v) { engine_.AllowDeleteChars = v; }
  bool GetNoMoveCursorThenInput() const { return engine_.NoCursorAdvanceOnInput; }
  void SetNoMoveCursorThenInput(bool v) { engine_.NoCursorAdvanceOnInput = v; }
  bool GetEnableSyntaxRelight() const { return engine_.EnableSyntaxRelight; }
  void SetEnableSyntaxRelight(bool v) { engine_.EnableSyntaxRelight = v; }
  int32_t GetGuiterWidth() const { return engine_.GuiterWidth; }
  // Below 2 gives 2.
  void SetGuiterWidth(int32_t width);
  VEDITPRESET Type() const { return VEDITPRESET(engine_.InputMode); }
  void SetTuneType(VEDITPRESET preset);
  // The paper of the engine's default font: the background of the text.
  TColor GetFoneColor() const { return engine_.Font.paper; }
  void SetFoneColor(TColor colour);

  // ---- the engine and its wiring ----
  vEditEngine& Engine() { return engine_; }
  VCLDisplayDriver& Driver() { return driver_; }
  EventInformator& Informer() { return informer_; }
  // Given a parent, the control wires the engine to its window and applies its preset.
  void SetParent(TWinControl* parent) override;
  void LoadedE();
  // The control's font became the engine's text font.
  void hNotifyFontChange(TObject* sender);
  void hDataCopyClick(TObject* sender);
  void hDataCutClick(TObject* sender);
  void hDataPasteClick(TObject* sender);
  void hDataMultiPasteClick(TObject* sender);
  void hDataClearClick(TObject* sender);

  void Dispatch(TMessage& message) override;

protected:
  // The engine paints the whole client area; the panel's own look is not drawn.
  void Paint() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Keys reach the engine after the control's key events (and a form's key
  // preview) have had them.
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void KeyPress(TKeyChar& key) override;

private:
  // Runs an engine call that may draw or measure inside a painting scope on the window.
  template <class F>
  void Painting(F&& call);
  void WMMouseDown(TMessage& message);
  void WMMouseUp(TMessage& message);
  // A key pressed on the engine as the user would, with these modifiers.
  void PressKey(uint16_t key, vShiftState shift);

  TScrollBar* externalHorScrollBar_ = nullptr;
  TScrollBar* externalVertScrollBar_ = nullptr;
  EventInformator informer_{this};
  VCLDisplayDriver driver_;
  vEditEngine engine_;
};

namespace Vedit {
// Puts TVEdit on the "Qoln" palette page.
void Register();
}  // namespace Vedit
