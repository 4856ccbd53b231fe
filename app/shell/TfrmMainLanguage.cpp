// The "Language" menu, the forms translated by component name, and the
// switch to another language, which takes full effect after a restart.
#include <algorithm>
#include <initializer_list>
#include <string>

#include "QolnLib/controls/VclutilMenus.h"
#include "QolnLib/services/MessageBoxes.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/shell/ShellStarter.h"
#include "app/shell/TfrmAbout.h"
#include "app/shell/TfrmLogLoc.h"
#include "app/shell/TfrmLogV.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/TfrmMenuTune.h"
#include "app/shell/TfrmProp.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdPaint.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

AnsiString ActiveLanguage() {
  return globalChanFilt ? AnsiString(globalChanFilt->ActiveRendName.View()) : AnsiString();
}

}  // namespace

void TfrmMain::BuildLanguageMenu(TMenuItem* menu, int tag) {
  if (!menu) return;
  RemoveMenuItemsByTag(menu, tag);
  if (!globalChanFilt) return;
  int position = 0;
  for (zvar* name = globalChanFilt->AvailRends.First(); name; name = globalChanFilt->AvailRends.Next()) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(AnsiString(name->View()));
    item->Tag = tag;
    item->OnClick = [this](TObject* sender) { LanguageItemClick(dynamic_cast<TMenuItem*>(sender)); };
    menu->Insert(position++, item);
  }
}

void TfrmMain::LanguageItemClick(TMenuItem* item) {
  if (!item || !globalChanFilt) return;
  // The running work would be cut off by the restart.
  if (IsBusy()) return;
  std::string chosen = item->Caption().str();
  std::erase(chosen, '&');
  if (item->Tag == kLanguageItemTag && chosen != ActiveLanguage().str()) SwitchLanguage(AnsiString(chosen), true);
  SelectXOrYViewOnMenu(miLanguage, ActiveLanguage());
}

void TfrmMain::SwitchLanguage(const AnsiString& name, bool askRestart) {
  if (!globalChanFilt) return;
  bool restart = false;
  if (askRestart) {
    globalChanFilt->LoadRend(name);
    restart = AskYesNo(Tr("You must restart program for the changes to take effect. Do you want to restart the "
                          "program now ?"),
                       "Stop");
  }
  TranslateForms();
  // The form blocks are no longer needed; the prepared text section stays.
  globalChanFilt->RendLines.DeleteAll();
  globalChanFilt->StoreActiveRendName();
  if (!restart) return;
  // The new instance starts only once this window has really closed (the
  // question about an unsaved project may keep it open), and only after the
  // settings are saved: two instances never work on the same files.
  lastCloseAccepted = false;
  Close();
  restartOnDestroy = lastCloseAccepted;
}

void TfrmMain::TranslateForms() {
  if (!globalChanFilt) return;
  for (TComponent* form : std::initializer_list<TComponent*>{this, menuTune, frmAbout, frmProp, frmLogV})
    if (form) globalChanFilt->Render(form);
  // Both editors come from one form description: the target editor takes
  // the source editor's name, so one block of the language file serves both.
  if (srcFrame && trgFrame) trgFrame->SetName(srcFrame->Name());
  for (TfrmLogLoc* editor : {srcFrame, trgFrame})
    if (editor) globalChanFilt->Render(editor);
  FitEasyModeButton();
}

void TfrmMain::FitEasyModeButton() {
  if (!sbEasyMode || !sbSendToTargs) return;
  // The designed width, and room for the face's edges and a little air on
  // either side of the text.
  constexpr int kDesignedWidth = 84, kTextMargin = 8, kGap = 8;
  const int text = TFontMeasure(sbEasyMode->Font()).TextWidth(sbEasyMode->Caption().view());
  const int right = sbEasyMode->Left() + sbEasyMode->Width();
  const int roomLeft = sbSendToTargs->Left() + sbSendToTargs->Width() + kGap;
  const int width = std::max(kDesignedWidth, std::min(text + 2 * kTextMargin, right - roomLeft));
  if (width != sbEasyMode->Width()) sbEasyMode->SetBounds(right - width, sbEasyMode->Top(), width, sbEasyMode->Height());
}

void TfrmMain::RestartIfAsked() {
  if (!restartOnDestroy) return;
  restartOnDestroy = false;
  StartOwnProgram();
}
