#include "project_commands.h"

#ifdef ZENTAVO_DB_WITH_SCHEMA
#include "core/projects/project_check.h"
#endif

namespace zentavo::cli {

int runCheckProjects([[maybe_unused]] Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 1) throw UsageError("check-projects takes a program directory");
#ifdef ZENTAVO_DB_WITH_SCHEMA
  const std::string& dir = args.positionals[0];
  call.table = dir;
  const std::vector<core::ProjectFault> faults = core::checkProjects(dir);
  for (const core::ProjectFault& f : faults) call.out.write(f.text + "\n");
  return faults.empty() ? kExitOk : kExitDamaged;
#else
  throw Refused("this zentavo-db was built without the project rules");
#endif
}

}  // namespace zentavo::cli
