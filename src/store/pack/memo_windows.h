// The old memo file as the pack reads it (see the class).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/byte_order.h"
#include "store/error.h"
#include "store/memo_file.h"

namespace zentavo::store::pack {

// The old memo file read through large windows for the pack: each memo comes
// with a hold on the window it lies in, so that it can be copied out on another
// thread after the reading has moved on; windows let go come back for reuse.
// Memos mostly lie in row order; one behind the window or far ahead of it (a
// memo written again since, say) is read on its own and the window stays.
class MemoWindows {
 public:
  // A memo's bytes and type, and the hold that keeps the bytes (the window's,
  // or the memo's own), valid until the next call.
  struct Memo {
    std::string_view bytes;
    std::uint32_t type = kMemoTypeText;
    const std::shared_ptr<const std::string>* hold = nullptr;
  };
  explicit MemoWindows(const MemoFile& memo) : m_memo(memo), m_size(memo.fileSize()), m_blockSize(memo.blockSize()) {}

  // Starts bringing the head of the memo at `block` into the cache, when it
  // lies in the window.
  void prefetch(std::uint32_t block) const {
    const std::uint64_t offset = std::uint64_t{block} * m_blockSize;
    if (block != 0 && inWindow(offset, 8)) __builtin_prefetch(m_window->data() + (offset - m_start));
  }

  Memo at(std::uint32_t block) {
    const std::uint64_t offset = std::uint64_t{block} * m_blockSize;
    if (offset >= kFptHeaderSize && offset + 8 <= m_size) {
      if (!inWindow(offset, 8)) {
        if (m_window && (offset < m_start || offset >= m_start + m_window->size() + kWindow)) return alone(block);
        load(offset);
      }
      std::uint64_t length = be32(m_window->data() + (offset - m_start) + 4);
      if (!inWindow(offset + 8, length) && 8 + length <= kWindow && offset + 8 + length <= m_size) load(offset);
      if (inWindow(offset + 8, length)) {
        const char* head = m_window->data() + (offset - m_start);
        return {std::string_view(head + 8, static_cast<std::size_t>(length)), be32(head), &m_window};
      }
    }
    // Longer than a window, or not within the file (whose reading names the fault).
    return alone(block);
  }

 private:
  static constexpr std::size_t kWindow = 4u << 20;
  Memo alone(std::uint32_t block) {
    MemoFile::Block read = m_memo.read(block);
    m_alone = std::make_shared<const std::string>(std::move(read.data));
    return {std::string_view(*m_alone), read.type, &m_alone};
  }
  bool inWindow(std::uint64_t at, std::uint64_t length) const {
    return m_window && at >= m_start && at + length <= m_start + m_window->size();
  }
  void load(std::uint64_t offset) {
    std::string bytes;
    {
      std::lock_guard lock(m_spares->mutex);
      if (!m_spares->free.empty()) {
        bytes = std::move(m_spares->free.back());
        m_spares->free.pop_back();
      }
    }
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, m_size - offset)));
    if (m_memo.readAt(offset, std::as_writable_bytes(std::span(bytes.data(), bytes.size()))) != bytes.size())
      throwError(ErrorCode::Corrupt, m_memo.path().string() + ": memo file shorter than it was");
    m_window = std::shared_ptr<const std::string>(new std::string(std::move(bytes)), [spares = m_spares](const std::string* done) {
      std::lock_guard lock(spares->mutex);
      if (spares->free.size() < 8) spares->free.push_back(std::move(*const_cast<std::string*>(done)));
      delete done;
    });
    m_start = offset;
  }

  struct Spares {
    std::mutex mutex;
    std::vector<std::string> free;
  };
  const MemoFile& m_memo;
  std::uint64_t m_size;
  std::uint64_t m_blockSize;
  std::shared_ptr<Spares> m_spares = std::make_shared<Spares>();
  std::shared_ptr<const std::string> m_window;
  std::shared_ptr<const std::string> m_alone;
  std::uint64_t m_start = 0;
};

}  // namespace zentavo::store::pack
