// A second floor for zentavo's start (bench/program_bench.sh): a plain Qt
// program that shows the same screen as zentavo's first window, built from the
// same kinds of widgets in the same numbers, with texts alike, but with no data
// behind it: the main window filling the screen with its menu bar and MDI area,
// and in it a 1000x760 window of seven group boxes: a month calendar with its
// date boxes, twelve boxes of sun, moon and tide, three editable lists and nine
// boxes of weather with a growing memo, a contact's boxes and buttons, and four
// tables (anniversaries, agreements, memos) with their buttons and options.
//
// What zentavo's start costs beyond this program is its own work (the data
// engine, the configuration, the binding of boxes to fields) and the code it
// loads; the gap to bench/minimal_window.cpp is mostly the cost of this screen
// in Qt itself.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The label takes `column` and the edit `column + 1`, so each call uses two cells: with column 2,
// the edit lands in column 3. The grid must already be installed on a group box, which then
// becomes the parent of both widgets and deletes them.
QLineEdit* box(QGridLayout* grid, const QString& label, const QString& text, int row, int column) {
  grid->addWidget(new QLabel(label), row, column);
  auto* edit = new QLineEdit(text);
  grid->addWidget(edit, row, column + 1);
  return edit;
}

// `pattern` needs a %1, which arg() replaces with the cell's number.
QTableWidget* table(const QStringList& headers, int rows, const QString& pattern) {
  auto* t = new QTableWidget(rows, static_cast<int>(headers.size()));
  t->setHorizontalHeaderLabels(headers);
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The row height follows the font, with 6 pixels to spare; the Fixed mode above keeps each row
  // at that height whatever its cells hold.
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  // Column 0 holds a date and the others a number from the cell's place: row 1, column 2 gives 7 +
  // 26 + 10017 = 10050. In tables as small as these no two cells share a number. The table owns
  // the items.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < headers.size(); ++c)
      t->setItem(r, c, new QTableWidgetItem(c == 0 ? QStringLiteral("2025.12.31") : pattern.arg(r * 7 + c * 13 + 10017)));
  return t;
}

// The layout comes back without a parent, so the caller must pass it to addLayout(), which also
// gives the buttons their parent widget. The trailing stretch takes the spare width and keeps the
// buttons together at the left.
QHBoxLayout* buttons(const QStringList& captions) {
  auto* row = new QHBoxLayout;
  for (const QString& c : captions) row->addWidget(new QPushButton(c));
  row->addStretch();
  return row;
}

// Radio buttons exclude each other among siblings of one parent, so each set gets a group box of
// its own. Without that frame, the three sets in the agreements box would act as one and allow a
// single choice between them.
QHBoxLayout* options(const QStringList& captions) {
  auto* row = new QHBoxLayout;
  auto* frame = new QGroupBox;
  auto* inner = new QHBoxLayout(frame);
  for (const QString& c : captions) inner->addWidget(new QRadioButton(c));
  row->addWidget(frame);
  return row;
}

