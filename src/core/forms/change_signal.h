// A document's change signal: views subscribe, the document notifies what an
// operation changed, and every subscriber hears it. A subscription ends when
// its handle goes (a closed window stops listening by itself); a subscriber
// may end its own or another's subscription while it is being called.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zentavo::core {

template <class Event>
class ChangeSignal {
  struct Slot {
    std::uint64_t id;
    std::shared_ptr<std::function<void(const Event&)>> call;
  };
  struct Slots {
    std::vector<Slot> list;
    std::uint64_t next = 1;
  };

 public:
  class Subscription {
   public:
    Subscription() = default;
    Subscription(std::weak_ptr<Slots> from, std::uint64_t id) : m_slots(std::move(from)), m_id(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
      if (this != &other) {
        end();
        m_slots = std::move(other.m_slots);
        m_id = std::exchange(other.m_id, 0);
      }
      return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { end(); }
    void end() {
      if (auto held = m_slots.lock())
        std::erase_if(held->list, [this](const Slot& s) { return s.id == m_id; });
      m_slots.reset();
      m_id = 0;
    }

   private:
    std::weak_ptr<Slots> m_slots;
    std::uint64_t m_id = 0;
  };

  [[nodiscard]] Subscription subscribe(std::function<void(const Event&)> call) {
    const std::uint64_t id = m_slots->next++;
    m_slots->list.push_back({id, std::make_shared<std::function<void(const Event&)>>(std::move(call))});
    return Subscription(m_slots, id);
  }

  // Calls every subscriber that is still subscribed when its turn comes.
  void notify(const Event& event) const {
    std::vector<Slot> now = m_slots->list;
    for (const Slot& s : now) {
      const bool live = std::any_of(m_slots->list.begin(), m_slots->list.end(),
                                    [&](const Slot& l) { return l.id == s.id; });
      if (live) (*s.call)(event);
    }
  }

  std::size_t subscribers() const { return m_slots->list.size(); }

 private:
  std::shared_ptr<Slots> m_slots = std::make_shared<Slots>();
};

// The signal of a kind that belongs to an owner (a workspace) for the
// program's life: a view that subscribes before anything writes hears every
// writer made later.
template <class Signal>
Signal& signalOf(const void* owner) {
  static std::map<const void*, std::unique_ptr<Signal>> held;
  std::unique_ptr<Signal>& s = held[owner];
  if (!s) s = std::make_unique<Signal>();
  return *s;
}

}  // namespace zentavo::core
