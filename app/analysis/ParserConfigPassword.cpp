/*
 * Getter and setter share one string, built with the default on first use; callers hold a
 * reference that sees later changes.
 */
#include "app/analysis/ParserConfigPassword.h"

namespace {
AnsiString& Current() {
  static AnsiString password(kDefaultParserConfigPassword);
  return password;
}
}  // namespace

const AnsiString& GetParserConfigPassword() { return Current(); }

void SetParserConfigPassword(const AnsiString& password) {
  Current() = password.IsEmpty() ? AnsiString(kDefaultParserConfigPassword) : password;
}
