// Collects the messages that the system gives through the host (m_printf and
// MessageBoxA) while a capture lives, instead of showing them.
//
// With quiet (the default) the host stays quiet on standard error for the
// capture's life; every call is still written to the host log and handed on to
// the recorder that was in place before, so the log stays complete. Both are
// put back on destruction.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zel_study {

class HostMessageCapture {
 public:
  explicit HostMessageCapture(bool quiet = true);
  ~HostMessageCapture();
  HostMessageCapture(const HostMessageCapture&) = delete;
  HostMessageCapture& operator=(const HostMessageCapture&) = delete;

  // The message texts collected since construction or the last Take, in call
  // order, each with its line feeds made blanks and trailing blanks cut; the
  // collection starts empty again.
  std::vector<std::string> Take();

 private:
  std::function<void(const std::string&)> previous_recorder_;
  bool previous_quiet_ = false;
  std::vector<std::string> messages_;
};

}  // namespace zel_study
