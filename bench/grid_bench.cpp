// Speed of the grid over a shared cursor on a 1,000,000-row year diary (`mdiary`
// layout with its tag), the cursor on a day late in the order as the schedule
// window puts it:
//
// - BM_GridOpen: the model over the whole view (order `mdiary`, deleted rows
//   hidden), listed around the cursor's row.
// - BM_GridFirstPaint: open plus data() for the 40 rows on screen, every role a
//   painted cell asks for.
// - BM_GridScrollRandom: data() for 40 rows at a random place of the fully
//   listed view (the row cache misses).
// - BM_GridFilterRedraw: a filter change, refresh() and data() for the 40 rows
//   on screen; between dense filters, and to a filter of 133 rows.
// - BM_GridListWholeView: listing the whole view (for scale only: the grid
//   never does this; it lists what is shown and what the user scrolls to).
// - BM_GridWidgetPageDown: the real widget (offscreen) paged down by one screen
//   past the rows listed so far, so that every step lists more, and repainted.
// - BM_GridWidgetDrag: the scroll bar dragged to a random place: the grid lists
//   anew from the row at that place and repaints.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "store/workspace.h"
#include "ui/widgets/cursor_grid.h"

namespace {

namespace zs = zentavo::store;
namespace zu = zentavo::ui;

constexpr int kRows = 1000000;
constexpr int kScreenRows = 40;

std::filesystem::path benchDir() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("zentavo-grid-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Rows spread over 60 years; one in three personal (no contact), the rest over
// 5,000 contacts; some lunar and repeating.
std::filesystem::path diaryTable() {
  static std::filesystem::path path = [] {
    auto p = benchDir() / "mdiary.dbf";
    auto t = zs::DbfTable::create(p, zs::parseFieldList("ctcode4 C(7), ctname1 C(20), ymd C(10), item C(10), "
                                                        "note C(40), id1 C(1), id2 C(1), check N(1)"));
    zs::Record r = t->blank();
    for (int i = 0; i < kRows; ++i) {
      int day = static_cast<int>((static_cast<long long>(i) * 7919) % (60 * 365));
      char ymd[16], code[16];
      std::snprintf(ymd, sizeof ymd, "%04d.%02d.%02d", 1970 + day / 365, 1 + (day % 365) / 31 % 12, 1 + day % 28);
      std::snprintf(code, sizeof code, "AB%05d", i % 5000);
      t->setText(r, 0, i % 3 == 0 ? "" : code);
      t->setText(r, 1, i % 3 == 0 ? "" : "customer " + std::to_string(i % 5000));
      t->setText(r, 2, ymd);
      t->setText(r, 3, "item " + std::to_string(i % 977));
      t->setText(r, 4, "note of the day " + std::to_string(i));
      t->setText(r, 5, i % 7 == 0 ? "1" : (i % 29 == 0 ? "2" : " "));
      t->setText(r, 6, i % 5 == 0 ? "1" : " ");
      t->setNumber(r, 7, i % 11 == 0 ? 1 : 0);
      t->append(r);
    }
    t->close();
    auto table = zs::Table::open(p, zs::OpenMode::Exclusive);
    table->createTag({"mdiary", "ymd+ctcode4+item", "", false, false});
    return p;
  }();
  return path;
}

std::vector<zu::GridColumn> columns() {
  std::vector<zu::GridColumn> cols;
  cols.push_back(zu::GridColumn::bound("ymd", QStringLiteral("년월일")));
  cols.back().inputMask = QStringLiteral("9999.99.99");
  cols.back().headerBackground = QColor(255, 255, 128);
  cols.push_back(zu::GridColumn::bound("ctname1", QStringLiteral("대상자 명")));
  cols.push_back(zu::GridColumn::bound("item", QStringLiteral("약정일 명")));
  cols.push_back(zu::GridColumn::bound("note", QStringLiteral("비고")));
  cols.back().style = [](const zu::GridRow& r) {
    zu::CellStyle s;
    if (r.number("check") == 0) s.foreground = r.trimmed("ymd") < "2025.06.01" ? QColor(255, 0, 0) : QColor(0, 0, 255);
    return s;
  };
  cols.push_back(zu::GridColumn::check("check", QStringLiteral("All")));
  return cols;
}

zu::StyleFunction rowStyle() {
  return [](const zu::GridRow& r) {
    zu::CellStyle s;
    s.background = r.number("id1") > 0 ? QColor(255, 255, 196) : QColor(Qt::white);
    s.foreground = r.trimmed("id1") == "2" ? QColor(128, 0, 0) : QColor(Qt::black);
    s.italic = r.number("id2") > 0;
    s.underline = r.number("id2") > 1;
    return s;
  };
}

// The roles a painted cell asks for.
const int kRoles[] = {Qt::DisplayRole,    Qt::DecorationRole, Qt::FontRole,       Qt::TextAlignmentRole,
                      Qt::BackgroundRole, Qt::ForegroundRole, Qt::CheckStateRole, Qt::ToolTipRole};

std::size_t paintRows(zu::CursorGridModel& m, int first) {
  std::size_t bytes = 0;
  for (int r = first; r < first + kScreenRows && r < m.rowCount(); ++r)
    for (int c = 0; c < m.columnCount(); ++c)
      for (int role : kRoles) bytes += m.data(m.index(r, c), role).toString().size();
  return bytes;
}

struct Fixture {
  zs::Workspace ws;
  zs::Cursor* cursor;
  Fixture() {
    cursor = &ws.use(diaryTable(), "diary2");
    cursor->setOrder("mdiary");
    cursor->seek("2025.06.01", true);
  }
};

std::unique_ptr<zu::CursorGridModel> openModel(Fixture& f) {
  auto m = std::make_unique<zu::CursorGridModel>(f.ws, "diary2");
  m->setColumns(columns());
  m->setRowStyle(rowStyle());
  return m;
}

int currentRow(zu::CursorGridModel& m, Fixture& f) { return std::max(0, m.rowOf(f.cursor->recno())); }

void BM_GridOpen(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto m = openModel(f);
    benchmark::DoNotOptimize(m->rowCount());
  }
}
BENCHMARK(BM_GridOpen)->Unit(benchmark::kMicrosecond);

void BM_GridFirstPaint(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto m = openModel(f);
    benchmark::DoNotOptimize(paintRows(*m, std::max(0, currentRow(*m, f) - kScreenRows / 2)));
  }
}
BENCHMARK(BM_GridFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_GridScrollRandom(benchmark::State& state) {
  Fixture f;
  auto m = openModel(f);
  m->listAll();
  std::mt19937 rng(3);
  for (auto _ : state) {
    int first = static_cast<int>(rng() % static_cast<unsigned>(m->rowCount() - kScreenRows));
    benchmark::DoNotOptimize(paintRows(*m, first));
  }
  state.counters["rows"] = m->rowCount();
}
BENCHMARK(BM_GridScrollRandom)->Unit(benchmark::kMicrosecond);

// Arg 0: between the personal list and the agreement list (a third and two
// thirds of the rows); arg 1: between the personal list and one contact's
// agreements (133 rows of 1,000,000, found by one read of the whole table), with
// the contact's filter in the form the agreement list builds it.
void BM_GridFilterRedraw(benchmark::State& state) {
  Fixture f;
  auto m = openModel(f);
  const char* dense[] = {"EMPTY(ctcode4)", "!EMPTY(ctcode4)"};
  const char* sparse[] = {"EMPTY(ctcode4)", "!(RTRIM(ctcode4) == '') AND RTRIM(ctcode4) == 'AB00012'"};
  const char** filters = state.range(0) ? sparse : dense;
  int i = 0;
  for (auto _ : state) {
    f.cursor->setFilter(filters[i++ % 2]);
    int row = m->refresh();
    benchmark::DoNotOptimize(paintRows(*m, std::max(0, row - kScreenRows / 2)));
  }
}
BENCHMARK(BM_GridFilterRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The agreement list's own path to one contact's rows: the filter, the near
// seek on the chosen day, then the grid's refresh from the row found.
void BM_GridFilterSeekRedraw(benchmark::State& state) {
  Fixture f;
  auto m = openModel(f);
  const char* filters[] = {"EMPTY(ctcode4)", "!(RTRIM(ctcode4) == '') AND RTRIM(ctcode4) == 'AB00012'"};
  int i = 0;
  for (auto _ : state) {
    f.cursor->setFilter(filters[i++ % 2]);
    f.cursor->seek("2000.06.01", true);
    int row = m->refresh();
    benchmark::DoNotOptimize(paintRows(*m, std::max(0, row - kScreenRows / 2)));
  }
}
BENCHMARK(BM_GridFilterSeekRedraw)->Unit(benchmark::kMicrosecond);

void BM_GridListWholeView(benchmark::State& state) {
  Fixture f;
  f.cursor->setFilter(state.range(0) ? "EMPTY(ctcode4)" : "");
  auto m = openModel(f);
  for (auto _ : state) {
    state.PauseTiming();
    m->refresh();
    state.ResumeTiming();
    m->listAll();
  }
  state.counters["rows"] = m->rowCount();
}
BENCHMARK(BM_GridListWholeView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Widget {
  Fixture f;
  zu::CursorGrid grid{f.ws, "diary2"};
  Widget() {
    grid.setColumns(columns());
    grid.setRowStyle(rowStyle());
    grid.resize(700, kScreenRows * grid.verticalHeader()->defaultSectionSize() + 40);
    grid.show();
    QApplication::processEvents();
  }
};

void BM_GridWidgetPageDown(benchmark::State& state) {
  Widget w;
  QScrollBar* bar = w.grid.verticalScrollBar();
  for (auto _ : state) {
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
    w.grid.viewport()->repaint();
  }
  state.counters["rows_listed"] = w.grid.gridModel().rowCount();
}
BENCHMARK(BM_GridWidgetPageDown)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_GridWidgetDrag(benchmark::State& state) {
  Widget w;
  std::mt19937 rng(5);
  for (auto _ : state) {
    w.grid.showPlace((rng() % 10001) / 10000.0);
    QApplication::processEvents();
    w.grid.viewport()->repaint();
  }
  state.counters["rows_listed"] = w.grid.gridModel().rowCount();
}
BENCHMARK(BM_GridWidgetDrag)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ec;
  std::filesystem::remove_all(benchDir(), ec);
  return 0;
}
