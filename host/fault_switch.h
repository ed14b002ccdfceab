// Fault switches: let the tests interrupt the store at a chosen write, as a
// killed process or a full disk would. Read from the environment once; with
// neither variable set they never fire.
//
//   ZEL_FAULT_ABORT_AFTER_COMMITS=N  the process kills itself (SIGKILL, no
//                                    clean-up) right after its Nth store write
//   ZEL_FAULT_FAIL_WRITE=N           the Nth store write fails as a write to a
//                                    full disk does
//   ZEL_FAULT_KILL_AT_IO=N           the process kills itself right before its
//                                    Nth change to a file of SQLite (a write,
//                                    sync, truncation or deletion of a store or
//                                    journal file): the commit's own steps
//
// A store write is one completed write operation of a store file: an object
// made, an object's values committed, objects deleted, a name set.
//
// Only a build configured with -DZEL_FAULT_SWITCHES=ON (the test builds of
// scripts/test.sh) has them. Elsewhere (a release, an install, the package)
// the calls below are empty inline functions: the variables are never read
// and their names are not in the library or the tool.
#pragma once

#ifndef ZEL_FAULT_SWITCHES
#define ZEL_FAULT_SWITCHES 0
#endif

namespace zu::fault {

// Whether this build has the switches; tests that need them skip otherwise.
inline constexpr bool kBuiltIn = ZEL_FAULT_SWITCHES != 0;

#if ZEL_FAULT_SWITCHES
// Called before a store write; true when this write is to fail.
bool FailThisWrite();
// Called after a store write that succeeded; may not return.
void NoteWrite();
// Called before the first store file is opened: with ZEL_FAULT_KILL_AT_IO set,
// puts a counting layer in front of SQLite's file system calls.
void InstallFileSwitch();
#else
inline bool FailThisWrite() { return false; }
inline void NoteWrite() {}
inline void InstallFileSwitch() {}
#endif

}  // namespace zu::fault
