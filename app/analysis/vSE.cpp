/*
 * Anchors the engine entry's virtual destructor here; its members clean up themselves.
 */
#include "app/analysis/vSE.h"

vSE::~vSE() = default;
