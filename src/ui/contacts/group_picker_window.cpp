#include "ui/contacts/group_picker_window.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shell/config_tables.h"
#include "ui/captions.h"
#include "ui/shell/window_registry.h"
#include "ui/widgets/cursor_grid.h"
#include "ui/widgets/grid_columns.h"

namespace zentavo::ui {

namespace {

QString text(store::Workspace& ws, const core::Session& s, const char* keyword, const char* english, const char* local) {
  return QString::fromStdString(core::changedefine(ws, "grouping", keyword, english, local, s.clanguage));
}

}  // namespace

GroupPickerWindow::GroupPickerWindow(const WindowContext& context, const std::string& mode)
    : WindowBase(context,
                 WindowDef{.name = kName, .caption = text(context.workspace, context.session, "form-caption",
                                                          "Gruping Selection", caption::picker::kWindow),
                           .positionKind = "", .alwaysOnTop = true, .centred = true, .helpTopic = 2320,
                           .closesOnEscape = true},
                 mode) {}

GroupPickerWindow::~GroupPickerWindow() = default;

bool GroupPickerWindow::opening() {
  std::optional<core::GroupPickerMode> mode = core::groupPickerModeOf(this->mode());
  if (!mode) return false;
  m_picker = std::make_unique<core::GroupPicker>(workspace(), session(), *mode);
  m_picker->open();
  std::string item = text(workspace(), session(), "col1-caption", "Item", caption::picker::kItem).toStdString();
  std::string code = text(workspace(), session(), "col2-caption", "code", caption::picker::kCode).toStdString();
  m_list = listGrid(*this, "cscode4", QStringLiteral("groupList"), QString::fromStdString(item),
                    {{ColumnKind::Code, "name", item.c_str(), "가나다라마바"}, {ColumnKind::Code, "code", code.c_str(), "MM"}},
                    this);
  m_list->installEventFilter(this);
  connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { closeWindow(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  setFirstFocus(m_list);
  return true;
}

void GroupPickerWindow::closing() {
  // Every way of closing picks the group under the cursor; the caller hears it
  // once the picker is gone.
  core::GroupPick pick = m_picker->close();
  QTimer::singleShot(0, &registry(), [picked = std::move(m_picked), mode = m_picker->mode(), pick] {
    if (picked) picked(mode, pick);
  });
}

bool GroupPickerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      QTimer::singleShot(0, this, [this] { closeWindow(); });
      return true;
    }
  }
  return WindowBase::eventFilter(watched, event);
}

void GroupPickerWindow::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    closeWindow();
    return;
  }
  WindowBase::keyPressEvent(event);
}

void openGroupPicker(WindowBase& caller, const std::string& mode, GroupPicked picked) {
  if (auto* picker = qobject_cast<GroupPickerWindow*>(caller.registry().show(GroupPickerWindow::kName, mode)))
    picker->handBackTo(std::move(picked));
}

void registerGroupPickerWindow(WindowRegistry& registry) {
  registry.registerFactory(GroupPickerWindow::kName, [](const WindowContext& context, const std::string& mode) {
    return std::make_unique<GroupPickerWindow>(context, mode);
  });
}

}  // namespace zentavo::ui
