// Interrupts: SIGINT, SIGTERM and SIGHUP (on Windows the console's Ctrl-C,
// Ctrl-Break and close, host/platform/interrupt_source.h) end a command
// cleanly instead of killing it where it stands.
//
// The tool installs the handlers once (InstallInterruptHandlers). The first
// signal only sets a flag, which is all a handler may safely do; from then on
// the stores refuse every write and every new read (host/store_file.h), so a
// run ends quickly with nothing written and is rolled back and cleared away
// as a failed run is. A second signal ends the process at once, as it would
// without handlers; the next command clears what it left.
//
// A run's commit and the placing of its outputs are not to be cut in two: an
// InterruptShield keeps a further signal from ending the process while it
// lives (it blocks the signals in its thread and the threads made meanwhile)
// and hides the flag for its life; a signal that arrives meanwhile is taken
// when the shield goes, once the work is complete.
#pragma once

#include "host/platform/interrupt_source.h"

namespace zu {

// Installs the handlers of the three signals. Only the tool does: a host
// that loads the library keeps its own.
void InstallInterruptHandlers();

// True once one of the signals arrived, unless an InterruptShield lives.
bool Interrupted();
// The first signal that arrived (SIGINT, ...), 0 when none did.
int InterruptSignal();

class InterruptShield {
 public:
  InterruptShield();
  ~InterruptShield();
  InterruptShield(const InterruptShield&) = delete;
  InterruptShield& operator=(const InterruptShield&) = delete;

  // Whether a signal had arrived when the shield was raised: the work it
  // guards should then not begin.
  bool arrived_before() const { return arrived_before_; }

 private:
  bool arrived_before_ = false;
  platform::InterruptBlock block_;
};

}  // namespace zu
