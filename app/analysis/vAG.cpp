/*
 * Defines the agent entries' virtual destructors out of line, so their member teardown is compiled
 * once here.
 */
#include "app/analysis/vAG.h"

vAG::~vAG() = default;
vBOT::~vBOT() = default;
