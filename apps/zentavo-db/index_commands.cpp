// index builds a tag from the rows at once (the table opened exclusively, since
// a new tag must not miss rows that others append meanwhile); reindex rebuilds
// every tag; seek looks a key up on a tag as the program's seeks do: the first
// key that begins with KEY, or with --near the next higher key.
#include "index_commands.h"

#include <algorithm>
#include <cctype>

#include "layout.h"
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

namespace {

store::TagDef tagDef(const store::CdxTagInfo& info) {
  return {info.name, info.keyExpression, info.forExpression, info.descending, info.unique};
}

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

int runReindex(Invocation& call, const Arguments& args) {
  if (args.positionals.size() != 1) throw UsageError("reindex needs TABLE");
  call.table = args.positionals[0];
  const std::filesystem::path path = args.positionals[0];
  std::shared_ptr<store::Table> table;
  std::string damage;
  try {
    table = store::Table::open(path, store::OpenMode::Exclusive);
  } catch (const store::Error& e) {
    // A missing or damaged index is what reindex is for; a damaged table is not.
    if (e.code() != store::ErrorCode::Corrupt) throw;
    table = store::Table::openWithoutIndex(path, store::OpenMode::Exclusive);
    damage = e.what();
  }
  const auto layout = layoutTags(table->dbf());
  if (damage.empty()) {
    std::vector<store::TagDef> tags;
    for (const store::CdxTagInfo& info : table->tags()) tags.push_back(tagDef(info));
    bool short_ = false;
    for (const store::TagDef& want : layout.value_or(std::vector<store::TagDef>{})) {
      if (std::none_of(tags.begin(), tags.end(), [&](const store::TagDef& t) { return sameName(t.name, want.name); })) {
        tags.push_back(want);
        short_ = true;
      }
    }
    if (tags.empty()) throw Refused("the table has no index tags");
    if (short_) {
      table->rebuildIndex(tags);
      call.out.write(call.table + ": added the tags of the table's layout that the index lacked\n");
    } else {
      table->reindex();
    }
    return kExitOk;
  }
  // The tags come from the table's layout, else from what the damaged file still lists.
  std::vector<store::TagDef> tags;
  const char* source = "the table's layout";
  if (layout) {
    tags = *layout;
  } else if (auto cdx = store::findSibling(path, ".cdx")) {
    try {
      for (const store::CdxTagInfo& info : store::CdxFile::open(*cdx, false).tags()) tags.push_back(tagDef(info));
      source = "the tag list of the damaged index";
    } catch (const store::Error&) {
      tags.clear();
    }
  }
  if (tags.empty())
    throw Refused(damage + "; its tags are not known here, so build them again with zentavo-db index");
  table->rebuildIndex(tags);
  call.out.write(call.table + ": rebuilt the structural index from " + source + " (" + std::to_string(tags.size()) +
                 " tags)\n");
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
