// The host log: one JSON object per line for every host service call, in call
// order. Tests see exactly what the system said through it.
#pragma once

#include <functional>
#include <string>

namespace zu {

// Appends every later call to file path (empty: stop logging to a file).
// Returns false when the file cannot be opened for appending.
bool SetHostLogFile(const std::string& path);

// Receives every later call as its log line (without the line feed); nullptr
// removes it. For in-process recording in tests.
void SetHostLogRecorder(std::function<void(const std::string& line)> recorder);
// The recorder in place (empty when none), so that a caller that records for a
// while can put it back.
std::function<void(const std::string& line)> HostLogRecorder();

// Writes one call's line to the file and the recorder, when set.
void WriteHostLogLine(const std::string& line);

// Quiets the messages written to standard error (the log still records).
void SetQuietHost(bool quiet);
// True while the host's standard-error output is quieted.
bool HostIsQuiet();

}  // namespace zu
