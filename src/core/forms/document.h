// A document: the model a window shows, whose every operation returns what it
// changed (Changes<Kind>) and tells every view that subscribed, so that two
// views of one document stay alike and no view tells another to redraw.
//
// What a view is asked to do beyond redrawing (move the focus, open a picker
// or lookup) is a request, a value of the document's own Request type, heard
// apart from the changes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "core/forms/changes.h"

namespace zentavo::core {

template <class Kind, class Request = int>
class Document {
 public:
  using ChangeSet = Changes<Kind>;
  using Listener = std::function<void(ChangeSet)>;
  using RequestListener = std::function<void(const Request&)>;

  // Hearing lasts as long as the subscription is held.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
      end();
      m_views = std::move(other.m_views);
      m_id = other.m_id;
      return *this;
    }
    ~Subscription() { end(); }
    void end() {
      if (auto views = m_views.lock()) {
        views->changes.erase(m_id);
        views->requests.erase(m_id);
      }
      m_views.reset();
    }

   private:
    friend class Document;
    Subscription(std::weak_ptr<typename Document::Views> views, int id) : m_views(std::move(views)), m_id(id) {}
    std::weak_ptr<typename Document::Views> m_views;
    int m_id = 0;
  };

  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  virtual ~Document() = default;

  [[nodiscard]] Subscription subscribe(Listener changes, RequestListener requests = {}) {
    const int id = ++m_views->last;
    m_views->changes.emplace(id, std::move(changes));
    if (requests) m_views->requests.emplace(id, std::move(requests));
    return Subscription(m_views, id);
  }

 protected:
  // Tells every view the changes (none when empty) and gives them back, so an
  // operation ends with `return tell(changes);`.
  ChangeSet tell(ChangeSet changes) {
    if (!changes) return changes;
    // A view that ends its subscription while hearing must not break the walk.
    auto listeners = m_views->changes;
    for (auto& [id, listener] : listeners)
      if (m_views->changes.count(id)) listener(changes);
    return changes;
  }
  void ask(const Request& request) {
    auto listeners = m_views->requests;
    for (auto& [id, listener] : listeners)
      if (m_views->requests.count(id)) listener(request);
  }

 private:
  struct Views {
    std::map<int, Listener> changes;
    std::map<int, RequestListener> requests;
    int last = 0;
  };
  std::shared_ptr<Views> m_views = std::make_shared<Views>();
};

}  // namespace zentavo::core
