/*
 * Keeps the open logs of each thread as a chain through outer_, with active pointing at the
 * innermost, which alone receives reports. Logs must close in reverse order of opening and on the
 * thread that opened them, because the destructor simply makes outer_ active again.
 */
#include "platform/win32/GdiCallLog.h"

namespace {

thread_local GdiCallLog* active = nullptr;

}  // namespace

GdiCallLog::GdiCallLog() : outer_(active) { active = this; }

GdiCallLog::~GdiCallLog() { active = outer_; }

size_t GdiCallLog::Count(std::string_view name) const {
  size_t n = 0;
  for (const GdiCall& c : calls_) n += c.name == name;
  return n;
}

std::vector<GdiCall> GdiCallLog::Of(std::string_view name) const {
  std::vector<GdiCall> out;
  for (const GdiCall& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}

std::vector<std::string> GdiCallLog::Names() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const GdiCall& c : calls_) out.push_back(c.name);
  return out;
}

void GdiCallLog::Add(const char* name, std::initializer_list<int64_t> args) { calls_.push_back(GdiCall{name, args}); }

GdiCallLog* ActiveGdiCallLog() { return active; }
