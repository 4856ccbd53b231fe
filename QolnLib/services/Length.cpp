/*
 * Hands the question to the text's own Length method.
 */
#include "QolnLib/services/Length.h"

int Length(const AnsiString& text) { return text.Length(); }
