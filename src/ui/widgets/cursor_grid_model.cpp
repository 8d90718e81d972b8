/*
 * Lists a run of a workspace cursor's view as table rows and supplies their texts, styles and
 * check states to a Qt view. listAround builds the run both ways from a start record; listForward
 * and listBackward extend it through the same lister. Rows are record numbers in two vectors that
 * meet at the start, and m_rowOf leads back from record to row. Record contents are read only when
 * asked for, through cachedRow, which keeps what it worked out. An edit enters at setData, which
 * checks it, puts the shared cursor on the row and writes there.
 */
#include "ui/widgets/cursor_grid_model.h"

#include <QBrush>
#include <QFont>
#include <algorithm>

#include "core/forms/field_input.h"
#include "store/ascii_text.h"
#include "store/error.h"
#include "store/number_text.h"
#include "ui/captions.h"

namespace zentavo::ui {

namespace {

// Rows listed at once around the start row: a tall screen either way.
constexpr std::size_t kFirstBackward = 64;
// Together with the backward count, a first listing holds at most 64 + 96 = 160 rows; the rest
// comes in steps through listForward and listBackward.
constexpr std::size_t kFirstForward = 96;
// Rows cached for painting before the cache is dropped and filled anew.
constexpr std::size_t kCacheRows = 2048;
const QColor kUnreadableGround(255, 204, 204);


}  // namespace

// ---------------------------------------------------------------------------
// GridRow

std::string GridRow::text(std::string_view field) const {
  int f = m_table.requireField(field);
  store::FieldType t = m_table.field(f).type;
  // Text types are taken as stored; other types go through valueText, which gives their value as
  // text.
  if (t == store::FieldType::Character || t == store::FieldType::Memo || t == store::FieldType::Varchar)
    return m_table.text(m_record, f);
  return m_table.valueText(m_record, f);
}

std::string GridRow::trimmed(std::string_view field) const { return std::string(store::trimRightBlanks(text(field))); }

double GridRow::number(std::string_view field) const {
  int f = m_table.requireField(field);
  store::FieldType t = m_table.field(f).type;
  // A text field has no numeric value of its own, so its number is parsed from the text.
  if (t == store::FieldType::Character || t == store::FieldType::Varchar) {
    std::string s = m_table.text(m_record, f);
    return store::leadingNumber(s);
  }
  return m_table.number(m_record, f);
}

bool GridRow::logical(std::string_view field) const {
  int f = m_table.requireField(field);
  if (m_table.field(f).type == store::FieldType::Logical) return m_table.logical(m_record, f);
  // Fields that are not logical count as true when their number is not zero, so a check box column
  // can also sit on a numeric field; write stores 1 or 0 there to match.
  return number(field) != 0;
}

// ---------------------------------------------------------------------------
// Model: set-up

CursorGridModel::CursorGridModel(store::Workspace& workspace, std::string alias, QObject* parent)
    : QAbstractTableModel(parent), m_workspace(workspace), m_alias(std::move(alias)) {
  // The listing exists from construction on, and where the cursor's row is no longer in the view
  // this already moves the shared cursor. Columns come later through setColumns.
  refresh();
}

CursorGridModel::~CursorGridModel() = default;

// Looked up by alias at each call, so the result follows whichever cursor the alias names now. The
// listing is tied to one cursor and checks that separately in listerValid.
store::Cursor& CursorGridModel::cursor() const { return m_workspace.cursor(m_alias); }

void CursorGridModel::setColumns(std::vector<GridColumn> columns) {
  // A field the table does not have throws before anything changes.
  std::vector<int> fieldIndex;
  std::vector<bool> alignRight;
  const store::DbfTable& t = cursor().dbf();
  for (const GridColumn& c : columns) {
    // -1 marks a column without a field: flags keeps it from being edited, and its text can come
    // only from its compute function.
    int f = c.field.empty() ? -1 : t.requireField(c.field);
    fieldIndex.push_back(f);
    alignRight.push_back(f >= 0 && !c.checkBox && store::isNumberType(t.field(f).type));
  }
  // Views react to the reset signals and may ask for more rows at once. The flag makes listForward
  // and listBackward return 0 until the reset is over, since rows must not be inserted inside a
  // reset.
  m_resetting = true;
  beginResetModel();
  // The three vectors run parallel by column number, so they are exchanged together inside the
  // reset. The cache goes too, because its texts and styles are stored by column position.
  m_columns = std::move(columns);
  m_fieldIndex = std::move(fieldIndex);
  m_alignRight = std::move(alignRight);
  m_cache.clear();
  endResetModel();
  m_resetting = false;
}

void CursorGridModel::setRowStyle(StyleFunction style) {
  m_rowStyle = std::move(style);
  // Cached rows hold styles worked out with the former function, so they have to be dropped, not
  // just painted again.
  redraw();
}

void CursorGridModel::setToolTip(const QString& toolTip) { m_toolTip = toolTip; }

// ---------------------------------------------------------------------------
// Listing

void CursorGridModel::showEmpty() {
  // Forgets a pending near row, so that a later takeNearRow cannot move the cursor off EOF.
  m_nearFrom = 0;
  m_resetting = true;
  beginResetModel();
  m_cache.clear();
  m_before.clear();
  m_after.clear();
  m_rowOf.clear();
  m_lister.reset();
  // Without a lister forwardDone and backwardDone both report true, so nothing is listed into the
  // emptied view.
  m_listerCursor = nullptr;
  m_shownEmpty = true;
  endResetModel();
  m_resetting = false;
}

void CursorGridModel::listAround(store::RecNo start, bool lookFurther) {
  m_shownEmpty = false;
  m_resetting = true;
  beginResetModel();
  m_cache.clear();
  m_before.clear();
  m_after.clear();
  m_rowOf.clear();
  m_lister.reset();
  // Kept so that listerValid can tell when the alias has been closed or names another cursor.
  m_listerCursor = m_workspace.find(m_alias);
  try {
    if (m_listerCursor) {
      // start is the seam between the vectors: m_before takes the rows ahead of it, nearest first,
      // and m_after the rows from it onwards.
      m_lister = std::make_unique<store::ViewLister>(*m_listerCursor, start);
      // Where a bounded near seek stopped, the rest is looked for in later steps.
      const std::size_t examine = lookFurther ? kStepExamine : kStepExamine / 4;
      m_lister->backward(m_before, kFirstBackward, examine);
      m_lister->forward(m_after, kFirstForward, examine);
      // Nothing near the start within the bound: look a little further, still
      // bounded, so that a sparse view shows its nearest rows.
      if (lookFurther && m_before.empty() && m_after.empty()) {
        m_lister->forward(m_after, kFirstForward, 16 * kStepExamine);
        if (m_after.empty()) m_lister->backward(m_before, kFirstBackward, 16 * kStepExamine);
      }
      // Codes are counted from the seam and not from the top: -1, -2, ... going up and 1, 2, ...
      // going down. Rows added at either end later leave the existing codes valid.
      for (std::size_t i = 0; i < m_before.size(); ++i) m_rowOf[m_before[i]] = -static_cast<std::int32_t>(i) - 1;
      for (std::size_t i = 0; i < m_after.size(); ++i) m_rowOf[m_after[i]] = static_cast<std::int32_t>(i) + 1;
    }
  } catch (...) {
    m_lister.reset();
    m_before.clear();
    m_after.clear();
    m_rowOf.clear();
    // The reset has to be closed before the error goes on, or attached views would stay in the
    // middle of it. The model is then empty, with no lister.
    endResetModel();
    m_resetting = false;
    throw;
  }
  endResetModel();
  m_resetting = false;
}

int CursorGridModel::refresh() {
  store::Cursor* c = m_workspace.find(m_alias);
  const bool atEof = !c || c->eof();
  // Not zero when the cursor is at EOF only because a bounded near seek stopped early; it is the
  // record to go on looking from.
  const store::RecNo nearFrom = atEof && c ? c->nearStart() : 0;
  m_nearFrom = 0;
  listAround(atEof ? nearFrom : c->recno(), nearFrom == 0);
  if (nearFrom != 0) {
    // Set only after listAround has returned, so a failed listing leaves no near row pending.
    m_nearFrom = nearFrom;
    return takeNearRow();
  }
  if (m_before.empty() && m_after.empty()) return -1;
  // At EOF no row is current: the rows before the end are shown, none chosen.
  if (atEof) return -1;
  // The row at the seam is the cursor's own or the next one in the view; when nothing follows, the
  // last row before it serves. With 64 rows before, that is row 64, or row 63 when m_after is
  // empty.
  int row = m_after.empty() ? static_cast<int>(m_before.size()) - 1 : static_cast<int>(m_before.size());
  store::RecNo r = recnoAt(row);
  // The cursor moves only when its own record is not the row chosen, as when the filter no longer
  // admits it.
  if (c->recno() != r) c->go(r);
  return row;
}

int CursorGridModel::takeNearRow() {
  if (m_nearFrom == 0) return -1;
  store::Cursor* c = m_workspace.find(m_alias);
  // The pending row is given up once the cursor has left EOF, a different near seek has been made
  // or the listing belongs to another cursor; moving then would override a newer position.
  if (!c || !c->eof() || c->nearStart() != m_nearFrom || !listerValid()) {
    m_nearFrom = 0;
    return -1;
  }
  if (m_after.empty()) {
    if (forwardDone()) m_nearFrom = 0;  // no row follows: the cursor stays at EOF
    // While the forward search is unfinished m_nearFrom stays set, so the call can be repeated
    // after further listing steps.
    return -1;
  }
  m_nearFrom = 0;
  c->go(m_after.front());
  return static_cast<int>(m_before.size());
}

int CursorGridModel::relistAt(store::RecNo start) {
  m_nearFrom = 0;  // a jump elsewhere: the pending row is no longer wanted
  listAround(start);
  if (m_before.empty() && m_after.empty()) return -1;
  // The cursor is not moved here; the row returned is only where the listing starts. A start of 0
  // gives the last row listed before the seam.
  if (start == 0 || m_after.empty()) return static_cast<int>(m_before.size()) - 1;
  return static_cast<int>(m_before.size());
}

void CursorGridModel::redraw() {
  m_cache.clear();
  // Without rows or columns the corner indexes would be invalid, so nothing is signalled.
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool CursorGridModel::listerValid() const {
  // The lister works on the cursor it was built with, so it may be used only while the alias still
  // leads to that same object.
  return m_lister && m_listerCursor && m_workspace.find(m_alias) == m_listerCursor;
}

// A lister that is no longer valid counts as finished, so that callers listing until done come to
// a stop.
bool CursorGridModel::forwardDone() const { return !listerValid() || m_lister->forwardDone(); }
bool CursorGridModel::backwardDone() const { return !listerValid() || m_lister->backwardDone(); }

void CursorGridModel::insertForward(const std::vector<store::RecNo>& rows) {
  if (rows.empty()) return;
  int first = rowCount();
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
  for (store::RecNo r : rows) {
    // The code is taken before the push: with 96 rows in m_after the next one gets 97.
    m_rowOf[r] = static_cast<std::int32_t>(m_after.size()) + 1;
    m_after.push_back(r);
  }
  endInsertRows();
}

void CursorGridModel::insertBackward(const std::vector<store::RecNo>& rows) {
  if (rows.empty()) return;
  // rows are nearest first, so the farthest ends up at the top.
  beginInsertRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
  for (store::RecNo r : rows) {
    // Appending to m_before puts a row at the top of the table. Rows already listed move down by
    // the number added, yet their codes stay as they are, since rowOf adds the current size of
    // m_before.
    m_rowOf[r] = -static_cast<std::int32_t>(m_before.size()) - 1;
    m_before.push_back(r);
  }
  endInsertRows();
}

std::size_t CursorGridModel::listForward(std::size_t rows, std::size_t examine) {
  if (!listerValid() || m_resetting) return 0;
  std::vector<store::RecNo> got;
  // The rows are collected first because beginInsertRows needs their number, and so that a read
  // that throws leaves the model unchanged. A result of 0 need not mean the end, as the examine
  // bound may have been reached first; forwardDone tells.
  m_lister->forward(got, rows, examine);
  insertForward(got);
  return got.size();
}

std::size_t CursorGridModel::listBackward(std::size_t rows, std::size_t examine) {
  if (!listerValid() || m_resetting) return 0;
  std::vector<store::RecNo> got;
  m_lister->backward(got, rows, examine);
  insertBackward(got);
  return got.size();
}

void CursorGridModel::listAll() {
  while (!forwardDone()) listForward(8192, SIZE_MAX);
  while (!backwardDone()) listBackward(8192, SIZE_MAX);
}

double CursorGridModel::placeOf(int row) {
  store::RecNo r = recnoAt(row);
  return listerValid() && r ? m_lister->placeOf(r) : 0;
}

store::RecNo CursorGridModel::recordAt(double place) { return listerValid() ? m_lister->recordAt(place) : 0; }

double CursorGridModel::estimatedRows() {
  if (!listerValid()) return rowCount();
  if (listingDone()) return rowCount();
  // An estimate while the listing is partial: an order of 10000 records at density 0.25 gives
  // 2500. It is not let fall below the rows listed, so at density 0.01 with 160 listed the answer
  // is 160, not 100.
  return std::max<double>(rowCount(), m_lister->orderSize() * m_lister->density());
}

store::RecNo CursorGridModel::recnoAt(int row) const {
  if (row < 0) return 0;
  auto r = static_cast<std::size_t>(row);
  // m_before is read backwards: with three rows in it, row 0 is m_before[2], row 2 is m_before[0]
  // and row 3 is m_after[0]. Rows outside the listing give 0, which stands for no record.
  if (r < m_before.size()) return m_before[m_before.size() - 1 - r];
  r -= m_before.size();
  return r < m_after.size() ? m_after[r] : 0;
}

int CursorGridModel::rowOf(store::RecNo recno) const {
  auto it = m_rowOf.find(recno);
  if (it == m_rowOf.end()) return -1;
  std::int32_t code = it->second;
  // With three rows before the seam, code 1 is row 3, code -1 is row 2 and code -3 is row 0. After
  // two more are added on top, code -1 gives row 4.
  if (code > 0) return static_cast<int>(m_before.size()) + code - 1;
  return static_cast<int>(m_before.size()) - 1 - (-code - 1);
}

bool CursorGridModel::unreadable(int row) const {
  const CachedRow* r = cachedRow(row);
  return r && r->unreadable;
}

// ---------------------------------------------------------------------------
// Row data

const CursorGridModel::CachedRow* CursorGridModel::cachedRow(int row) const {
  store::RecNo recno = recnoAt(row);
  if (recno == 0) return nullptr;
  if (auto it = m_cache.find(recno); it != m_cache.end()) return &it->second;
  store::Cursor* c = m_workspace.find(m_alias);
  if (!c) return nullptr;
  // Clearing ends the life of rows handed out earlier, so a returned pointer is to be used before
  // another row is asked for.
  if (m_cache.size() >= kCacheRows) m_cache.clear();
  CachedRow entry;
  store::DbfTable& t = c->dbf();
  try {
    t.readInto(recno, entry.record);
    GridRow gridRow(t, entry.record);
    std::optional<CellStyle> rowStyle;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      const GridColumn& col = m_columns[i];
      int f = m_fieldIndex[i];
      QString text;
      // A compute function takes precedence over the field. One text and one style are pushed per
      // column, even if empty, to keep both lists parallel to m_columns.
      if (col.compute)
        text = col.compute(gridRow);
      else if (f >= 0 && !col.checkBox)
        text = QString::fromStdString(gridRow.trimmed(col.field));
      entry.texts.push_back(text);
      if (col.style) {
        entry.styles.push_back(col.style(gridRow));
      } else if (col.rowStyled && m_rowStyle) {
        // The row style is worked out at most once per row, and only when a column uses it.
        if (!rowStyle) rowStyle = m_rowStyle(gridRow);
        entry.styles.push_back(*rowStyle);
      } else {
        entry.styles.emplace_back();
      }
    }
  } catch (const std::exception& e) {
    // Gone since it was listed (a pack elsewhere), a failed read or a value a
    // column cannot show: the row is marked as such, and reported once.
    entry.unreadable = true;
    entry.error = QString::fromStdString(e.what());
    // The failure may have come halfway through the columns, so the record, texts and styles are
    // replaced as a whole and not completed.
    entry.record = t.blank();
    entry.record.recno = recno;
    entry.texts.assign(m_columns.size(), QString());
    entry.styles.assign(m_columns.size(), CellStyle());
    if (!entry.texts.empty()) entry.texts[0] = QString::fromUtf8(caption::kit::kUnreadableRow);
    for (CellStyle& st : entry.styles) st.background = kUnreadableGround;
    if (m_reported.insert(recno).second) {
      // With no handler the first failure goes on to the caller and the row is not cached. The
      // next request finds the record already in m_reported and gets the marked row instead.
      if (!m_onError) throw;
      m_onError(std::current_exception());
    }
    return &m_cache.emplace(recno, std::move(entry)).first->second;
  }
  // A good read clears the mark, so that a later failure of the same record is reported again.
  m_reported.erase(recno);
  return &m_cache.emplace(recno, std::move(entry)).first->second;
}

void CursorGridModel::dropCached(store::RecNo recno) { m_cache.erase(recno); }

int CursorGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_before.size() + m_after.size());
}

int CursorGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CursorGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= columnCount()) return {};
  const auto col = static_cast<std::size_t>(index.column());
  const GridColumn& column = m_columns[col];
  if (role == Qt::ToolTipRole) {
    const CachedRow* row = cachedRow(index.row());
    if (row && row->unreadable) return row->error;
    return column.toolTip.isEmpty() ? m_toolTip : column.toolTip;
  }
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(m_alignRight[col] ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  const CachedRow* row = cachedRow(index.row());
  if (!row) return {};
  const CellStyle& style = row->styles[col];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // A check box column shows no text, except on an unreadable row, where the marker text must
      // appear even if the first column is a check box.
      if (column.checkBox && !row->unreadable) return {};
      return row->texts[col];
    case Qt::CheckStateRole: {
      if (!column.checkBox || row->unreadable) return {};
      store::Cursor* c = m_workspace.find(m_alias);
      if (!c) return {};
      // The state comes from the cached record, so painting does not move the shared cursor.
      return GridRow(c->dbf(), row->record).logical(column.field) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::BackgroundRole:
      if (style.background) return QBrush(*style.background);
      return {};
    case Qt::ForegroundRole:
      if (style.foreground) return QBrush(*style.foreground);
      return {};
    case Qt::FontRole: {
      // A plain style returns no font, which leaves the view's own in use.
      if (!style.italic && !style.underline && !style.bold) return {};
      QFont font;
      font.setItalic(style.italic);
      font.setUnderline(style.underline);
      font.setBold(style.bold);
      return font;
    }
    default:
      return {};
  }
}

