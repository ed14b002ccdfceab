// Runs a program as a child process and measures it as a whole: wall time from
// start to exit and the child's peak resident memory.
#pragma once

#include <string>
#include <vector>

namespace zel_bench {

struct MeasuredRun {
  int exit_status = -1;  // the child's exit status; -1 when it could not run or was killed
  double seconds = 0;
  long peak_kib = 0;     // maximum resident set size
  long written_kib = 0;  // written to the file system (what the kernel counts of its writes)
};

// Runs program with args (no shell) in directory cwd, standard input empty,
// standard output and error appended to log_path.
MeasuredRun RunMeasured(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd, const std::string& log_path);

}  // namespace zel_bench
