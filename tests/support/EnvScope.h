// Sets or clears an environment variable for one scope. Each test runs in a
// process of its own, so the change reaches no other test.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class EnvScope {
public:
  EnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  EnvScope(const char* name, const std::string& value) : EnvScope(name, value.c_str()) {}
  ~EnvScope() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace testsupport