QWidget* leftColumn() {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);

  auto* day = new QGroupBox(QStringLiteral("날짜"));
  auto* dayGrid = new QGridLayout(day);
  auto* calendar = new QCalendarWidget;
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
  // This has to follow setLocale(), since a locale change resets the first weekday to that
  // locale's own.
  calendar->setFirstDayOfWeek(Qt::Sunday);
  dayGrid->addWidget(calendar, 0, 0, 1, 4);
  box(dayGrid, QStringLiteral("음력"), QStringLiteral("2026.11.27"), 1, 0);
  dayGrid->addWidget(new QCheckBox, 1, 2);
  dayGrid->addWidget(new QLabel(QStringLiteral("윤달")), 1, 3);
  v->addWidget(day);

  auto* sky = new QGroupBox(QStringLiteral("해·달·물때"));
  auto* skyGrid = new QGridLayout(sky);
  box(skyGrid, QStringLiteral("해"), QStringLiteral("07:47"), 0, 0);
  box(skyGrid, QStringLiteral("달"), QStringLiteral("04:48"), 0, 2);
  // The second sun and moon values go straight below the first ones, in the edit columns 1 and 3,
  // without labels of their own.
  skyGrid->addWidget(new QLineEdit(QStringLiteral("17:26")), 1, 1);
  skyGrid->addWidget(new QLineEdit(QStringLiteral("14:14")), 1, 3);
  box(skyGrid, QStringLiteral("물때"), QStringLiteral("세물"), 2, 0);
  skyGrid->addWidget(new QLabel(QStringLiteral("조석")), 3, 0);
  // Eight empty boxes fill rows 3 and 4, columns 1 to 4: i = 5 goes to row 3 + 1 and column 1 + 1.
  for (int i = 0; i < 8; ++i) skyGrid->addWidget(new QLineEdit, 3 + i / 4, 1 + i % 4);
  v->addWidget(sky);

  auto* weather = new QGroupBox(QStringLiteral("날씨"));
  auto* weatherGrid = new QGridLayout(weather);
  const QStringList lists[] = {{QStringLiteral("맑음"), QStringLiteral("흐림"), QStringLiteral("비"), QStringLiteral("눈")},
                               {QStringLiteral("북"), QStringLiteral("북동"), QStringLiteral("동"), QStringLiteral("남동")},
                               {QStringLiteral("좋음"), QStringLiteral("보통"), QStringLiteral("나쁨")}};
  const char* listNames[] = {"날씨", "풍향", "부유"};
  const char* boxNames[][2] = {{"강수", "최저"}, {"풍속", "최고"}, {"시계", "습도"}};
  // `r` indexes all three arrays, so they must keep three entries each. A row holds the list in
  // columns 0 and 1 and two labelled boxes in columns 2 to 5; r = 1 gives "풍향", "풍속" and "최고".
  for (int r = 0; r < 3; ++r) {
    weatherGrid->addWidget(new QLabel(QString::fromUtf8(listNames[r])), r, 0);
    auto* list = new QComboBox;
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(lists[r]);
    // Adding items to an empty combo box selects the first one; -1 clears that, so the list starts
    // blank like the boxes beside it.
    list->setCurrentIndex(-1);
    weatherGrid->addWidget(list, r, 1);
    box(weatherGrid, QString::fromUtf8(boxNames[r][0]), QString(), r, 2);
    box(weatherGrid, QString::fromUtf8(boxNames[r][1]), QString(), r, 4);
  }
  // Columns 4 and 5 line this box up under the last box of each row above.
  box(weatherGrid, QStringLiteral("파고"), QString(), 3, 4);
  weatherGrid->addWidget(new QLabel(QStringLiteral("일기")), 4, 0);
  auto* diary = new QPlainTextEdit;
  diary->setMaximumHeight(24);
  weatherGrid->addWidget(diary, 4, 1, 1, 5);
  v->addWidget(weather);
  // Spare height goes below the groups instead of stretching them. The right column has no such
  // stretch, so its tables can take the height.
  v->addStretch();
  return column;
}

