// The password of the packed parser configuration ("data/parser/config.set").
// The archive and the program must agree on it; the build packs the archive
// with the default below, and a settings file may name another one.
//
// It keeps casual editing away from the shipped configuration; anyone with the
// program can read it, so it protects nothing secret.
#pragma once

#include "platform/rtl/AnsiString.h"

// 20 characters, digits and lower-case letters alternating.
constexpr const char* kDefaultParserConfigPassword = "7k2m9q4x1v8c3n6b5r0t";

const AnsiString& GetParserConfigPassword();
// An empty password restores the default.
void SetParserConfigPassword(const AnsiString& password);
