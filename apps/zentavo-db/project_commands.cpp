#include "project_commands.h"

#ifdef ZENTAVO_DB_WITH_SCHEMA
#include "core/schema/schema.h"
#include "core/projects/project_check.h"
#include "store/error.h"
#include "store/table.h"
#endif

namespace zentavo::cli {

int runCheckProjects([[maybe_unused]] Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 1) throw UsageError("check-projects takes a program directory");
#ifdef ZENTAVO_DB_WITH_SCHEMA
  const std::string& dir = args.positionals[0];
  call.table = dir;
  // Opened first as the program opens them, so that what a dead writer left
  // unfinished is undone (and said) before the sums are read; a directory that
  // cannot be written is checked as it lies.
  for (const char* name : {"wpjt", "wpjt11", "wpjt12", "wpjt2", "wpjt21", "wpjt22", "wdpjt", "mpjt"}) {
    try {
      store::Table::open(core::schemaTable(name).path(dir), store::OpenMode::Shared);
    } catch (const store::Error& e) {
      if (e.code() != store::ErrorCode::Io && e.code() != store::ErrorCode::FileInUse) throw;
    }
  }
  const std::vector<core::ProjectFault> faults = core::checkProjects(dir);
  for (const core::ProjectFault& f : faults) call.out.write(f.text + "\n");
  return faults.empty() ? kExitOk : kExitDamaged;
#else
  throw Refused("this zentavo-db was built without the project rules");
#endif
}

}  // namespace zentavo::cli