QVariant CursorGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  const GridColumn& column = m_columns[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole:
      return column.header;
    case Qt::BackgroundRole:
      if (column.headerBackground) return QBrush(*column.headerBackground);
      return {};
    case Qt::ToolTipRole:
      return column.toolTip.isEmpty() ? m_toolTip : column.toolTip;
    default:
      return {};
  }
}

bool CursorGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  // A window names a column anew ("소요량/" and the template's unit).
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
      (role != Qt::DisplayRole && role != Qt::EditRole))
    return false;
  // The caption lives in the column itself, so the next setColumns replaces it.
  m_columns[static_cast<std::size_t>(section)].header = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

Qt::ItemFlags CursorGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const auto col = static_cast<std::size_t>(index.column());
  const GridColumn& column = m_columns[col];
  if (column.readOnly || m_fieldIndex[col] < 0) return f;
  if (const CachedRow* row = cachedRow(index.row()); row && row->unreadable) return f;
  // A check box is toggled and gets no editor, hence one flag or the other. setData tests these
  // same flags, so a read-only, computed or unreadable cell is refused there as well.
  return f | (column.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

// ---------------------------------------------------------------------------
// Editing

QString CursorGridModel::ruleRefusal(int column, const QString& text) {
  // A text field's cell takes what the write rule lets it: a cut would drop the
  // end of the text without a word, so a text that does not fit is refused.
  const GridColumn& gc = m_columns[static_cast<std::size_t>(column)];
  const store::Field& field = cursor().dbf().field(m_fieldIndex[static_cast<std::size_t>(column)]);
  // An empty result means accepted. Other field types are not checked here; what the store throws
  // for them is caught in setData.
  if (field.type != store::FieldType::Character) return {};
  std::string value = text.toStdString();
  // Trailing blanks do not count towards the length. For a text of blanks only, find_last_not_of
  // gives npos, npos + 1 wraps to 0 and the whole text is erased.
  value.erase(value.find_last_not_of(' ') + 1);
  const std::string caption = gc.header.isEmpty() ? field.name : gc.header.toStdString();
  auto why = core::refusal(core::FieldInput::of(field, caption), value);
  return why ? QString::fromStdString(*why) : QString();
}

void CursorGridModel::write(int column, const QVariant& value) {
  const auto col = static_cast<std::size_t>(column);
  const GridColumn& gc = m_columns[col];
  // Writes to the record the cursor stands on, so the caller must have moved it first, and the
  // column must have a field.
  store::Cursor& c = cursor();
  int f = m_fieldIndex[col];
  const store::Field& field = c.dbf().field(f);
  if (gc.checkBox) {
    bool on = value.toInt() == Qt::Checked;
    if (field.type == store::FieldType::Logical)
      c.setLogical(gc.field, on);
    else
      c.setNumber(gc.field, on ? 1 : 0);
    return;
  }
  std::string text = value.toString().toStdString();
  if (field.type == store::FieldType::Character) {
    c.setText(gc.field, text);  // checked by the write rule before (ruleRefusal)
    return;
  }
  if (field.type == store::FieldType::Memo || field.type == store::FieldType::Varchar) {
    c.setText(gc.field, text);
    return;
  }
  c.replace([&](store::DbfTable& t, store::Record& r) { t.setValueText(r, f, text); });
}

bool CursorGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  const GridColumn& gc = m_columns[static_cast<std::size_t>(index.column())];
  if (gc.checkBox ? role != Qt::CheckStateRole : role != Qt::EditRole) return false;
  // An edit that changes nothing writes nothing and is no edit.
  if (data(index, role) == (gc.checkBox ? QVariant(value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked)
                                        : QVariant(value.toString())))
    return true;
  // The record is fixed before anything can move the cursor; both the write and the dropped cache
  // entry go by it.
  store::RecNo recno = recnoAt(index.row());
  bool ok = true;
  QString refusal;
  std::exception_ptr failure;
  try {
    // A column's own validate function replaces the write rule; the two are not combined.
    if (!gc.checkBox) refusal = gc.validate ? gc.validate(value.toString()) : ruleRefusal(index.column(), value.toString());
    if (!refusal.isEmpty()) {
      ok = false;
    } else {
      store::Cursor& c = cursor();
      if (c.eof() || c.recno() != recno) c.go(recno);
      write(index.column(), value);
    }
  } catch (const std::exception& e) {
    ok = false;
    refusal = QString::fromStdString(e.what());
    // Keeps a thrown error apart from a plain refusal: only the former can go to m_onWriteError.
    failure = std::current_exception();
  }
  // Dropped after a refusal too, so the cell shows the stored value again. The whole row is
  // signalled because computed texts and styles may depend on the field changed, and this comes
  // before the outcome is announced.
  dropCached(recno);
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  if (ok)
    emit cellEdited(index.row(), index.column());
  else if (failure && m_onWriteError)
    m_onWriteError(index.row(), index.column(), failure);
  else
    emit editRefused(index.row(), index.column(), refusal);
  return ok;
}

}  // namespace zentavo::ui
