/*
 * Lets the user jump to a control of the window by typing part of its name. Opening takes a
 * snapshot of the controls in Tab order, and each change of the text rebuilds the list of matches
 * from that snapshot. Rows carry indexes into the snapshot, so it may only be replaced together
 * with the rows. The text box keeps the focus throughout: an event filter hands the arrow keys to
 * the list and turns Enter into the jump.
 */
#include "ui/shell/GoToControl.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ws::ui {
namespace {

// The controls Tab reaches in the window now, with the names a screen reader gives them.
std::vector<std::pair<QString, QPointer<QWidget>>> NamedControls(QWidget& window) {
  std::vector<std::pair<QString, QPointer<QWidget>>> controls;
  QWidget* w = &window;
  // The focus chain is a ring, so the walk ends when it is back at the window; the cap of 2000
  // steps ends it even if that never happens.
  for (int steps = 0; steps < 2000; ++steps) {
    w = w->nextInFocusChain();
    if (w == &window) break;
    // TabFocus is one bit of the policy: StrongFocus contains it and passes, ClickFocus does not.
    // A control merely scrolled out of sight still counts as visible.
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(&window) || w->window() != &window) {
      continue;
    }
    const QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
    const QString name = access != nullptr ? access->text(QAccessible::Name).trimmed() : QString();
    if (!name.isEmpty()) controls.emplace_back(name, w);
  }
  return controls;
}

// Words match in any order, inside longer words and in either case: "filt freq" finds "Freq,
// Filter". With no words the answer is true, so an empty box lists everything.
bool HoldsEveryWord(const QString& name, const QStringList& words) {
  for (const QString& word : words) {
    if (!name.contains(word, Qt::CaseInsensitive)) return false;
  }
  return true;
}

}  // namespace

GoToControl::GoToControl(QWidget& window) : QDialog(&window), window_(window) {
  setObjectName(QStringLiteral("GoToControl"));
  setWindowTitle(QStringLiteral("Go to control…"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(QStringLiteral("Part of the control's name:"), this);
  typed_ = new QLineEdit(this);
  typed_->setObjectName(QStringLiteral("GoToControlName"));
  typed_->setAccessibleName(QStringLiteral("Part of the control's name"));
  prompt->setBuddy(typed_);
  matches_ = new QListWidget(this);
  matches_->setObjectName(QStringLiteral("GoToControlMatches"));
  matches_->setAccessibleName(QStringLiteral("Controls whose names hold it"));
  layout->addWidget(prompt);
  layout->addWidget(typed_);
  layout->addWidget(matches_);
  resize(320, 280);
  connect(typed_, &QLineEdit::textChanged, this, &GoToControl::Filter);
  connect(matches_, &QListWidget::itemActivated, this, &GoToControl::Go);
  typed_->installEventFilter(this);
}

void GoToControl::Open() {
  controls_ = NamedControls(window_);
  typed_->clear();
  // Clearing an already empty box emits no textChanged, so the rows are rebuilt here explicitly.
  Filter(QString());
  show();
  raise();
  activateWindow();
  typed_->setFocus(Qt::OtherFocusReason);
}

QStringList GoToControl::Listed() const {
  QStringList names;
  for (int i = 0; i < matches_->count(); ++i) names << matches_->item(i)->text();
  return names;
}

void GoToControl::Filter(const QString& typed) {
  const QStringList words = typed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  matches_->clear();
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].second.isNull() || !HoldsEveryWord(controls_[i].first, words)) continue;
    auto* item = new QListWidgetItem(controls_[i].first, matches_);
    // The row number differs from the index once names are filtered out: if only controls_[2]
    // matches, row 0 carries 2.
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  matches_->setCurrentRow(0);
}

bool GoToControl::eventFilter(QObject* watched, QEvent* event) {
  // The arrows choose among the matches while the name is typed, and Enter goes.
  if (watched != typed_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) {
    return QDialog::eventFilter(watched, event);
  }
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Enter is the box's, whatever shortcut of the window it may be too.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver Enter as an ordinary key press, handled below,
    // instead of firing a shortcut.
    if (enter) event->accept();
    return false;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
    QCoreApplication::sendEvent(matches_, event);
    return true;
  }
  if (enter) {
    Go();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void GoToControl::Go() {
  QListWidgetItem* item = matches_->currentItem();
  // With no matches there is no current row, and the box stays open.
  if (item == nullptr) return;
  QPointer<QWidget> control = controls_[static_cast<std::size_t>(item->data(Qt::UserRole).toInt())].second;
  accept();
  if (control.isNull()) return;
  window_.activateWindow();
  control->setFocus(Qt::ShortcutFocusReason);
  // A window taller than its screen scrolls: the control comes into view.
  for (QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
    // Nested scroll areas are each adjusted, from the innermost outwards.
    if (auto* scroller = qobject_cast<QScrollArea*>(up); scroller && scroller->widget() && scroller->widget()->isAncestorOf(control)) {
      scroller->ensureWidgetVisible(control);
    }
  }
}

}  // namespace ws::ui
