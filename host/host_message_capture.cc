#include "host/host_message_capture.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "host/host_log.h"
#include "host/services.h"

namespace zel_study {
namespace {

// The host calls whose text is a message to the user.
constexpr const char* kMessageCalls[] = {"m_printf", "MessageBoxA"};

bool IsMessageCall(const std::string& call) {
  for (const char* name : kMessageCalls) {
    if (call == name) return true;
  }
  return false;
}

// One line of text: a message that ends its line or holds line feeds would
// break a table row or a CSV record.
std::string OneLine(std::string text) {
  replace_newline_withblank(text.data());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

HostMessageCapture::HostMessageCapture(bool quiet)
    : previous_recorder_(zu::HostLogRecorder()), previous_quiet_(zu::HostIsQuiet()) {
  if (quiet) zu::SetQuietHost(true);
  zu::SetHostLogRecorder([this](const std::string& line) {
    if (previous_recorder_) previous_recorder_(line);
    const auto call = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!call.is_object()) return;
    const auto name = call.find("call");
    const auto text = call.find("text");
    if (name == call.end() || !name->is_string() || !IsMessageCall(name->get<std::string>())) {
      return;
    }
    if (text != call.end() && text->is_string()) {
      messages_.push_back(OneLine(text->get<std::string>()));
    }
  });
}

HostMessageCapture::~HostMessageCapture() {
  zu::SetHostLogRecorder(std::move(previous_recorder_));
  zu::SetQuietHost(previous_quiet_);
}

std::vector<std::string> HostMessageCapture::Take() { return std::exchange(messages_, {}); }

}  // namespace zel_study
