// The terminal progress display behind the host's status window.
//
// When standard error is a terminal (and the host is not quieted) the status
// calls draw a block of lines at the bottom of the output: the title, a bar with
// the percent and the heading, the step and the sub-step. Each call redraws the
// block in place with ANSI escapes; a message printed meanwhile goes above it;
// closing clears it. Otherwise the display draws nothing at all.
#pragma once

#include <string>
#include <vector>

namespace zu {

struct ProgressState {
  std::string title;
  int percent = 0;      // shown clamped to 0..100
  std::string heading;  // status line 2
  std::string step;     // status line 3
  std::string subStep;  // status line 4
};

// The display's lines for state, each cut to width columns (width >= 20):
// the title, "[####......] 45% heading", the step, the sub-step. Line feeds in
// the texts are shown as blanks.
std::vector<std::string> RenderProgressLines(const ProgressState& state, int width);

// The escape text that replaces a block of previousLineCount lines just above
// the cursor with lines (the cursor ends below the new block).
std::string RenderProgressFrame(const std::vector<std::string>& lines, int previousLineCount);

// The escape text that removes a block of lineCount lines just above the cursor.
std::string RenderProgressClear(int lineCount);

// The process's display on standard error.
class ProgressDisplay {
 public:
  static ProgressDisplay& Instance();

  void Init(const char* title);
  // line: 2 heading, 3 step, 4 sub-step; text nullptr leaves the line as it is.
  void Write(int percent, int line, const char* text);
  void WriteSimple(const char* text);
  void Close();

  // Around a message written to standard error: takes the block away and draws
  // it again below the message. lastMessageByte is the message's last byte: a
  // message that did not end its line gets a line feed before the block.
  void BeforeMessage();
  void AfterMessage(char lastMessageByte);

 private:
  ProgressDisplay() = default;
  bool Enabled() const;
  void Draw();

  ProgressState state_;
  bool open_ = false;
  int drawnLines_ = 0;
  bool hiddenForMessage_ = false;
  bool midLine_ = false;  // the last message left standard error within a line
};

}  // namespace zu