QWidget* rightColumn() {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);

  auto* contact = new QGroupBox(QStringLiteral("거래처"));
  auto* contactGrid = new QGridLayout(contact);
  contactGrid->addWidget(new QLineEdit(QStringLiteral("견본상사")), 0, 0);
  contactGrid->addWidget(new QLineEdit(QStringLiteral("02")), 0, 1);
  contactGrid->addWidget(new QLineEdit(QStringLiteral("000-0000")), 0, 2);
  contactGrid->addWidget(new QLineEdit(QStringLiteral("CA00001")), 0, 3);
  // The three buttons share the single cell in column 4, which is why the address and the memo
  // below span five columns.
  contactGrid->addLayout(buttons({QStringLiteral("☎"), QStringLiteral("..."), QStringLiteral("프로젝트")}), 0, 4);
  contactGrid->addWidget(new QLineEdit(QStringLiteral("서울특별시 중구^견본로 1")), 1, 0, 1, 5);
  auto* memo = new QPlainTextEdit;
  memo->setMaximumHeight(24);
  contactGrid->addWidget(memo, 2, 0, 1, 5);
  v->addWidget(contact);

  auto* anniversaries = new QGroupBox(QStringLiteral("기념일"));
  auto* a = new QVBoxLayout(anniversaries);
  a->addWidget(table({QStringLiteral("년월일"), QStringLiteral("기념일 명"), QStringLiteral("비고"), QStringLiteral("All")}, 6,
                     QStringLiteral("비고 %1")));
  a->addLayout(buttons({QStringLiteral("추가"), QStringLiteral("삭제"), QStringLiteral("등록"), QStringLiteral("전날 자료")}));
  v->addWidget(anniversaries);

  auto* agreements = new QGroupBox(QStringLiteral("약정일"));
  auto* g = new QVBoxLayout(agreements);
  auto* modes = new QHBoxLayout;
  modes->addLayout(options({QStringLiteral("전체"), QStringLiteral("개별")}));
  modes->addLayout(options({QStringLiteral("전체"), QStringLiteral("정기"), QStringLiteral("수시")}));
  modes->addLayout(options({QStringLiteral("전체"), QStringLiteral("양력"), QStringLiteral("음력")}));
  g->addLayout(modes);
  auto* condition = new QGridLayout;
  // This button and the one in the next row become direct children of the agreements box, so they
  // form a pair of their own, apart from the framed sets above.
  condition->addWidget(new QRadioButton(QStringLiteral("기념일")), 0, 0);
  condition->addWidget(new QLineEdit, 0, 1);
  condition->addLayout(buttons({QStringLiteral("And"), QStringLiteral("Or"), QStringLiteral("Cl")}), 0, 2);
  condition->addWidget(new QRadioButton(QStringLiteral("비고")), 1, 0);
  condition->addWidget(new QLineEdit, 1, 1, 1, 2);
  g->addLayout(condition);
  g->addWidget(table({QStringLiteral("년월일"), QStringLiteral("대상자 명"), QStringLiteral("약정일 명"), QStringLiteral("비고"),
                      QStringLiteral("All")},
                     6, QStringLiteral("거래처%1")));
  g->addLayout(buttons({QStringLiteral("추가"), QStringLiteral("삭제"), QStringLiteral("등록"), QStringLiteral("전날 자료")}));
  v->addWidget(agreements);

  auto* memos = new QGroupBox(QStringLiteral("메모"));
  auto* m = new QVBoxLayout(memos);
  m->addWidget(table({QStringLiteral("년월일"), QStringLiteral("프로젝트 명"), QStringLiteral("대일정"), QStringLiteral("소일정"),
                      QStringLiteral("내용"), QStringLiteral("All")},
                     3, QStringLiteral("메모 %1")));
  v->addWidget(memos);
  return column;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
  // Declared after `app`, so it is destroyed first, together with the widgets it owns; widgets
  // must not outlive the application object.
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("Zentavo"));
  // The menus stay empty: only their titles are laid out and painted.
  for (const char* menu : {"스케줄", "프로젝트", "자료정리", "Help", "종료"}) main.menuBar()->addMenu(QString::fromUtf8(menu));
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(leftColumn());
  // Stretch 1 against the left column's 0 sends the extra width to the right column with its
  // tables.
  layout->addWidget(rightColumn(), 1);
  QMdiSubWindow* sub = area->addSubWindow(page);
  sub->setWindowTitle(QStringLiteral("스케줄(Schedule)"));
  // The size includes the sub-window's frame and title bar, hence 8 and 28 pixels more than the
  // 1000x760 stated at the top.
  sub->resize(1008, 788);
  // Without a screen the pointer is null and the window keeps its default geometry.
  if (QScreen* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
  main.showMaximized();
  sub->show();
  return app.exec();
}
