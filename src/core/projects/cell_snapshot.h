// A protocol cell that remembers a typed snapshot of its row when it gets the
// focus (the record number, the old name, the old quantity as a number) and
// hands it to its handling; nullptr when the cell never got the focus.
#pragma once

#include <functional>
#include <optional>

#include "core/forms/edit_protocol.h"

namespace zentavo::core {

template <class Snapshot>
EditProtocol::Cell snapshotCell(std::function<std::optional<Snapshot>()> take,
                                std::function<void(const Snapshot*)> handle) {
  return {[take = std::move(take), handle]() -> EditProtocol::Handling {
            return [held = take(), handle] { handle(held ? &*held : nullptr); };
          },
          [handle] { handle(nullptr); }};
}

}  // namespace zentavo::core
