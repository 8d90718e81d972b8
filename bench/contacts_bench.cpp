// Speed of the customer card's list over a card file of 100,000 cards: a search
// by name (the seek of "..." and the name condition of "@"), and a redraw of
// the list after the condition changed (the condition set, the list on its
// first row, the rows of one screen listed as the grid lists them). The goal is
// under 50 ms for each. The card file is made once per run in a temporary
// folder; names are made of a few syllables so that a search text matches a
// small part of the file, as a real card file does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/contacts/customer_card.h"
#include "core/schema/schema.h"
#include "store/table.h"
#include "store/view_lister.h"

namespace zc = zentavo::core;
namespace zs = zentavo::store;

namespace {

constexpr int kCards = 100000;
constexpr std::size_t kScreenRows = 30;

const char* const kSyllables[] = {"가", "나", "다", "라", "마", "바", "사", "아", "자", "차", "카", "타", "파", "하",
                                  "김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
const char* const kCities[] = {"서울특별시", "부산광역시", "대구광역시", "인천광역시", "광주광역시", "대전광역시"};

struct CardFile {
  CardFile() {
    session.programDir =
        std::filesystem::temp_directory_path() / ("zentavo-contacts-bench-" + std::to_string(::getpid()));
    session.cuser = "bench";
    std::filesystem::create_directories(session.programDir / "basedata");
    for (const char* name : {"customer", "cttel", "ctmail", "ctweb"}) {
      const zc::TableDef& def = zc::schemaTable(name);
      zs::DbfTable::create(def.path(session.programDir), def.fields)->close();
      auto t = zs::Table::open(def.path(session.programDir), zs::OpenMode::Exclusive);
      if (std::string(name) == "customer") fill(t->dbf());
      for (const zs::TagDef& tag : def.tags) t->createTag(tag);
    }
  }
  ~CardFile() {
    std::error_code ec;
    std::filesystem::remove_all(session.programDir, ec);
  }

  static void fill(zs::DbfTable& t) {
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    int name1 = t.requireField("ctname1"), name3 = t.requireField("ctname3"), code = t.requireField("ctcode4");
    int tel = t.requireField("cttel2"), adress = t.requireField("ctadress");
    for (int i = 0; i < kCards; ++i) {
      std::string name;
      for (int s = 0; s < 4; ++s) name += kSyllables[pick(std::size(kSyllables))];
      zs::Record r = t.blank();
      t.setText(r, name1, name + "상사");
      t.setText(r, name3, std::string(kSyllables[pick(std::size(kSyllables))]) + "대표");
      char buf[32];
      std::snprintf(buf, sizeof buf, "%c%c%05d", 'A' + i % 10, 'A', i / 10 + 1);
      t.setText(r, code, buf);
      std::snprintf(buf, sizeof buf, "%03d-%04d", static_cast<int>(pick(1000)), static_cast<int>(pick(10000)));
      t.setText(r, tel, buf);
      t.setText(r, adress, std::string(kCities[pick(std::size(kCities))]) + " 중앙로 " + std::to_string(pick(500)));
      t.append(r);
    }
    t.flush();
  }

  zc::Session session;
};

CardFile& cardFile() {
  static CardFile file;
  return file;
}

// The rows of one screen around the list's current row, as the grid lists them
// when it is reset: a bounded look either way, and a further bounded look
// forward when that found nothing (the rest comes at idle moments).
std::size_t listScreen(zs::Cursor& c) {
  constexpr std::size_t kExamine = 4096;  // the grid's step
  std::vector<zs::RecNo> before, after;
  zs::ViewLister lister(c, c.eof() ? 0 : c.recno());
  lister.backward(before, 10, kExamine);
  lister.forward(after, kScreenRows, kExamine);
  if (before.empty() && after.empty()) {
    lister.forward(after, kScreenRows, 16 * kExamine);
    if (after.empty()) lister.backward(before, 10, 16 * kExamine);
  }
  return before.size() + after.size();
}

void BM_NameSeek(benchmark::State& state) {
  zs::Workspace ws;
  zc::CustomerCard card(ws, cardFile().session, {});
  card.open();
  const char* texts[] = {"김이", "하하하", "정", "차카타파"};
  std::size_t i = 0;
  for (auto _ : state) {
    card.find(zc::SearchOption::Name, texts[i++ % std::size(texts)]);
    benchmark::DoNotOptimize(listScreen(card.cards()));
  }
}
BENCHMARK(BM_NameSeek)->Unit(benchmark::kMillisecond);

// "@" + text: the name condition, the list on its first match, one screen.
void BM_NameCondition(benchmark::State& state) {
  zs::Workspace ws;
  zc::CustomerCard card(ws, cardFile().session, {});
  card.open();
  const char* texts[] = {"@김이박", "@하대표", "@가나다", "@최정"};
  std::size_t i = 0, shown = 0;
  for (auto _ : state) {
    card.find(zc::SearchOption::Name, texts[i++ % std::size(texts)]);
    shown += listScreen(card.cards());
  }
  state.counters["rows_per_screen"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NameCondition)->Unit(benchmark::kMillisecond);

// "And" after an address search, then the redraw; and a condition no card
// meets, which has to look at every card before the list knows it is empty.
void BM_ConditionRedraw(benchmark::State& state) {
  zs::Workspace ws;
  zc::CustomerCard card(ws, cardFile().session, {});
  card.open();
  bool none = state.range(0) != 0;
  for (auto _ : state) {
    card.find(zc::SearchOption::Address, "부산");
    card.join(zentavo::core::Joiner::And, zc::SearchOption::Name, none ? "없는이름" : "김");
    // The window lists nothing when the card found that no card is admitted.
    benchmark::DoNotOptimize(card.admitsNone() ? 0 : listScreen(card.cards()));
  }
}
BENCHMARK(BM_ConditionRedraw)->Arg(0)->Arg(1)->ArgNames({"nomatch"})->Unit(benchmark::kMillisecond);

// The card's own part of the redraw alone: the condition set and the list on
// its first card (for no match, the whole file read once), without the grid.
void BM_ConditionApply(benchmark::State& state) {
  zs::Workspace ws;
  zc::CustomerCard card(ws, cardFile().session, {});
  card.open();
  bool none = state.range(0) != 0;
  for (auto _ : state) {
    card.find(zc::SearchOption::Address, "부산");
    card.join(zentavo::core::Joiner::And, zc::SearchOption::Name, none ? "없는이름" : "김");
    benchmark::DoNotOptimize(card.cards().recno());
  }
}
BENCHMARK(BM_ConditionApply)->Arg(0)->Arg(1)->ArgNames({"nomatch"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
