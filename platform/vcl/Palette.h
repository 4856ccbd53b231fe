// The component palette: each unit's Register function puts its classes on a
// named page, so a designer (or a test) can list what a library offers.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/TypInfo.h"

// Registering a class again on the same page keeps one entry.
void RegisterComponents(const AnsiString& page, std::initializer_list<TClass> classes);
// The classes on a page in registration order; empty for an unknown page.
std::vector<TClass> PaletteComponents(const AnsiString& page);
