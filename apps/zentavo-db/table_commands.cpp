// The table subcommands of zentavo-db: info, dump, create, append, replace,
// delete, recall, pack, zap and check. Reads open the table read-only, writes open
// it shared (so they work beside running programs), pack and zap exclusively.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "command.h"
#include "contact_commands.h"
#include "project_commands.h"
#include "csv.h"
#include "csv_stream.h"
#include "json_writer.h"
#include "index_commands.h"
#include "layout.h"
#include "store/workspace.h"
#include "store/dbf_table.h"
#include "store/error.h"

namespace zentavo::cli {

namespace {

using store::DbfTable;
using store::ErrorCode;
using store::FieldType;
using store::OpenMode;
using store::RecNo;

// Both bounds are inclusive. With min and max 1, no positional reports "too few" and two report
// "too many". Commands with an open-ended list compare the count themselves instead.
void requirePositionals(const Invocation& call, const Arguments& args, std::size_t min, std::size_t max) {
  if (args.positionals.size() < min || args.positionals.size() > max)
    throw UsageError(std::string(args.positionals.size() < min ? "too few" : "too many") + " arguments for " +
                     std::string(call.command));
}

// Names the table in error messages from here on and returns its path.
std::filesystem::path tableArgument(Invocation& call, const Arguments& args) {
  // at(0) needs one positional, so each command checks its count before calling this. The name is
  // set before the table is opened, so a failing open can already be reported with it.
  call.table = args.positionals.at(0);
  return args.positionals.at(0);
}

// The mask keeps two hex digits at most, so the text is four characters and a terminator: 3
// becomes "0x03".
std::string hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
  return buf;
}

// Strips blanks and tabs only; other white space stays. For " qty " b is 1 and e is 3, which gives
// "qty"; a text of nothing but blanks gives an empty string.
std::string trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The fields a user sees, in table order: all but the hidden _NullFlags.
std::vector<int> visibleFields(const DbfTable& table) {
  // Holds the table's own field indexes, not positions in this list, so callers can hand them
  // straight back to table.field().
  std::vector<int> out;
  for (int i = 0; i < table.fieldCount(); ++i)
    if (table.field(i).type != FieldType::NullFlags) out.push_back(i);
  return out;
}

// A field named by the user that may be written; throws NotFound or Invalid.
int writableField(const DbfTable& table, std::string_view name) {
  // Dump uses this for --fields as well, so the hidden field cannot be asked for by name there
  // either.
  int f = table.requireField(name);
  if (table.field(f).type == FieldType::NullFlags)
    store::throwError(ErrorCode::Invalid, "field " + table.field(f).name + " is kept by the table itself");
  return f;
}

// The whole text must be digits: "12x" stops at the x, short of the end, and is refused, as are an
// empty text and a number too large for RecNo. Zero is refused because record numbers start at 1.
RecNo parseRecno(std::string_view text) {
  RecNo value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size() || value == 0)
    throw UsageError("\"" + std::string(text) + "\" is not a record number");
  return value;
}

// Record numbers given on the command line, all checked against the table first.
std::vector<RecNo> existingRecnos(DbfTable& table, std::span<const std::string> texts) {
  // The complete list is parsed and checked before the caller gets any of it, so "delete T 3 999"
  // on a table of ten records fails before record 3 is marked.
  std::vector<RecNo> out;
  RecNo count = table.recordCount();
  for (const std::string& t : texts) {
    RecNo r = parseRecno(t);
    if (r > count)
      store::throwError(ErrorCode::NotFound, "record " + std::to_string(r) + " does not exist (the table has " +
                                                 std::to_string(count) + ")");
    out.push_back(r);
  }
  return out;
}

// Runs fn with the store error's message prefixed by `where` (after the table's
// name, which the store may have put first), keeping its code.
template <typename Fn>
void withContext(const DbfTable& table, const std::string& where, Fn&& fn) {
  try {
    fn();
  } catch (const store::Error& e) {
    std::string message = e.what();
    const std::string prefix = table.path().string() + ": ";
    if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
    throw store::Error(e.code(), where + ": " + message);
  }
}

// ---------------------------------------------------------------------------

