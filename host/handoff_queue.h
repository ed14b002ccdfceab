// Items handed from one producing thread to one consuming thread, in order,
// a chunk at a time, with a bound on what waits between them.
//
// The producer Puts items and ends with Finish (with the error that ended it,
// if any); the consumer Takes chunks until none is left, and then learns that
// error, so an error is seen after every item produced before it. A consumer
// that gives up calls Abandon: a Put then throws HandoffAbandoned (the
// producer stops at once), and nothing more is handed over. A Put waits while
// kMaxWaitingChunks chunks wait, so the items in flight stay bounded. The
// chunks the consumer is done with go back to the producer, which destroys
// them: memory is freed by the thread that made it (cheaper for the C
// library's allocator), and not on the consumer's time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace zu {

// Thrown by Put once the consumer has abandoned the handoff.
struct HandoffAbandoned {};

template <typename Item>
class HandoffQueue {
 public:
  static constexpr std::size_t kChunkItems = 128;
  static constexpr std::size_t kMaxWaitingChunks = 16;

  // Producer: adds item; throws HandoffAbandoned once the consumer gave up.
  void Put(Item item) {
    filling_.push_back(std::move(item));
    if (filling_.size() >= kChunkItems) Hand(false, nullptr);
  }
  // Producer: hands over what is left, then the end (error: what stopped the
  // producer, null when it reached its end). Never throws HandoffAbandoned.
  void Finish(std::exception_ptr error) noexcept {
    try {
      Hand(true, std::move(error));
    } catch (...) {
      // Abandoned: the consumer wants nothing more.
    }
  }

  // Consumer: the next chunk in order (waiting for it), in place of the one
  // chunk held, which goes back to the producer; false once every chunk was
  // taken and the producer finished.
  bool Take(std::vector<Item>& chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!chunk.empty() && !finished_) used_.push_back(std::move(chunk));
    chunk.clear();
    changed_.wait(lock, [this] { return !waiting_.empty() || finished_; });
    if (waiting_.empty()) return false;
    chunk = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    return true;
  }
  // Consumer, after Take returned false: the error the producer finished with.
  std::exception_ptr error() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }
  // Consumer: gives up; a waiting or later Put throws HandoffAbandoned.
  void Abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    waiting_.clear();
    changed_.notify_all();
  }

 private:
  void Hand(bool last, std::exception_ptr error) {
    std::vector<std::vector<Item>> used;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return abandoned_ || waiting_.size() < kMaxWaitingChunks; });
      if (abandoned_) {
        filling_.clear();
        if (!last) throw HandoffAbandoned{};
      } else if (!filling_.empty()) {
        waiting_.push_back(std::move(filling_));
        filling_.clear();
      }
      used.swap(used_);
      if (last) {
        finished_ = true;
        error_ = std::move(error);
      }
      changed_.notify_all();
    }
    // Destroyed out of the lock; one goes on as the next chunk's room.
    if (!last && !used.empty()) {
      filling_ = std::move(used.back());
      filling_.clear();
    }
  }

  std::vector<Item> filling_;  // the producer's own, not yet handed over
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<Item>> waiting_;
  std::vector<std::vector<Item>> used_;  // taken and done with
  bool finished_ = false;
  bool abandoned_ = false;
  std::exception_ptr error_;
};

}  // namespace zu
