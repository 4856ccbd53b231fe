// How many processors this process may run on: what a CPU set or affinity
// mask allows, which may be fewer than the machine has. Asked once.
#pragma once

int UsableProcessors();
