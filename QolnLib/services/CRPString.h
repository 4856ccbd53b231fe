// A reversible, length-preserving scramble of a text: each byte of 32 or more
// keeps its top three bits and gets its low five bits shifted by an amount that
// depends on its position; bytes below 32 pass unchanged. It hides a text from
// a casual look only: it is not encryption.
#pragma once

#include "platform/rtl/AnsiString.h"

AnsiString CRPStringEncode(AnsiString text);
AnsiString CRPStringDecode(AnsiString text);
