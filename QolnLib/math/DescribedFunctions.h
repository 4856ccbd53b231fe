// A ready-made set of 21 mathematical functions, each with a text that
// describes it, and the variable pi, for the owners of an engine. Names are
// case-sensitive: max and min here are not Max and Min of the elementary set.
// A computation that fails (an argument outside the domain, as arccos(2) or
// cotan(0), or an overflow) gives the number 0; a call with another parameter
// count leaves the result as it was.
#pragma once

#include "QolnLib/math/SMathFunction.h"

class ResourceManager;

// Each class computes one function; x and y are the numbers of its first two
// parameters (texts read as numbers), in the 80-bit format.
#define ORVANTA_DESCRIBED_FUNCTION(ClassName)                              \
  class ClassName : public VCustomFunc {                                   \
  public:                                                                  \
    bool Calc(VARCONTAINER& result, ResourceManager* engine) override;     \
  }
ORVANTA_DESCRIBED_FUNCTION(VArcCos);
ORVANTA_DESCRIBED_FUNCTION(VArcCosh);
ORVANTA_DESCRIBED_FUNCTION(VArcSin);
ORVANTA_DESCRIBED_FUNCTION(VArcSinh);
ORVANTA_DESCRIBED_FUNCTION(VArcTanh);
ORVANTA_DESCRIBED_FUNCTION(VCosh);
ORVANTA_DESCRIBED_FUNCTION(VCotan);
ORVANTA_DESCRIBED_FUNCTION(VCycleToRad);
ORVANTA_DESCRIBED_FUNCTION(VDegToRad);
ORVANTA_DESCRIBED_FUNCTION(VGradToRad);
ORVANTA_DESCRIBED_FUNCTION(VHypot);
ORVANTA_DESCRIBED_FUNCTION(VLogN);
ORVANTA_DESCRIBED_FUNCTION(VPower);
ORVANTA_DESCRIBED_FUNCTION(VRadToCycle);
ORVANTA_DESCRIBED_FUNCTION(VRadToDeg);
ORVANTA_DESCRIBED_FUNCTION(VRadToGrad);
ORVANTA_DESCRIBED_FUNCTION(VSinh);
ORVANTA_DESCRIBED_FUNCTION(VTan);
ORVANTA_DESCRIBED_FUNCTION(VTanh);
ORVANTA_DESCRIBED_FUNCTION(VMax);
ORVANTA_DESCRIBED_FUNCTION(VMin);
#undef ORVANTA_DESCRIBED_FUNCTION

// Registers the 21 functions in the engine's own function table, each
// replacing a function of its name (a full table keeps one out and goes on),
// then adds the variable pi, even when one exists.
void FillFuncsFor(ResourceManager& engine);
