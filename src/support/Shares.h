// Work shared out between threads: the few passes that a big board makes long share their
// records out in runs, one per thread, and put the results together in order afterwards.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

namespace skelvane {

// Runs work(0) to work(count - 1) at the same time, work(0) on the calling thread, and returns
// when all of them have. work must not throw.
template <class Work>
void RunShares(int count, const Work& work) {
  std::vector<std::thread> threads;
  for (int i = 1; i < count; ++i) threads.emplace_back([&work, i] { work(i); });
  work(0);
  for (std::thread& thread : threads) thread.join();
}

// The first of `count` equal runs of `size` records that share number `i` takes.
constexpr std::int64_t ShareBegin(std::int64_t size, int count, int i) { return size * i / count; }

}  // namespace skelvane
