// Runs two pieces of work at once: one on a kept thread, one on the calling
// thread. Used where finishing a large interval splits into parts that touch
// different collections.
#pragma once

#include <exception>
#include <system_error>

#include "QolnLib/speed/KeptThread.h"

// The first failure of either is thrown once both have ended. Without a
// thread to be had, both run here, one after the other.
template <class Beside, class Here>
void SideBySide(Beside&& beside, Here&& here) {
  std::exception_ptr besideFailure;
  KeptThreadLease thread;
  try {
    thread->Run([&] {
      try {
        beside();
      } catch (...) {
        besideFailure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    beside();
    here();
    return;
  }
  std::exception_ptr hereFailure;
  try {
    here();
  } catch (...) {
    hereFailure = std::current_exception();
  }
  thread->Wait();
  if (hereFailure) std::rethrow_exception(hereFailure);
  if (besideFailure) std::rethrow_exception(besideFailure);
}
