/*
 * Carries each edit of a daily work record into the running totals above it. The handlers for
 * resource, quantity, unit price and amount compare the typed value with the WorkBefore, open a
 * locked change set through enter(), teach the standard row, derive the dependent figure and pass
 * the differences to newwpjt21(). Totals are adjusted by differences, not summed again, so each
 * change must be carried exactly once. Actual periods go another way, through m_steps. The cursors
 * are shared and lookups move them, so methods return to their record before using it.
 */
#include "core/projects/daily_work.h"

#include "core/forms/messages.h"
#include "store/date_text.h"
#include "store/error.h"

namespace zentavo::core {

namespace {

constexpr std::string_view kTitle = "Zentavo";
// Lowest level first: remove() settles the minor step's row before the rows above it ask whether
// lower rows remain.
constexpr RollupLevel kLevels[] = {RollupLevel::Minor, RollupLevel::Major, RollupLevel::Project};

}  // namespace

WorkBefore readWorkBefore(store::Cursor& record) {
  if (record.eof()) return {};
  return {record.text("ymd"), record.trimmed("utility"), record.number("qtty"), record.number("uprice"),
          record.number("price")};
}

DailyWork::DailyWork(store::Workspace& ws, const std::filesystem::path& dir)
    : m_dir(dir), m_keyed(ws, dir), m_steps(ws, dir) {}

// Leaves the record cursor on `recno`; newwpjt21() relies on that when it reads the figures
// straight afterwards.
ResourceKey DailyWork::keyOf(store::RecNo recno) {
  store::Cursor& c = records();
  c.go(recno);
  return {c.trimmed("pname"), c.trimmed("process1"), c.trimmed("process2"), c.trimmed("utility")};
}

// The handlers divide by this value, so they treat 0 as a reason to learn no quantity per unit.
double DailyWork::capacity(store::RecNo recno) {
  const std::string pname = keyOf(recno).pname;
  const store::RecNo header = m_keyed.findHeader(pname);
  if (header == 0) return 0;
  m_keyed.header().go(header);
  return m_keyed.header().number("capacity");
}

ProjectWrite DailyWork::enter(ResourceKey& key, std::string operation, store::RecNo recno,
                              const WorkBefore* before) {
  ProjectLock lock(m_keyed.header().dbf(), m_keyed.findHeader(key.pname));
  // The key is read again only once the lock is held, and before the old values go back, so
  // key.utility is the resource name as typed.
  if (recno != 0) key = keyOf(recno);
  const bool stepThere = lock.header() != 0 && m_keyed.findMinor(key.pname, key.process1, key.process2) != 0;
  store::Cursor& c = records();
  struct Values {
    std::string ymd, utility;
    double qtty, uprice, price;
  } typed{};
  auto write = [&](const Values& v) {
    c.go(recno);
    c.replace([&](store::DbfTable& t, store::Record& r) {
      t.setText(r, t.requireField("ymd"), v.ymd);
      t.setText(r, t.requireField("utility"), v.utility);
      t.setNumber(r, t.requireField("qtty"), v.qtty);
      t.setNumber(r, t.requireField("uprice"), v.uprice);
      t.setNumber(r, t.requireField("price"), v.price);
    });
  };
  bool putBack = false;
  if (before && recno != 0) {
    c.go(recno);
    typed = {c.text("ymd"), c.trimmed("utility"), c.number("qtty"), c.number("uprice"), c.number("price")};
    putBack = typed.ymd != before->ymd || typed.utility != before->utility || typed.qtty != before->qtty ||
              typed.uprice != before->uprice || typed.price != before->price;
    if (putBack) write({before->ymd, before->utility, before->qtty, before->uprice, before->price});
  }
  // Thrown here and not where stepThere is computed, so that the old values are already back in
  // the record when an entry is refused.
  if (!stepThere) throw StepGone(key.process1, key.process2);
  ProjectWrite w(std::move(lock), std::move(operation));
  if (putBack) write(typed);
  return w;
}

store::RecNo DailyWork::add(const StepKey& minor, std::string_view date, std::string_view utility) {
  ResourceKey key{minor.pname, minor.process1, minor.process2.value_or(""), ""};
  // Without a record number enter() keeps the key as built here and has no values to put back.
  ProjectWrite w = enter(key, "일일작업 추가");
  const store::RecNo recno = records().appendBlank([&](store::DbfTable& t, store::Record& r) {
    t.setText(r, t.requireField("ymd"), date);
    t.setText(r, t.requireField("pname"), minor.pname);
    t.setText(r, t.requireField("process1"), minor.process1);
    t.setText(r, t.requireField("process2"), minor.process2.value_or(""));
    t.setText(r, t.requireField("utility"), utility);
    for (const char* f : {"qtty", "uprice", "price"}) t.setNumber(r, t.requireField(f), 0);
  });
  // A new date can only lengthen a period, so widening is enough. A changed or deleted date may
  // shorten one, which is why dateTyped() and remove() call afterad().
  widenActual(m_steps, minor, date);
  w.commit();
  return recno;
}

std::optional<std::string> DailyWork::dateTyped(store::RecNo recno, const WorkBefore& before) {
  store::Cursor& c = records();
  c.go(recno);
  const std::string typed = c.text("ymd");
  if (!store::isValidDate(typed)) {
    // No lock or change set is needed for this, as no total has been touched yet.
    c.setText("ymd", before.ymd);
    return std::nullopt;
  }
  ResourceKey key = keyOf(recno);
  ProjectWrite w = enter(key, "일일작업 날짜", recno, &before);
  afterad(m_steps, {key.pname, key.process1, key.process2});
  w.commit();
  return typed;
}

void DailyWork::resourceTyped(store::RecNo recno, const WorkBefore& before) {
  ResourceKey key = keyOf(recno);
  if (key.utility == before.utility) return;
  ProjectWrite w = enter(key, "일일작업 자원", recno, &before);
  store::Cursor& c = records();
  c.go(recno);
  const double qtty = c.number("qtty"), uprice = c.number("uprice");
  // An emptied resource name teaches nothing, but the roll-up below still takes the figures out of
  // the old resource's rows.
  if (!key.utility.empty()) {
    const double cap = capacity(recno);
    store::Cursor& s = m_keyed.standards();
    s.go(m_keyed.standardOrAppend(key.utility));
    // Figures of 0 are not learnt here. At a capacity of 50, a quantity of 10 teaches 0.2 per
    // unit.
    if (cap != 0 && qtty != 0) s.setNumber("uqtty", qtty / cap);
    if (uprice != 0) s.setNumber("uprice", uprice);
  }
  newwpjt21(recno, RollupMode::Resource, before);
  w.commit();
}

void DailyWork::quantityTyped(store::RecNo recno, const WorkBefore& before) {
  store::Cursor& c = records();
  c.go(recno);
  const double qtty = c.number("qtty");
  if (qtty == before.qtty) return;
  ResourceKey key = keyOf(recno);
  ProjectWrite w = enter(key, "일일작업 사용량", recno, &before);
  const double cap = capacity(recno);
  // The standard row is the one of the resource the record had at focus.
  const std::string standard = before.utility;
  auto standardRow = [&]() -> store::Cursor* {
    if (standard.empty()) return nullptr;
    m_keyed.standards().go(m_keyed.standardOrAppend(standard));
    return &m_keyed.standards();
  };
  if (cap != 0)
    if (store::Cursor* s = standardRow()) s->setNumber("uqtty", qtty / cap);
  // The quantity is carried alone first; the amount follows in a second call once it has been
  // worked out.
  newwpjt21(recno, RollupMode::Quantity, before);

  c.go(recno);
  const double uprice = c.number("uprice"), amount = c.number("price");
  if (uprice == 0 && qtty != 0 && amount != 0) {
    // An amount recorded first: the quantity now gives its unit price.
    const double learnt = amount2(amount / qtty);
    // With a quantity of 4 and an amount of 10 the price becomes 2.5. The amount itself stays, so
    // no second roll-up is due.
    c.setNumber("uprice", learnt);
    if (store::Cursor* s = standardRow()) s->setNumber("uprice", learnt);
    w.commit();
    return;
  }
  // A quantity of 0 clears the amount too, and the roll-up then takes the old amount out of the
  // totals.
  c.setNumber("price", amount2(qtty * uprice));
  newwpjt21(recno, RollupMode::Amount, before);
  w.commit();
}

void DailyWork::unitPriceTyped(store::RecNo recno, const WorkBefore& before) {
  store::Cursor& c = records();
  c.go(recno);
  const double uprice = c.number("uprice");
  if (uprice == before.uprice) return;
  ResourceKey key = keyOf(recno);
  ProjectWrite w = enter(key, "일일작업 단가", recno, &before);
  if (!before.utility.empty()) {
    m_keyed.standards().go(m_keyed.standardOrAppend(before.utility));
    m_keyed.standards().setNumber("uprice", uprice);
  }
  c.go(recno);
  // With 3 used, a price going from 10 to 12 moves the amount from 30 to 36, and the roll-up
  // carries the 6.
  c.setNumber("price", amount2(c.number("qtty") * uprice));
  newwpjt21(recno, RollupMode::Amount, before);
  w.commit();
}

void DailyWork::amountTyped(store::RecNo recno, const WorkBefore& before) {
  store::Cursor& c = records();
  c.go(recno);
  const double amount = c.number("price");
  if (amount == before.price) return;
  ResourceKey key = keyOf(recno);
  ProjectWrite w = enter(key, "일일작업 금액", recno, &before);
  c.go(recno);
  const double qtty = c.number("qtty");
  // Without a quantity no price can be derived, and the standard keeps its own. quantityTyped()
  // works the price out once a quantity is typed.
  if (qtty == 0) {
    c.setNumber("uprice", 0);
  } else {
    const double uprice = amount2(amount / qtty);
    c.setNumber("uprice", uprice);
    if (!before.utility.empty()) {
      m_keyed.standards().go(m_keyed.standardOrAppend(before.utility));
      m_keyed.standards().setNumber("uprice", uprice);
    }
  }
  newwpjt21(recno, RollupMode::Amount, before);
  w.commit();
}

void DailyWork::typeInto(store::RecNo recno, std::string_view field, std::string_view text) {
  store::Cursor& c = records();
  c.go(recno);
  // Must be taken before the new text is written, because the handler finds its differences by
  // comparing the record with it.
  const WorkBefore before = readWorkBefore(c);
  ResourceKey key = keyOf(recno);
  // This set surrounds the one the handler opens for itself. `before` is left out because nothing
  // has been typed into the record yet.
  ProjectWrite w = enter(key, "일일작업 입력", recno);
  c.go(recno);
  c.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, t.requireField(field), text); });
  if (field == "ymd") dateTyped(recno, before);
  else if (field == "utility") resourceTyped(recno, before);
  else if (field == "qtty") quantityTyped(recno, before);
  else if (field == "uprice") unitPriceTyped(recno, before);
  else if (field == "price") amountTyped(recno, before);
  else store::throwError(store::ErrorCode::Invalid, "no cell \"" + std::string(field) + "\" in a daily work record");
  w.commit();
}

