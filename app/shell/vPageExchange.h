// Moving one value between a field and a control of a property page, in
// either direction (toControl true: value to control). The list editor's
// item pages, the main window and the settings dialog share these.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

class TCanvas;
class TCheckBox;
class TCustomCheckBox;
class TCustomEdit;
class TCustomMemo;
class TEdit;
class TLabel;
class TMemo;

// Setting the text does not fire the edit's OnChange: filling a page is not
// an edit of it.
void ExchangeControlText(TCustomEdit* control, AnsiString& value, bool toControl);
// Decimal text; read back from leading blanks and the digits that follow (no
// sign; 0 without digits; a number too large for 32 bits stops at the largest).
void ExchangeControlInt(TCustomEdit* control, int32_t& value, bool toControl);
// Ticking the box fires its OnClick when the state changes, as any
// programmatic change does.
void ExchangeControlChecked(TCustomCheckBox* control, bool& value, bool toControl);
// The memo's whole text; read back with a line break after every line. Its
// OnChange fires when set.
void ExchangeMemoText(TCustomMemo* control, AnsiString& value, bool toControl);

// The leading number of a text as ExchangeControlInt reads it.
int32_t ReadLeadingDigits(const AnsiString& text);

// The controls of the list editor's property panels that the item kinds read
// and write, by their names on the form. The list editor holds them (it
// derives from this).
struct vLogLocPage {
  TCanvas* pageCanvas = nullptr;  // the form's canvas, for texts measured on it

  TLabel* lbDiskLabel = nullptr;
  TEdit* edDiskPath = nullptr;
  TCheckBox* cbDiskIcludeSubDirs = nullptr;

  TEdit* edFtpServer = nullptr;
  TLabel* lbFtpPath = nullptr;
  TEdit* edFtpFilePath = nullptr;
  TEdit* edFtpPort = nullptr;
  TCheckBox* cbFtpPassive = nullptr;
  TEdit* edFtpUserName = nullptr;
  TEdit* edFtpPassw = nullptr;
  TLabel* lbFtpStoreToFold = nullptr;
  TEdit* edFtpDiskFold = nullptr;

  TEdit* edHttpUrl = nullptr;
  TEdit* edHttpUserName = nullptr;
  TEdit* edHttpPassw = nullptr;
  TEdit* edHttpDiskFold = nullptr;

  TEdit* edMailAddress = nullptr;
  TEdit* edMailServerName = nullptr;
  TEdit* edMailPort = nullptr;
  TEdit* edMailUserName = nullptr;
  TEdit* edMailPassw = nullptr;
  TEdit* edMailSubject = nullptr;
  TEdit* edMailFrom = nullptr;
  TMemo* memoMailBody = nullptr;
  TCheckBox* cbMailZip = nullptr;
};

// Makes the item kinds' ExchangeWithPage fill and read these pages; the list
// editor installs it. A null form exchanges nothing.
void InstallLogLocPageExchange();
