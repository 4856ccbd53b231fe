// The small commands of the main window: the help page, the about box, the
// settings dialog, closing the program, the mail that recommends the program,
// and the menu of time zones.
#include <string>
#include <string_view>

#include "QolnLib/controls/VclutilMenus.h"
#include "QolnLib/services/RunTimeFiles.h"
#include "QolnLib/services/vChanFilt.h"
#include "app/shell/ShellStarter.h"
#include "app/shell/TfrmAbout.h"
#include "app/shell/TfrmMain.h"
#include "app/shell/TfrmProp.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/PlainText.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace {

AnsiString Tr(const char* text) { return globalChanFilt ? globalChanFilt->Render(text) : AnsiString(text); }

constexpr const char* kHelpPage = "help_eng.htm";

}  // namespace

AnsiString TfrmMain::HelpPagePath() {
  // A language file names the page of its language; a name that would leave
  // the help folder opens the English page instead.
  AnsiString page = Tr(kHelpPage);
  const std::string_view name = page.view();
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos)
    page = kHelpPage;
  return JoinPath(RunTimePath(runtimefiles::kHelp), page);
}

AnsiString TfrmMain::TellAFriendAddress() {
  const AnsiString site = kMakerWebAddress;
  const AnsiString subject = AnsiString(kProgramName) + " - " + Tr("web log file analyzer") + " (" + site + ")";
  AnsiString body;
  for (const AnsiString& line :
       {Tr("Hello !"), AnsiString(),
        Tr("I analyse the access logs of my web site with this program: it shows who visits the site, what they "
           "read and where they come from, as a report of web pages with tables and charts."),
        Tr("You can find it at ") + site, AnsiString(), Tr("Program: ") + kProgramName})
    body += line + "\r\n";
  return AnsiString("mailto:" + PercentEncoded(Tr("enter friend e-mail here").view()) +
                    "?subject=" + PercentEncoded(subject.view()) + "&body=" + PercentEncoded(body.view()));
}

void TfrmMain::miHelpClick(TObject*) { ShellOpenDocument(HelpPagePath()); }

void TfrmMain::About1Click(TObject*) {
  if (frmAbout && !frmAbout->Visible()) frmAbout->ShowModal();
}

void TfrmMain::miSettingsClick(TObject*) {
  // The running work reads the site settings.
  if (IsBusy() || !frmProp || frmProp->Visible() || !aModule) return;
  frmProp->FillOrApply(false);
  if (frmProp->ShowModal() != mrOk) return;
  frmProp->FillOrApply(true);
  SetModified(true);
}

void TfrmMain::miSettingsHlpClick(TObject* sender) { miSettingsClick(sender); }

void TfrmMain::miExitClick(TObject*) { Close(); }

void TfrmMain::miTellAFriendClick(TObject*) { ShellOpenDocument(TellAFriendAddress()); }

void TfrmMain::lbZoneOffClick(TObject*) { PopupAtMousePos(popmZones); }

void TfrmMain::N12001Click(TObject* sender) {
  if (const auto* item = dynamic_cast<TMenuItem*>(sender)) lbZoneOff->SetCaption(item->Caption());
}
