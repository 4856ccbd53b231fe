/*
 * Counts the processors in the calling thread's affinity mask; if that fails, takes the hardware
 * count, which may be 0.
 */
#include "app/analysis/Processors.h"

#include <sched.h>

#include <thread>

namespace {

int CountUsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return int(std::thread::hardware_concurrency());
}

}  // namespace

int UsableProcessors() {
  static const int processors = CountUsableProcessors();
  return processors;
}
