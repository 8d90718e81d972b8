// The index subcommands of zentavo-db: index, reindex and seek.
#pragma once

#include "command.h"

namespace zentavo::cli {

inline constexpr OptionDef kIndexOptions[] = {{"--for", true}, {"--descending", false}, {"--unique", false}};
inline constexpr OptionDef kSeekOptions[] = {{"--near", false}};

int runIndex(Invocation& call, const Arguments& args);
int runReindex(Invocation& call, const Arguments& args);
int runSeek(Invocation& call, const Arguments& args);

}  // namespace zentavo::cli
