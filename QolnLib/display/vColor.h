// Resolving VCL colours that name a system colour.
#pragma once

#include "platform/rtl/Types.h"

// A colour with the top bit set becomes the system colour of its low byte;
// every other value (clNone and clDefault among them) comes back unchanged.
TColor VColorToRGB(TColor color);
