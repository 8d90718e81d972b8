// The card file's exchange subcommands of zentavo-db: vcard (cards out and in as
// vCard 4.0) and ics (anniversaries and agreements as iCalendar events). They
// use the contact and diary rules of the core layer; a build without it, or
// without libical for ics, refuses them with a message.
#pragma once

#include "command.h"

namespace zentavo::cli {

inline constexpr OptionDef kVcardOptions[] = {{"--group", true}};
inline constexpr OptionDef kIcsOptions[] = {{"--from", true}, {"--to", true}, {"--dir", true}};

int runVcard(Invocation& call, const Arguments& args);
int runIcs(Invocation& call, const Arguments& args);

}  // namespace zentavo::cli
