// Waiting on another process in the tests that run the real program: a
// condition polled until it holds or the limit passes.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zentavo::testing {

inline bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

}  // namespace zentavo::testing
