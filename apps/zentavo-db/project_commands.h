// The working projects' subcommand of zentavo-db: check-projects, which checks
// that every project of a program directory holds together (the sums of its
// resource rows and steps, and the steps its rows name). It uses the project
// rules of the core layer; a build without it refuses it with a message.
#pragma once

#include "command.h"

namespace zentavo::cli {

int runCheckProjects(Invocation& call, const Arguments& args);

}  // namespace zentavo::cli