void DailyWork::addToSteps(const ResourceKey& key, double amount) {
  // A change of 0 returns before the lookup, so it doesn't require the step rows to exist.
  if (amount == 0) return;
  // A step whose row another user is renaming this moment (its name typed,
  // the rename not yet carried) is refused rather than left out of the sums.
  const store::RecNo minor = m_keyed.findMinor(key.pname, key.process1, key.process2);
  const store::RecNo major = m_keyed.findMajor(key.pname, key.process1);
  const store::RecNo header = m_keyed.findHeader(key.pname);
  // All three rows are looked up before the first is changed, so a missing one stops the change
  // with no sum altered.
  if (minor == 0 || major == 0 || header == 0) throw StepGone(key.process1, key.process2);
  KeyedTables::add(m_keyed.minors(), minor, "price", amount);
  KeyedTables::add(m_keyed.majors(), major, "price", amount);
  KeyedTables::add(m_keyed.header(), header, "price", amount);
}

void DailyWork::addToResources(const ResourceKey& key, double qtty, double price, bool append) {
  for (RollupLevel level : kLevels) {
    // When figures are taken away, a missing row is skipped instead of created. With `append` the
    // row is made even if both figures are 0, so a newly named resource appears at all three
    // levels before any use is recorded.
    const store::RecNo row = append ? m_keyed.resourceOrAppend(level, key) : m_keyed.findResource(level, key);
    if (row == 0 || (qtty == 0 && price == 0)) continue;
    store::Cursor& c = m_keyed.resources(level);
    c.go(row);
    c.addToNumbers({{"qtty", qtty}, {"price", price}});
  }
}

