// The pack's writing thread (see the class).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/file.h"

namespace zentavo::store::pack {

// Writes buffers to the packed files, and runs other steps of the pack handed
// to it, on a thread of its own in the order they come, so that the packing
// thread goes on meanwhile; at most kAhead bytes wait at once. A step that
// fails is rethrown on the packing thread at its next call, and what was
// queued after it is dropped. Destroyed, it waits for the step under way and
// drops the rest.
class WriteBehind {
 public:
  WriteBehind() : m_thread([this] { run(); }) {}
  ~WriteBehind() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
      m_jobs.clear();
    }
    m_ready.notify_all();
    m_thread.join();
  }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Bytes shared with others (the index's key threads read the same rows).
  void write(File& file, std::uint64_t offset, std::shared_ptr<const std::string> bytes) {
    const std::size_t size = bytes->size();
    queue({&file, offset, std::move(bytes), {}, {}, 0}, size);
  }
  // Bytes of its own; gives back a spent buffer to fill again, when one is back.
  std::string write(File& file, std::uint64_t offset, std::string bytes) {
    const std::size_t size = bytes.size();
    queue({&file, offset, {}, std::move(bytes), {}, 0}, size);
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) return {};
    std::string spare = std::move(m_spare.back());
    m_spare.pop_back();
    return spare;
  }
  // Runs `call` once what was queued before it is done (a sync, say); `weight`
  // counts as bytes waiting until it has run.
  void then(std::function<void()> call, std::size_t weight = 0) {
    queue({nullptr, 0, {}, {}, std::move(call), weight}, weight);
  }
  // Waits until every write queued is done (calls queued may still run);
  // rethrows the first failure.
  void waitForWrites() {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_writes == 0; });
    if (m_failure) std::rethrow_exception(m_failure);
  }
  // Waits until everything queued is done; rethrows the first failure.
  void wait() {
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
    if (m_failure) std::rethrow_exception(m_failure);
  }

 private:
  static constexpr std::size_t kAhead = 16u << 20;
  struct Job {
    File* file = nullptr;
    std::uint64_t offset = 0;
    std::shared_ptr<const std::string> shared;
    std::string owned;
    std::function<void()> call;  // in place of a write
    std::size_t weight = 0;      // of a call
  };

  void queue(Job job, std::size_t size) {
    {
      std::unique_lock lock(m_mutex);
      m_room.wait(lock, [&] { return m_failure || m_queued == 0 || m_queued + size <= kAhead; });
      if (m_failure) std::rethrow_exception(m_failure);
      m_queued += size;
      if (!job.call) ++m_writes;
      m_jobs.push_back(std::move(job));
    }
    m_ready.notify_one();
  }

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
      }
      std::exception_ptr failed;
      const std::string& bytes = job.shared ? *job.shared : job.owned;
      try {
        if (job.call) {
          job.call();
        } else {
          job.file->writeAt(job.offset, asBytes(bytes));
          // On its way to the disk now, so that the sync before the commit
          // finds little left to write.
          job.file->startWriteback(job.offset, bytes.size());
        }
      } catch (...) {
        failed = std::current_exception();
      }
      {
        std::lock_guard lock(m_mutex);
        m_busy = false;
        m_queued -= job.call ? job.weight : bytes.size();
        if (!job.call) --m_writes;
        if (failed && !m_failure) m_failure = failed;
        if (m_failure) {
          m_jobs.clear();
          m_queued = 0;
          m_writes = 0;
        }
        if (!job.shared && job.owned.capacity() > 0 && m_spare.size() < 2) {
          job.owned.clear();
          m_spare.push_back(std::move(job.owned));
        }
      }
      m_room.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;  // a job came, or stop
  std::condition_variable m_room;   // a job is done
  std::deque<Job> m_jobs;
  std::vector<std::string> m_spare;
  std::size_t m_queued = 0;
  std::size_t m_writes = 0;  // writes queued or under way
  bool m_busy = false;
  bool m_stopping = false;
  std::exception_ptr m_failure;
  std::thread m_thread;
};

}  // namespace zentavo::store::pack
