// Small helpers shared by the report elements, the table sourcers and the
// table templates: interval labels, link handling, HTML escaping and the
// reading of one field of a separated text.
#pragma once
#include "platform/rtl/AnsiString.h"

class vAInfo;
class vCustomSiteSettings;
class vOneTimeIntervalInterest;

AnsiString GetIntervalLabel(const vOneTimeIntervalInterest* interval);
AnsiString GetShortMonthName(int index);
AnsiString GetShortDayName(int index);
// A day label: day, short month and year; the year is left out when it equals
// skipYear.
AnsiString FormatDayLabel(double day, int skipYear);

// A link with a scheme stays as it is; one that begins with "/" gets the site
// address before it, any other "http://".
AnsiString MakeLinkAbsolute(const vCustomSiteSettings* settings, const AnsiString& link);
bool LooksLikeAddress(const AnsiString& text);
AnsiString UpperFirstChar(const AnsiString& text);
// Fields split outside quoted sections, empty fields kept.
AnsiString GetSeparatedField(const AnsiString& text, int index, char separator);
int CountDaysWithHits(const vAInfo* info);

// Log data reaches report pages as text: & < > " ' become entities, so a
// hostile path or referrer cannot open markup or leave an attribute, and a
// byte that is no part of a UTF-8 character is read as Latin-1, so the page
// stays UTF-8.
AnsiString HtmlEscape(const AnsiString& text);
// An address from log data as a link's target: blanks, controls, bytes of
// 0x80 and up and the characters an address may not hold are percent-encoded
// ("%" itself stays), so the link leads where the logged request went.
// HtmlEscape it as well before it enters an attribute.
AnsiString LinkAddress(const AnsiString& address);
// Links taken from log data may only lead to http, https or ftp addresses or
// stay relative; anything else (javascript:, data:, ...) gives an empty text.
bool IsSafeLinkAddress(const AnsiString& address);
