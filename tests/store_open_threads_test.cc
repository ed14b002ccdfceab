// Threads of an open: a store exactly as this system's last commit left it,
// and the relocation database, are opened on the calling thread alone; a
// store changed outside the system is checked in full, which runs its checks
// side by side on threads of their own, and still opens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <string>

#include "host/store_file.h"
#include "support/reliability_support.h"
#include "support/test_support.h"

#ifdef __linux__
#include <dlfcn.h>
#include <pthread.h>

namespace {
std::atomic<int> g_threads_started{0};
}  // namespace

// Every thread of this process starts here (std::thread, SQLite): counted,
// then started by the C library's own pthread_create.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  ++g_threads_started;
  return real(thread, attributes, start, argument);
}
#endif

namespace {

class StoreOpenThreadsTest : public zel_test::SampleProjectSuite {
 protected:
  void TearDown() override { zu::StoreFile::CloseAll(); }

  // The threads an open of the store at path started; fails the test when
  // the store does not open.
  static int ThreadsOfOpen(const std::string& path) {
#ifdef __linux__
    zu::StoreFile::CloseAll();
    const int before = g_threads_started.load();
    zu::OpenStatus status;
    EXPECT_NE(zu::StoreFile::Open(path, /*create=*/false, &status), nullptr)
        << path << ": " << status.message;
    const int started = g_threads_started.load() - before;
    zu::StoreFile::CloseAll();
    return started;
#else
    (void)path;
    return 0;
#endif
  }

  zel_test::TempDir tmp_;
};

TEST_F(StoreOpenThreadsTest, ASealedStoreOpensWithoutAThreadAndAChangedOneIsCheckedOnThreads) {
#ifndef __linux__
  GTEST_SKIP() << "threads are counted through the C library's pthread_create";
#endif
  const std::string dir = tmp_ / "project";
  FreshCopy(dir);
  for (const std::string& path : {dir + "/STD", dir + "/INDEXING.DAT", Cache() + "/ZEL"})
    EXPECT_EQ(ThreadsOfOpen(path), 0) << path << " was checked in full";

  // A write of SQLite's own from outside the system: the seal no longer
  // describes the file, so the full check runs, on its threads.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/STD").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE fields SET number = number + 1 WHERE kind = 2", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_GT(ThreadsOfOpen(dir + "/STD"), 0) << "the changed store was not checked in full";
  EXPECT_EQ(ThreadsOfOpen(dir + "/INDEXING.DAT"), 0);
}

}  // namespace