int runInfo(Invocation& call, const Arguments& args) {
  requirePositionals(call, args, 1, 1);
  auto owner = store::Table::open(tableArgument(call, args), OpenMode::ReadOnly);
  // Borrowed from owner, which has to stay alive as long as this pointer is used. The same holds
  // in the other commands that open a store::Table.
  DbfTable* table = &owner->dbf();
  JsonWriter j;
  j.beginObject();
  j.key("type");
  j.value(hex(table->tableType()));
  j.key("codepage");
  j.value(hex(table->codePageMark()));
  j.key("records");
  j.value(static_cast<std::int64_t>(table->recordCount()));
  j.key("header_length");
  j.value(static_cast<std::int64_t>(table->headerLength()));
  j.key("record_length");
  j.value(static_cast<std::int64_t>(table->recordLength()));
  j.key("fields");
  j.beginArray();
  // The hidden field is left out here, but record_length above is the table's own figure, so the
  // listed lengths need not add up to it.
  for (int i : visibleFields(*table)) {
    const store::Field& f = table->field(i);
    j.beginObject();
    j.key("name");
    j.value(f.name);
    j.key("type");
    // The type goes out as a string of one character, the enum's own value.
    j.value(std::string(1, static_cast<char>(f.type)));
    j.key("length");
    j.value(static_cast<std::int64_t>(f.length));
    j.key("decimals");
    j.value(static_cast<std::int64_t>(f.decimals));
    j.endObject();
  }
  j.endArray();
  j.key("memo");
  // A table without a memo file gets null rather than a missing key, so the object has the same
  // keys for every table. Only the file name is given, not its directory.
  if (const store::MemoFile* memo = table->memoFile())
    j.value(memo->path().filename().string());
  else
    j.null();
  j.key("tags");
  j.beginArray();
  for (const store::CdxTagInfo& tag : owner->tags()) {
    j.beginObject();
    j.key("name");
    j.value(tag.name);
    j.key("key");
    j.value(tag.keyExpression);
    j.key("for");
    // An empty FOR expression means the tag has no condition, which is written as null and not as
    // an empty string.
    if (tag.forExpression.empty())
      j.null();
    else
      j.value(tag.forExpression);
    j.key("descending");
    j.value(tag.descending);
    j.key("unique");
    j.value(tag.unique);
    j.endObject();
  }
  j.endArray();
  j.endObject();
  call.out.write(j.text());
  return kExitOk;
}

// The second value tells whether the option takes an argument: --deleted is only tested for
// presence, the other three are read with their text.
constexpr OptionDef kDumpOptions[] = {{"--deleted", false}, {"--fields", true}, {"--order", true}, {"--filter", true}};

// Hands the rows to `emit` in the order of an ascending tag: entries a batch at a
// time, and the batch's records read together (DbfTable::readRecords: spans of
// near record numbers), so that a tag in about physical order costs about what
// a plain scan does. A batch whose rows lie spread thin over the file reads
// spans that pass over many rows it does not need, so the next batch is twice
// as long (up to kMaxBatchBytes of rows): the file is then read about once per
// batch, and a few times in all. The memos of the fields in `memoColumns` are
// read in record order too (where a table's memos mostly lie in the file),
// before the batch's rows go out in tag order with them: emit(row, memos),
// memos[m] the bytes for memoColumns[m].
template <class Emit>
void dumpInTagOrder(const store::CdxTag& tag, DbfTable& table, const std::vector<int>& memoColumns, Emit& emit) {
  constexpr std::size_t kFirstBatch = 65536;
  constexpr std::size_t kMaxBatchBytes = 32u << 20;
  const std::size_t length = table.recordLength();
  const std::size_t longest = std::max(kFirstBatch, kMaxBatchBytes / length);
  const std::size_t perRow = memoColumns.size();
  const store::MemoFile* memoFile = table.memoFile();
  std::size_t batchSize = kFirstBatch;
  std::vector<store::RecNo> recnos;
  DbfTable::ReadBuffers buffers;
  // The batch's memos: their blocks taken from the rows in tag order (the rows
  // are then read in the order they lie in memory), their bytes read in file
  // order one after another into `memoBytes`, and a view of each.
  std::vector<std::uint32_t> blocks;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  std::vector<std::string_view> memos;
  std::string rows, memoBytes, text;
  auto rowAt = [&](std::size_t i) {
    return store::RecordView{recnos[i], std::string_view(rows).substr(i * length, length)};
  };
  auto inContext = [&](std::size_t i, auto&& f) {
    try {
      f();
    } catch (const store::Error&) {
      withContext(table, "record " + std::to_string(recnos[i]), [&] { throw; });
    }
  };
  store::CdxPosition pos = tag.first();
  while (!pos.atEnd()) {
    tag.recnosFrom(pos, true, "", batchSize, recnos);
    const std::size_t n = recnos.size();
    table.readRecords(recnos, rows, buffers);
    const bool withMemos = perRow > 0 && memoFile;
    if (withMemos) {
      blocks.resize(n * perRow);
      for (std::size_t i = 0; i < n; ++i)
        inContext(i, [&] {
          for (std::size_t m = 0; m < perRow; ++m)
            blocks[i * perRow + m] = table.isNull(rowAt(i), memoColumns[m]) ? 0 : table.memoBlock(rowAt(i), memoColumns[m]);
        });
      places.assign(n * perRow, {0, 0});
      memoBytes.clear();
      // buffers.order: the batch's rows in file order.
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = buffers.order[k];
        for (std::size_t m = 0; m < perRow; ++m) {
          const std::uint32_t block = blocks[i * perRow + m];
          if (block == 0) continue;
          inContext(i, [&] { memoFile->readInto(block, text); });
          places[i * perRow + m] = {memoBytes.size(), text.size()};
          memoBytes.append(text);
        }
      }
      memos.resize(n * perRow);
      for (std::size_t j = 0; j < n * perRow; ++j) memos[j] = std::string_view(memoBytes).substr(places[j].first, places[j].second);
    }
    for (std::size_t i = 0; i < n; ++i) emit(rowAt(i), withMemos ? &memos[i * perRow] : nullptr);
    if (n < batchSize || tag.skip(pos, static_cast<std::int64_t>(n)) < static_cast<std::int64_t>(n)) break;
    if (buffers.bytesRead > 4 * static_cast<std::uint64_t>(n) * length && batchSize < longest) {
      batchSize = std::min(2 * batchSize, longest);
      // Room for the longest batch at once: growing by steps would move the
      // rows to fresh memory each time.
      rows.reserve(longest * length);
    }
  }
}

