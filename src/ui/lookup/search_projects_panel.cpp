/*
 * Shows the projects with their check box and memo, and keeps the memo box in step with the
 * project cursor. Choosing a row or toggling the box runs a search operation, and a Memo change
 * that comes back makes redraw() load the text. Typing goes the other way: m_edited records it,
 * and the text is written to the cursor when the box loses the focus.
 */
#include <QCheckBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/captions.h"
#include "ui/lookup/project_search_panels.h"
#include "ui/lookup/project_search_window.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"
#include "ui/widgets/grow_text_edit.h"

namespace zentavo::ui {

using core::ProjectSearchChange;

SearchProjectsPanel::SearchProjectsPanel(ProjectSearchWindow& w, QWidget* parent)
    : ProjectSearchPanel(w, caption::kProjectNameHeader, "projectsGroup", parent), m_w(w) {
  core::ProjectSearch& search = w.search();
  const bool work = w.kind() == core::SearchKind::DailyWork;
  m_grid = listGrid(w, search.projectsAlias(), QStringLiteral("projects"), QString::fromUtf8(caption::kProjectNameHeader),
                    {{ColumnKind::Code, "pname", caption::kProjectNameHeader, "MMMMMMMMMMMMMMMMMMM"}}, this);
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
          w.guard([this](const QModelIndex& current) {
            // The current index is invalid when the grid has no current row; no project is
            // selected then.
            if (current.isValid()) m_w.run([this] { return m_w.search().selectProject(m_w.inputs()); });
          }));
  m_only = new QCheckBox(QString::fromUtf8(work ? caption::kWorkProjectOnly : caption::kMemoProjectOnly), this);
  m_only->setObjectName(QStringLiteral("projectOnly"));
  connect(m_only, &QCheckBox::toggled, &w, w.guard([this](bool on) {
            m_w.run([&] { return m_w.search().setProjectOnly(on, m_w.inputs()); });
            m_grid->setFocus(Qt::OtherFocusReason);
          }));
  m_memo = new GrowTextEdit(this);
  m_memo->setObjectName(QStringLiteral("projectMemo"));
  m_memo->setAccessibleName(QString::fromUtf8(caption::kProjectMemoBox));
  m_memo->setSizes(QSize(500, 120), QSize(180, 60));
  m_memo->installEventFilter(this);
  // Text set by redraw() arrives while the box lacks the focus and so does not count as an edit;
  // only changes made with the focus in the box do.
  connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { m_edited = m_memo->hasFocus(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_only);
  layout->addWidget(m_memo);
}

void SearchProjectsPanel::redraw(core::ProjectSearchChanges changes) {
  // While the user is in the memo box its text is left alone, so a redraw cannot replace what is
  // being typed.
  if (!changes.has(ProjectSearchChange::Memo) || m_memo->hasFocus()) return;
  store::Cursor& p = m_w.search().projects();
  m_memo->setPlainText(p.eof() ? QString() : QString::fromStdString(p.text("memo")));
  m_edited = false;
}

bool SearchProjectsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_memo) {
    if (event->type() == QEvent::FocusIn && onMemoGrown) onMemoGrown(true);
    if (event->type() == QEvent::FocusOut) {
      if (onMemoGrown) onMemoGrown(false);
      if (m_edited) {
        // Cleared before the write, so a failed write is not tried again at the next loss of focus
        // unless the text is edited again.
        m_edited = false;
        m_w.guarded([this] { m_w.search().projects().setText("memo", m_memo->toPlainText().toStdString()); },
                    {m_w.search().projectsAlias(), "memo"});
      }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
      m_w.appendMemo();
      // Consuming the event keeps the text box from also selecting the word under the
      // double-click.
      return true;
    }
  }
  return ProjectSearchPanel::eventFilter(watched, event);
}

}  // namespace zentavo::ui
