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
//   ZEL_FAULT_KILL_AT_SWAP=N         the process kills itself right before its
//                                    Nth step of swapping a project's files in
//                                    (each rename, unlink and sync of an
//                                    import, or of finishing a killed one)
//   ZEL_FAULT_KILL_AFTER_COMMIT=N    the process kills itself at the Nth step
//                                    after a run's commit: 1 right after the
//                                    commit, 2 after its report is placed, 3
//                                    after its changes file, 4 after its
//                                    review page (each step it has)
//   ZEL_FAULT_DIR_SYNC_EIO=N         SQLite's Nth deletion that syncs the
//                                    directory (the commit point of a run over
//                                    two files) deletes, then reports EIO from
//                                    the directory's sync
//   ZEL_FAULT_OPEN_EIO=NAME          SQLite's every open of a store file whose
//                                    name (the last part of its path) is NAME
//                                    fails with EIO, as on a failing disk: the
//                                    file is there, but cannot be read
//   ZEL_FAULT_THROW_IN_RUN=N         the Nth store write begun while the
//                                    variable is set throws, as a fault of the
//                                    library would (std::runtime_error;
//                                    "bad_alloc:N": std::bad_alloc). Read at
//                                    every write, so a test can set it in its
//                                    own process right before the call; after
//                                    a throw the count starts again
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
// Called before a store write; true when this write is to fail. May throw
// (ZEL_FAULT_THROW_IN_RUN).
bool FailThisWrite();
// Called after a store write that succeeded; may not return.
void NoteWrite();
// Called before each step of a project file swap; may not return.
void NoteSwapStep();
// Called after a run's commit and after each output it then places; may not
// return.
void NotePlacingStep();
// Called before the first store file is opened: with ZEL_FAULT_KILL_AT_IO,
// ZEL_FAULT_DIR_SYNC_EIO or ZEL_FAULT_OPEN_EIO set, puts a layer in front of
// SQLite's file system calls.
void InstallFileSwitch();
#else
inline bool FailThisWrite() { return false; }
inline void NoteWrite() {}
inline void NoteSwapStep() {}
inline void NotePlacingStep() {}
inline void InstallFileSwitch() {}
#endif

}  // namespace zu::fault
