// index builds a tag from the rows at once (the table opened exclusively, since
// a new tag must not miss rows that others append meanwhile); reindex rebuilds
// every tag; seek looks a key up on a tag as the program's seeks do: the first
// key that begins with KEY, or with --near the next higher key.
#include "index_commands.h"

#include "store/workspace.h"
#include "store/error.h"

namespace zentavo::cli {

int runIndex(Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 3) throw UsageError("index needs TABLE TAG \"EXPR\"");
  call.table = args.positionals[0];
  auto table = store::Table::open(args.positionals[0], store::OpenMode::Exclusive);
  store::TagDef def;
  def.name = args.positionals[1];
  def.key = args.positionals[2];
  def.forCondition = args.option("--for").value_or("");
  def.descending = args.has("--descending");
  def.unique = args.has("--unique");
  table->createTag(def);
  table->dbf().flush();
  return kExitOk;
}

int runReindex(Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 1) throw UsageError("reindex needs TABLE");
  call.table = args.positionals[0];
  auto table = store::Table::open(args.positionals[0], store::OpenMode::Exclusive);
  if (!table->hasIndex()) throw Refused("the table has no index tags");
  table->reindex();
  return kExitOk;
}

int runSeek(Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 3) throw UsageError("seek needs TABLE TAG KEY");
  call.table = args.positionals[0];
  store::Workspace ws;
  store::Cursor& c = ws.use(args.positionals[0], "t", store::OpenMode::ReadOnly);
  c.setOrder(args.positionals[1]);
  bool near = args.has("--near");
  bool found = c.seek(args.positionals[2], near);
  if (c.eof() || (!found && !near))
    call.out.write("eof\n");
  else
    call.out.write(std::to_string(c.recno()) + "\n");
  return kExitOk;
}

}  // namespace zentavo::cli
