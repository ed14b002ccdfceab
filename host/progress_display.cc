/*
 * Keeps a status block at the bottom of a terminal by rewriting it in place. The setters change
 * state_ and call Draw, which renders the lines, moves the cursor up over the drawnLines_ rows of
 * the last block and writes the new one. That count must match what is on the screen, so whatever
 * clears the block also sets it to zero. A message to standard error belongs between BeforeMessage
 * and AfterMessage, or the next frame would overwrite it.
 */
#include "host/progress_display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_log.h"
#include "host/platform/terminal.h"
#include "host/services.h"

namespace zu {
namespace {

constexpr int kBarCells = 30;
constexpr int kMinimumWidth = 20;
constexpr int kDefaultWidth = 80;

std::string Displayable(const std::string& text, int width) {
  std::string line = text;
  replace_newline_withblank(line.data());
  if (static_cast<int>(line.size()) > width) line.resize(width);
  return line;
}

int TerminalWidth() {
  const int columns = platform::StandardErrorColumns();
  return columns > 0 ? columns : kDefaultWidth;
}

void WriteToTerminal(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::vector<std::string> RenderProgressLines(const ProgressState& state, int width) {
  width = std::max(width, kMinimumWidth);
  const int percent = std::clamp(state.percent, 0, 100);
  // The division rounds down, so the bar is full only at 100: 45 percent fills 13 of the 30 cells
  // and 99 percent fills 29.
  const int filled = percent * kBarCells / 100;
  char bar[64];
  std::snprintf(bar, sizeof bar, "[%s%s] %3d%% ", std::string(filled, '#').c_str(),
                std::string(kBarCells - filled, '.').c_str(), percent);
  return {Displayable(state.title, width), Displayable(bar + state.heading, width),
          Displayable(state.step, width), Displayable(state.subStep, width)};
}

std::string RenderProgressFrame(const std::vector<std::string>& lines, int previousLineCount) {
  std::string frame;
  // A count of zero must write no move at all, since terminals take "up 0" as "up 1".
  if (previousLineCount > 0) frame += "\x1b[" + std::to_string(previousLineCount) + "A";
  for (const std::string& line : lines) frame += "\r\x1b[2K" + line + "\n";
  // A block that shrank leaves old lines below it: clear them.
  frame += "\x1b[J";
  return frame;
}

std::string RenderProgressClear(int lineCount) {
  if (lineCount <= 0) return "";
  return "\x1b[" + std::to_string(lineCount) + "A\r\x1b[J";
}

ProgressDisplay& ProgressDisplay::Instance() {
  static ProgressDisplay display;
  return display;
}

bool ProgressDisplay::Enabled() const {
  if (HostIsQuiet() || !platform::StandardErrorTakesEscapes()) return false;
  const char* term = std::getenv("TERM");
  return !(term && std::strcmp(term, "dumb") == 0);
}

void ProgressDisplay::Draw() {
  if (!open_ || !Enabled()) return;
  // One column stays free so that a full line does not wrap: a wrapped line takes two rows while
  // drawnLines_ counts one.
  const std::vector<std::string> lines = RenderProgressLines(state_, TerminalWidth() - 1);
  // A fresh block starts on its own line: the clear of its first line would
  // otherwise erase a message that did not end its line.
  if (drawnLines_ == 0 && midLine_) WriteToTerminal("\n");
  midLine_ = false;
  WriteToTerminal(RenderProgressFrame(lines, drawnLines_));
  drawnLines_ = static_cast<int>(lines.size());
}

void ProgressDisplay::Init(const char* title) {
  // Retitling keeps what the lines show; only a closed display starts afresh.
  if (!open_) state_ = ProgressState{};
  state_.title = title ? title : "";
  open_ = true;
  Draw();
}

// The percent is stored even when text is null or line is not 2, 3 or 4. On a closed display this
// opens a block with an empty title first.
void ProgressDisplay::Write(int percent, int line, const char* text) {
  if (!open_) Init("");
  state_.percent = percent;
  if (text) {
    switch (line) {
      case 2:
        state_.heading = text;
        break;
      case 3:
        state_.step = text;
        break;
      case 4:
        state_.subStep = text;
        break;
      default:
        break;
    }
  }
  Draw();
}

void ProgressDisplay::WriteSimple(const char* text) {
  if (!open_) Init("");
  state_.step = text ? text : "";
  Draw();
}

void ProgressDisplay::Close() {
  if (drawnLines_ > 0 && Enabled()) WriteToTerminal(RenderProgressClear(drawnLines_));
  drawnLines_ = 0;
  open_ = false;
  state_ = ProgressState{};
}

void ProgressDisplay::BeforeMessage() {
  // Remembered because drawnLines_ is reset below, and AfterMessage must know whether there was a
  // block to bring back.
  hiddenForMessage_ = drawnLines_ > 0 && Enabled();
  if (hiddenForMessage_) WriteToTerminal(RenderProgressClear(drawnLines_));
  drawnLines_ = 0;
}

void ProgressDisplay::AfterMessage(char lastMessageByte) {
  // A null byte leaves midLine_ as it was. The flag is kept even when no block was hidden, so that
  // a block opened later still starts on its own line.
  if (lastMessageByte != '\0') midLine_ = lastMessageByte != '\n';
  if (!hiddenForMessage_) return;
  hiddenForMessage_ = false;
  Draw();
}

}  // namespace zu
