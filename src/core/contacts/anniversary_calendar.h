// Anniversaries and agreements for phone and desktop calendars. Those cannot
// repeat an event by the lunar calendar, so every occurrence is given as its own
// all-day event on its solar date, expanded exactly as the year diary is (the
// same expansion, run into a scratch copy of the year diary, so the card file's
// own `mdiary` is not touched). Each event's UID is made from the anniversary's
// identity (contact code and name) and the occurrence's date, so it is the same
// at every export and no two events share one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zentavo::core {

struct AnniversaryEvent {
  std::string uid;
  std::string date;         // yyyy.mm.dd
  std::string summary;      // the anniversary's name, with the contact's name when it has one
  std::string description;  // its remark
};

// The occurrences of the years from..to (each year expanded as the diary does;
// lunar dates of a year may fall early in the next), in date order. Reads
// diary/memorial, diary/calendar and basedata/customer below the program
// directory. Throws store::Error.
std::vector<AnniversaryEvent> anniversaryEvents(const std::filesystem::path& programDir, int fromYear, int toYear);

// The UID of an occurrence.
std::string anniversaryUid(const std::string& ctcode4, const std::string& item, const std::string& date);

}  // namespace zentavo::core