// Expects the record to hold its new values and `before` the ones already carried. A second call
// for the same change would add it twice.
void DailyWork::newwpjt21(store::RecNo recno, RollupMode mode, const WorkBefore& before) {
  ResourceKey key = keyOf(recno);
  store::Cursor& c = records();
  const double qtty = c.number("qtty"), amount = c.number("price");
  switch (mode) {
    case RollupMode::Resource: {
      ResourceKey old = key;
      old.utility = before.utility;
      // A record of 5 for 50 takes both figures from the old name's rows and adds them to the new
      // name's. The old side uses `before`, since those are the figures its rows contain.
      addToResources(old, -before.qtty, -before.price, false);
      addToResources(key, qtty, amount, true);
      // The amount stays in the same minor step; only a change of amount moves the steps.
      addToSteps(key, amount - before.price);
      break;
    }
    case RollupMode::Quantity:
      // From 3 to 5 only the 2 is added. The step sums take amounts, not quantities, so they are
      // left alone.
      addToResources(key, qtty - before.qtty, 0, true);
      break;
    case RollupMode::Amount:
      addToResources(key, 0, amount - before.price, true);
      addToSteps(key, amount - before.price);
      break;
  }
}

DeleteOutcome DailyWork::remove(store::RecNo recno, const Prompts& prompts) {
  ResourceKey key = keyOf(recno);
  store::Cursor& c = records();
  const std::string ymd = c.text("ymd");
  const double qtty = c.number("qtty"), amount = c.number("price");
  // Asked before enter(), so the project isn't locked while the user decides.
  if (!prompts.ask(
          message::fill(message::common::kDeleteItemQuestion, {ymd + key.process1 + "." + key.process2 + key.utility}),
          std::string(kTitle)))
    return DeleteOutcome::Cancelled;
  ProjectWrite w = enter(key, "일일작업 삭제", recno);
  c.go(recno);

  for (RollupLevel level : kLevels) {
    const store::RecNo row = m_keyed.findResource(level, key);
    if (row == 0) continue;
    store::Cursor& r = m_keyed.resources(level);
    r.go(row);
    // The rests are rounded before the test against 0, as sums of binary fractions can leave a
    // tiny remainder that would keep an empty row alive.
    const double q = quantity3(r.number("qtty") - qtty), a = amount2(r.number("price") - amount);
    // A row goes when this record was all it held: no plan, nothing else used,
    // and no row below it that still names the resource.
    const bool alone = q == 0 && a == 0 && r.number("bqtty") == 0 && r.number("bprice") == 0 &&
                       !m_keyed.lowerRowsExist(level, key);
    r.go(row);
    if (alone) {
      r.markDeleted();
      continue;
    }
    r.addToNumbers({{"qtty", -qtty}, {"price", -amount}});
  }
  addToSteps(key, -amount);
  c.go(recno);
  c.markDeleted();
  // Comes after markDeleted() so that the periods are made from the remaining records, without
  // this one's date.
  afterad(m_steps, {key.pname, key.process1, key.process2});
  w.commit();
  return DeleteOutcome::Deleted;
}

}  // namespace zentavo::core
