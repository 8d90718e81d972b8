// What windows other than the schedule window write into the year diary, and
// what the schedule window hands the windows it opens so that they may.
//
// A write is told on the workspace's diary-written signal; the schedule window
// subscribes and redraws its lists itself. The day and contact a copy is dated
// with come from the target the schedule window handed when it opened the
// writer, read when the write happens.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/diary/diary_lists.h"
#include "core/forms/change_signal.h"
#include "store/workspace.h"

namespace zentavo::core {

enum class DiaryWrite {
  PersonalRow,   // a row appended to the personal list ("diary1")
  AgreementRow,  // a row appended to the agreement list ("diary2")
  Expansion,     // the year's anniversaries expanded into `mdiary`
};

using DiaryWrittenSignal = ChangeSignal<DiaryWrite>;
inline DiaryWrittenSignal& diaryWritten(const store::Workspace& ws) { return signalOf<DiaryWrittenSignal>(&ws); }

// The schedule's chosen day and current contact.
struct SchedulePlace {
  std::string day;
  std::string contactCode;
  std::string contactName;
};

// What the schedule window hands the past-data search and the anniversary
// editor when it opens them. `place` gives nullopt once the schedule window is
// gone; `copied` is its reaction to a row copied into one of its lists (it
// comes forward with that list focused), after the signal was told.
struct ScheduleTarget {
  std::function<std::optional<SchedulePlace>()> place{};
  std::function<void(DiaryList)> copied{};

  std::optional<SchedulePlace> now() const { return place ? place() : std::nullopt; }
};

}  // namespace zentavo::core
