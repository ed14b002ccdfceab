// The handoff between a producing and a consuming thread: every item in
// order across chunks, the producer's error after its items, and a consumer
// that gives up stopping a producer that waits on a full queue.
#include "host/handoff_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Queue = zu::HandoffQueue<std::unique_ptr<int>>;

// Many more items than fit in flight, so the producer waits for the consumer.
constexpr int kItems = static_cast<int>(Queue::kChunkItems * Queue::kMaxWaitingChunks * 5 + 7);

TEST(HandoffQueue, HandsEveryItemInOrderAndThenTheProducersError) {
  for (const bool fails : {false, true}) {
    Queue queue;
    std::thread producer([&] {
      for (int i = 0; i < kItems; ++i) queue.Put(std::make_unique<int>(i));
      queue.Finish(fails ? std::make_exception_ptr(std::runtime_error("cut off"))
                         : std::exception_ptr());
    });
    std::vector<std::unique_ptr<int>> chunk;
    int next = 0;
    while (queue.Take(chunk)) {
      EXPECT_FALSE(chunk.empty());
      for (const auto& item : chunk) EXPECT_EQ(*item, next++);
    }
    producer.join();
    EXPECT_EQ(next, kItems);
    const std::exception_ptr error = queue.error();
    ASSERT_EQ(error != nullptr, fails);
    if (fails) {
      EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    }
  }
}

TEST(HandoffQueue, AbandonStopsAProducerWaitingOnAFullQueue) {
  Queue queue;
  int put = 0;
  bool stopped = false;
  std::thread producer([&] {
    try {
      for (; put < kItems; ++put) queue.Put(std::make_unique<int>(put));
    } catch (const zu::HandoffAbandoned&) {
      stopped = true;
    }
    queue.Finish(nullptr);
  });
  std::vector<std::unique_ptr<int>> chunk;
  ASSERT_TRUE(queue.Take(chunk));
  EXPECT_EQ(*chunk.front(), 0);
  queue.Abandon();
  producer.join();
  EXPECT_TRUE(stopped);
  EXPECT_LT(put, kItems);
  // Nothing more is handed over once abandoned.
  EXPECT_FALSE(queue.Take(chunk));
}

}  // namespace