int runDump(Invocation& call, const Arguments& args) {
  requirePositionals(call, args, 1, 1);
  std::filesystem::path path = tableArgument(call, args);
  store::Workspace ws;
  store::Cursor& cursor = ws.use(path, "t", OpenMode::ReadOnly);
  DbfTable* table = &cursor.dbf();
  std::vector<int> columns;
  if (auto list = args.option("--fields")) {
    std::string_view rest = *list;
    while (true) {
      std::size_t comma = rest.find(',');
      std::string name = trim(rest.substr(0, comma));
      if (name.empty()) throw UsageError("--fields needs field names separated by commas");
      columns.push_back(writableField(*table, name));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else {
    columns = visibleFields(*table);
  }
  const bool withDeleted = args.has("--deleted");

  std::string& out = call.out.buffer();
  out.append("recno,deleted");
  for (int f : columns) {
    out.push_back(',');
    appendCsvValue(out, table->field(f).name);
  }
  out.append("\r\n");

  // A record whose bytes hold no comma, quote or line break gives values that
  // need no quoting, memos apart, when the code page never has those bytes inside
  // a character: the values formatted here (numbers, dates) never hold them.
  const store::Codec& codec = table->codec();
  bool recordTells = codec.asciiSame();
  for (unsigned char c : {',', '"', '\r', '\n'}) recordTells = recordTells && !codec.isTrailByte(c);
  std::vector<bool> ownCheck;
  for (int f : columns) ownCheck.push_back(!recordTells || store::isMemoType(table->field(f).type));
  // The text memo fields among the columns, whose memos a dump in tag order
  // reads ahead (memoSlot[c] their place among them, or -1).
  std::vector<int> memoColumns, memoSlot;
  for (int f : columns) {
    const bool memo = table->field(f).type == store::FieldType::Memo;
    memoSlot.push_back(memo ? static_cast<int>(memoColumns.size()) : -1);
    if (memo) memoColumns.push_back(f);
  }
  auto emit = [&](store::RecordView row, const std::string_view* memos) {
    bool deleted = DbfTable::deleted(row);
    if (deleted && !withDeleted) return;
    char number[16];
    out.append(number, std::to_chars(number, number + sizeof number, row.recno).ptr);
    out.append(deleted ? ",T" : ",F");
    const bool plain = !hasCsvSpecial(row.bytes);
    try {
      for (std::size_t c = 0; c < columns.size(); ++c) {
        out.push_back(',');
        const std::size_t start = out.size();
        if (memos && memoSlot[c] >= 0)
          table->appendMemoText(columns[c], memos[memoSlot[c]], out);
        else
          table->appendValueText(row, columns[c], out);
        if (!plain || ownCheck[c]) quoteCsvTail(out, start);
      }
    } catch (const store::Error& e) {
      withContext(*table, "record " + std::to_string(row.recno), [&] { throw; });
    }
    out.append("\r\n");
    call.out.flushIfFull();
  };

  auto order = args.option("--order");
  auto filter = args.option("--filter");
  if (order && !filter && !cursor.table().tag(*order).info().descending) {
    // An ascending order without a filter: the tag's entries in batches, and each
    // batch's records read by runs of adjacent record numbers.
    dumpInTagOrder(cursor.table().tag(*order), *table, memoColumns, emit);
    return kExitOk;
  }
  if (order || filter) {
    ws.setDeletedHidden(!withDeleted);
    if (order) cursor.setOrder(*order);
    if (filter) cursor.setFilter(*filter);
    for (cursor.goTop(); !cursor.eof(); cursor.skip()) emit(cursor.record(), nullptr);
    return kExitOk;
  }
  // Physical order through a fixed buffer.
  DbfTable::Scanner scan(*table);
  store::RecordView row;
  while (scan.next(row)) emit(row, nullptr);
  return kExitOk;
}

int runCreate(Invocation& call, const Arguments& args) {
  // At least the path and one piece of the field list; there is no upper limit because the pieces
  // are joined below.
  if (args.positionals.size() < 2) throw UsageError("too few arguments for create");
  std::filesystem::path path = tableArgument(call, args);
  std::string list;
  for (std::size_t i = 1; i < args.positionals.size(); ++i) {
    // The pieces are joined with one blank, so the field list may be quoted as one argument or
    // left for the shell to split.
    if (i > 1) list.push_back(' ');
    list += args.positionals[i];
  }
  std::vector<store::FieldDef> fields = store::parseFieldList(list);
  std::error_code ec;
  // Tested after the list is parsed and before create is called, so an existing table is never
  // overwritten from here. With ec the test does not throw; if it cannot tell, it counts as not
  // existing and create meets the problem.
  if (std::filesystem::exists(path, ec)) throw Refused("already exists; remove it first to make a new table");
  auto table = DbfTable::create(path, fields);
  table->flush();
  return kExitOk;
}

// Which data row failed (lines count the header and any line breaks in values).
std::string rowNote(std::size_t row) {
  // This text promises an unchanged table, so it may be added only after batch.rollback() has
  // returned, as both handlers in runAppend do.
  return " (row " + std::to_string(row) + " of the input); nothing was appended, the table is as it was";
}

int runAppend(Invocation& call, const Arguments& args) {
  requirePositionals(call, args, 1, 2);
  std::filesystem::path path = tableArgument(call, args);
  std::string source = args.positionals.size() > 1 ? args.positionals[1] : "-";
  std::ifstream file;
  if (source != "-") {
    file.open(source, std::ios::binary);
    if (!file) throw Refused(source + ": cannot be read");
  }
  std::istream& in = source == "-" ? std::cin : file;
  const std::string inputName = source == "-" ? "standard input" : source;
  auto owner = store::Table::open(path, OpenMode::Shared);
  DbfTable* table = &owner->dbf();

  // The rows are read, checked and appended one at a time, so memory stays flat
  // whatever the input's size; a failure anywhere cuts the table back to what
  // it was, so the append is all or nothing.
  CsvStream reader(in);
  auto nextRecord = [&](CsvRecord& record) -> bool {
    try {
      return reader.next(record);
    } catch (const CsvError& e) {
      throw Refused(source == "-" ? std::string(e.what()) : source + ": " + e.what());
    } catch (const Refused& e) {
      throw Refused(inputName + ": " + e.what());
    }
  };
  CsvRecord headerRecord;
  if (!nextRecord(headerRecord)) throw Refused("the CSV has no header line naming the fields");
  const std::vector<std::string>& header = headerRecord.values;
  // A dump's own first two columns: the record number (ignored) and the deletion mark.
  const bool dumpColumns = header.size() >= 2 && header[0] == "recno" && header[1] == "deleted";
  const std::size_t firstField = dumpColumns ? 2 : 0;
  std::vector<int> fields;
  std::set<int> seen;
  for (std::size_t c = firstField; c < header.size(); ++c) {
    int f = 0;
    withContext(*table, "line " + std::to_string(headerRecord.line), [&] { f = writableField(*table, trim(header[c])); });
    if (!seen.insert(f).second)
      throw Refused("line " + std::to_string(headerRecord.line) + ": field " + table->field(f).name + " is named twice");
    fields.push_back(f);
  }

  DbfTable::Batch batch(*table);
  const store::Record blank = table->blank();
  store::Record record = blank;
  std::size_t rowNumber = 0;
  std::string where;
  try {
    CsvRecord line;
    const CsvRecord* row = &line;
    while (nextRecord(line)) {
      ++rowNumber;
      where = "line " + std::to_string(row->line);
      if (row->values.size() != header.size())
        throw Refused(where + ": " + std::to_string(row->values.size()) + " values, the header line names " +
                      std::to_string(header.size()));
      bool deleted = false;
      if (dumpColumns) {
        const std::string& mark = row->values[1];
        if (!(mark.empty() || mark == "T" || mark == "F" || mark == "t" || mark == "f"))
          throw Refused(where + ": deleted: \"" + mark + "\" is not T or F");
        deleted = mark == "T" || mark == "t";
      }
      // A value refused half way through a row leaves a record never appended,
      // and the batch takes back whatever the row's memos wrote.
      record.bytes.assign(blank.bytes);
      withContext(*table, where, [&] {
        for (std::size_t c = 0; c < fields.size(); ++c) table->setValueText(record, fields[c], row->values[firstField + c]);
        if (deleted) DbfTable::setDeleted(record, true);
        table->append(record);
      });
    }
    withContext(*table, "the last rows", [&] { batch.commit(); });
  } catch (const store::Error& e) {
    batch.rollback();
    throw store::Error(e.code(), std::string(e.what()) + rowNote(rowNumber));
  } catch (const Refused& e) {
    batch.rollback();
    throw Refused(std::string(e.what()) + rowNote(rowNumber));
  }
  return kExitOk;
}

int runReplace(Invocation& call, const Arguments& args) {
  if (args.positionals.size() < 3) throw UsageError("too few arguments for replace");
  std::filesystem::path path = tableArgument(call, args);
  auto owner = store::Table::open(path, OpenMode::Shared);
  DbfTable* table = &owner->dbf();
  // Only the one argument after the table is a record number. The list therefore has exactly one
  // element, and front() is valid.
  RecNo recno = existingRecnos(*table, std::span(args.positionals).subspan(1, 1)).front();
  std::vector<std::pair<int, std::string>> changes;
  for (std::size_t i = 2; i < args.positionals.size(); ++i) {
    const std::string& a = args.positionals[i];
    // The split is at the first equals sign, so "note=a=b" sets note to "a=b". "qty=" gives an
    // empty value, "=5" is refused. The name is trimmed, the value is taken as typed.
    std::size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("\"" + a + "\" is not FIELD=VALUE");
    int f = writableField(*table, trim(std::string_view(a).substr(0, eq)));
    std::string value = a.substr(eq + 1);
    // Every change is parsed and checked before the record is locked, so a bad one leaves the
    // record as it was and no other user waits for it.
    table->validateValueText(f, value);
    changes.emplace_back(f, std::move(value));
  }
  // The lock spans read and write, so a change by another user in between is not lost.
  table->lockRecord(recno);
  store::Record record = table->read(recno);
  // Applied in the order given to the record just read; fields not named keep what that read
  // found.
  for (const auto& [f, value] : changes) table->setValueText(record, f, value);
  table->write(record);
  table->unlockRecord(recno);
  table->flush();
  return kExitOk;
}

// Delete and recall differ only in the flag. Records are locked one at a time, so another program
// waits for a single record and never for the whole list.
int markDeleted(Invocation& call, const Arguments& args, bool deleted) {
  if (args.positionals.size() < 2) throw UsageError(std::string("too few arguments for ") + std::string(call.command));
  auto owner = store::Table::open(tableArgument(call, args), OpenMode::Shared);
  DbfTable* table = &owner->dbf();
  for (RecNo recno : existingRecnos(*table, std::span(args.positionals).subspan(1))) {
    table->lockRecord(recno);
    table->setDeleted(recno, deleted);
    table->unlockRecord(recno);
  }
  table->flush();
  return kExitOk;
}

int runDelete(Invocation& call, const Arguments& args) { return markDeleted(call, args, true); }
int runRecall(Invocation& call, const Arguments& args) { return markDeleted(call, args, false); }

int runPack(Invocation& call, const Arguments& args) {
  requirePositionals(call, args, 1, 1);
  // Packing moves the remaining rows to new record numbers, which a program with the table open
  // beside this one would not notice.
  auto owner = store::Table::open(tableArgument(call, args), OpenMode::Exclusive);
  DbfTable* table = &owner->dbf();
  table->pack();
  table->flush();
  return kExitOk;
}

// Asks no question first: the rows go as soon as the table can be opened exclusively.
int runZap(Invocation& call, const Arguments& args) {
  requirePositionals(call, args, 1, 1);
  auto owner = store::Table::open(tableArgument(call, args), OpenMode::Exclusive);
  DbfTable* table = &owner->dbf();
  table->zap();
  table->flush();
  return kExitOk;
}

int runCheck(Invocation& call, const Arguments& args) {
  requirePositionals(call, args, 1, 1);
  std::filesystem::path path = tableArgument(call, args);
  std::vector<std::string> problems;
  std::shared_ptr<store::Table> owner;
  try {
    owner = store::Table::open(path, OpenMode::ReadOnly);
  } catch (const store::Error& e) {
    // The table itself may be sound while its index is not: report both.
    if (e.code() != ErrorCode::Corrupt || !store::findSibling(path, ".cdx")) throw;
    // The index fault becomes the first finding and the check goes on without the index. An error
    // from this second open is not caught, so a damaged table still ends the command with that
    // error.
    problems.push_back(e.what());
    owner = store::Table::openWithoutIndex(path, OpenMode::ReadOnly);
  }
  // The tags the program's own tables need; a damaged index is reported above.
  std::vector<store::TagDef> required;
  // A table that layoutTags gives no answer for has no required tags, so the list stays empty.
  if (problems.empty()) required = layoutTags(owner->dbf()).value_or(std::vector<store::TagDef>{});
  for (std::string& p : owner->check(required)) problems.push_back(std::move(p));
  for (const std::string& p : problems) call.out.write(call.table + ": " + p + "\n");
  // Findings are ordinary output, one line each; the exit code is what tells a script that there
  // were any.
  return problems.empty() ? kExitOk : kExitDamaged;
}

constexpr Command kCommands[] = {
    {"info", "TABLE", "the table's layout as one JSON object", {}, runInfo},
    {"dump", "TABLE [--deleted] [--fields a,b,...] [--order TAG] [--filter EXPR]",
     "the rows as CSV, in physical order or in an index order, under a filter", kDumpOptions, runDump},
    {"create", "TABLE \"name C(20), qty N(11,3), flag L, day D, note M, ...\"",
     "a new Visual FoxPro table (code page 949)", {}, runCreate},
    {"append", "TABLE [FILE|-]", "appends CSV rows (header line naming fields); all or nothing", {}, runAppend},
    {"replace", "TABLE RECNO FIELD=VALUE...", "changes fields of one record", {}, runReplace},
    {"delete", "TABLE RECNO...", "marks records deleted", {}, runDelete},
    {"recall", "TABLE RECNO...", "removes the deletion mark", {}, runRecall},
    {"pack", "TABLE", "removes the rows marked deleted (needs the table to itself)", {}, runPack},
    {"zap", "TABLE", "removes every row (needs the table to itself)", {}, runZap},
    {"check", "TABLE", "checks the header, the fields, every memo reference and every index tag", {}, runCheck},
    {"check-projects", "PROGRAMDIR",
     "checks every working project: resource rows and step amounts against their sums, and the steps rows name",
     {}, runCheckProjects},
    {"index", "TABLE TAG \"EXPR\" [--for EXPR] [--descending] [--unique]", "adds or replaces an index tag",
     kIndexOptions, runIndex},
    {"reindex", "TABLE", "builds every index tag from scratch", {}, runReindex},
    {"seek", "TABLE TAG KEY [--near]", "the record number of the first key beginning with KEY, or eof", kSeekOptions,
     runSeek},
    {"vcard", "export|import TABLE FILE [--group CODE]",
     "the cards of a customer table out to or in from vCard 4.0 (import: CODE is the group of cards naming none)",
     kVcardOptions, runVcard},
    {"ics", "export FILE --from YEAR --to YEAR [--dir PROGRAMDIR]",
     "anniversaries and agreements of those years as iCalendar all-day events", kIcsOptions, runIcs},
};

}  // namespace

// The array lives as long as the program, so the span may be kept.
std::span<const Command> commands() { return kCommands; }

}  // namespace zentavo::cli
