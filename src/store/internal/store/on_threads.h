// Work split over a few threads of its own, for the store's bulk steps (sorts,
// leaf packing) that run where no event loop waits.
#pragma once

#include <exception>
#include <thread>
#include <vector>

namespace zentavo::store {

// Runs fn(0) .. fn(count - 1) on `count` threads, the calling thread running
// fn(0), and rethrows the first failure once all are done.
template <class Fn>
void onThreads(unsigned count, Fn fn) {
  if (count == 0) return;
  std::vector<std::exception_ptr> failures(count);
  auto guarded = [&](unsigned t) {
    try {
      fn(t);
    } catch (...) {
      failures[t] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count - 1);
  try {
    for (unsigned t = 1; t < count; ++t) threads.emplace_back(guarded, t);
  } catch (...) {
    for (std::thread& th : threads) th.join();
    throw;
  }
  guarded(0);
  for (std::thread& th : threads) th.join();
  for (const std::exception_ptr& e : failures)
    if (e) std::rethrow_exception(e);
}

}  // namespace zentavo::store
