// A document over a window's model whose operations already return what they
// changed: perform() runs one of them and tells every view that subscribed,
// so a window (and any second view of the same model) redraws from what it
// hears and no view redraws another.
#pragma once

#include <functional>
#include <utility>

#include "core/forms/document.h"

namespace zentavo::core {

template <class Model, class Kind, class Request = int>
class ModelDocument : public Document<Kind, Request> {
 public:
  using ChangeSet = Changes<Kind>;

  template <class... Args>
  explicit ModelDocument(Args&&... args) : m_model(std::forward<Args>(args)...) {}

  Model& model() { return m_model; }
  const Model& model() const { return m_model; }

  // Runs an operation of the model and tells its changes. An operation that
  // runs another through perform() is told once, when the outermost ends.
  ChangeSet perform(const std::function<ChangeSet()>& operation) {
    ++m_depth;
    ChangeSet changes;
    try {
      changes = operation();
    } catch (...) {
      // A failed operation tells nothing, its inner operations' changes
      // included; the view repairs what it shows (notify()).
      if (--m_depth == 0) m_pending = ChangeSet{};
      throw;
    }
    if (--m_depth > 0) {
      m_pending |= changes;
      return changes;
    }
    changes |= std::exchange(m_pending, ChangeSet{});
    return this->tell(changes);
  }
  // Tells changes that came about outside an operation (a failed one's
  // repair, a control's own edit).
  ChangeSet notify(ChangeSet changes) { return this->tell(changes); }

 private:
  Model m_model;
  int m_depth = 0;
  ChangeSet m_pending;
};

}  // namespace zentavo::core
