// Speed of the expression engine per row: an index key of five character fields,
// a filter of a few comparisons, and the one-time parse and bind for contrast.
// The allocs/row counter counts heap allocations during evaluation (the goal is
// none once the buffers are warm).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "store/codepage.h"
#include "store/expr/bound_expression.h"
#include "store/expr/expression.h"

namespace {
// Counts for the whole process and never goes down, so a benchmark takes the difference of two
// readings.
std::atomic<long> g_allocations{0};
}

// A counting replacement of the global allocator; GCC takes the free() in the
// matching delete for a mismatch, which it is not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure, while operator new must give a
  // pointer even for size 0.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace zentavo::store;

namespace {

// Rows of a work table (ymd C(10), pname C(19), process1..utility C(10),
// qty N(10,2), flag L), held as records the way a table hands them out.
class BenchRows : public ExprScope, public ExprRow {
 public:
  // One object serves both sides: bind resolves names through it as the scope, and evaluation
  // reads bytes through it as the row.
  explicit BenchRows(int count) {
    const Codec& cp = Codec::cp949();
    std::uint32_t off = 1;
    auto add = [&](const char* name, FieldType t, int len, int dec) {
      Field f;
      f.name = name;
      f.type = t;
      f.length = len;
      f.decimals = dec;
      f.offset = off;
      off += static_cast<std::uint32_t>(len);
      m_fields.push_back(f);
    };
    add("YMD", FieldType::Character, 10, 0);
    add("PNAME", FieldType::Character, 19, 0);
    add("PROCESS1", FieldType::Character, 10, 0);
    add("PROCESS2", FieldType::Character, 10, 0);
    add("UTILITY", FieldType::Character, 10, 0);
    add("QTY", FieldType::Numeric, 10, 2);
    add("FLAG", FieldType::Logical, 1, 0);
    // One byte of deletion mark and 70 bytes of fields make 71. Every record built below must have
    // just this length, because select and recno work by multiplying and dividing with it.
    m_recordLength = off;
    const char* names[] = {"한글 project", "도장 작업", "plan B", "재단 공정 3"};
    for (int i = 0; i < count; ++i) {
      std::string r = " ";
      auto put = [&](std::string bytes, int len) {
        // Pads with spaces or cuts to the field's width. It counts bytes, so text is encoded
        // before it comes here.
        bytes.resize(static_cast<std::size_t>(len), ' ');
        r += bytes;
      };
      char ymd[16];
      // Days stop at 28, so every month has them. Row 13 gives 2026.02.14, which fills the field's
      // ten bytes.
      std::snprintf(ymd, sizeof ymd, "2026.%02d.%02d", 1 + i % 12, 1 + i % 28);
      put(ymd, 10);
      put(cp.encode(names[i % 4]), 19);
      put("cut", 10);
      put(i % 3 ? "paint" : "weld", 10);
      put(cp.encode("전기"), 10);
      char qty[16];
      // Already ten characters wide, so it needs no padding: row 14 gives 518 % 500 = 18, written
      // as 18.25 after five spaces.
      std::snprintf(qty, sizeof qty, "%10.2f", (i * 37 % 500) + 0.25);
      r += qty;
      r += i % 2 ? 'T' : 'F';
      m_records += r;
    }
  }

  // Sets the byte offset that field, deleted and recno read from: row 2 starts at 142. Before the
  // first call the current row is row 0.
  void select(int i) { m_current = static_cast<std::size_t>(i) * m_recordLength; }

  std::optional<FieldRef> resolveField(std::string_view alias, std::string_view name) const override {
    if (!alias.empty()) return std::nullopt;
    // The comparison is exact and the names are stored in upper case, so a name must arrive in
    // upper case to be found.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
      if (m_fields[i].name == name) return FieldRef{0, static_cast<int>(i), m_fields[i]};
    return std::nullopt;
  }
  std::optional<int> resolveCursor(std::string_view alias) const override {
    return alias.empty() ? std::optional<int>(0) : std::nullopt;
  }
  FieldBytes field(const FieldRef& ref) const override {
    // A view into the records, not a copy, so reading a field allocates nothing here. The records
    // do not change after the constructor.
    return {std::string_view(m_records).substr(m_current + ref.field.offset, static_cast<std::size_t>(ref.field.length)),
            false};
  }
  bool deleted(int) const override { return m_records[m_current] == '*'; }
  // Record numbers start at 1: offset 142 / 71 + 1 = 3.
  RecNo recno(int) const override { return static_cast<RecNo>(m_current / m_recordLength + 1); }

 private:
  std::vector<Field> m_fields;
  std::string m_records;
  std::size_t m_recordLength = 0;
  std::size_t m_current = 0;
};

constexpr int kRows = 4096;
const char* kKey = "ymd+pname+process1+process2+utility";
// Row 4 passes all four tests: 2026.05.05, a quantity of 148.25 and a name with "project". Row 0
// already fails the first with its January date.
const char* kFilter = "ymd >= '2026.03.01' AND ymd <= '2026.09.30' AND qty > 100 AND 'project' $ pname";

void BM_KeyPerRow(benchmark::State& state) {
  BenchRows rows(kRows);
  BoundExpression key = bind(parse(kKey, Codec::cp949()), rows);
  std::string out;
  int i = 0;
  key.evaluateKey(rows, out);  // warm the buffers
  // Read after the warming call, so that the first growth of out is not counted.
  long before = g_allocations.load();
  for (auto _ : state) {
    rows.select(i);
    // Wraps to row 0 after the last row, as the library may ask for more iterations than there are
    // rows.
    i = (i + 1) % kRows;
    key.evaluateKey(rows, out);
    benchmark::DoNotOptimize(out.data());
  }
  // An average over the iterations: a single allocation in 1,000 of them shows as 0.001.
  state.counters["allocs/row"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyPerRow);

void BM_FilterPerRow(benchmark::State& state) {
  BenchRows rows(kRows);
  BoundExpression filter = bindCondition(parse(kFilter, Codec::cp949()), rows);
  int i = 0;
  long hits = 0;
  // No evaluation comes before this reading, so whatever the first test allocates is counted too.
  long before = g_allocations.load();
  for (auto _ : state) {
    rows.select(i);
    i = (i + 1) % kRows;
    // The hits are summed and handed to DoNotOptimize after the loop, so the tests cannot be
    // dropped as unused.
    hits += filter.test(rows);
  }
  benchmark::DoNotOptimize(hits);
  state.counters["allocs/row"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterPerRow);

void BM_ParseAndBind(benchmark::State& state) {
  // One row is enough, as nothing is evaluated here and binding needs the fields rather than the
  // data.
  BenchRows rows(1);
  for (auto _ : state) {
    // The expression is also destroyed in each iteration, so the time includes that.
    BoundExpression b = bind(parse(kFilter, Codec::cp949()), rows);
    benchmark::DoNotOptimize(b.kind());
  }
}
BENCHMARK(BM_ParseAndBind);

}  // namespace

BENCHMARK_MAIN();
