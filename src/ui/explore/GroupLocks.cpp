/*
 * Keeps which parameter groups and single fields are locked, and shows that on the editor. A
 * padlock or a control's context menu leads to SetGroupLocked or SetFieldLocked; both change a bit
 * set and call Changed, which marks the controls, repaints the frames and stores the locks in the
 * preferences. Locks() hands the two bit sets to the explore operations. Group and field locks are
 * stored apart, and a field counts as locked if it, its group or an enclosing group is.
 */
#include "ui/explore/GroupLocks.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>

#include "ui/editor/EditorWidgets.h"
#include "ui/common/Preferences.h"

namespace ws::ui {
namespace {

const QString kLockedGroupsKey = QStringLiteral("explore/lockedGroups");  // group captions
const QString kLockedFieldsKey = QStringLiteral("explore/lockedFields");  // control names

// Marks a group's padlock among the group's other buttons.
constexpr const char* kPadlockProperty = "padlock";

// The colour of a lock, closed, on the light and the dark theme alike.
QColor LockColour() { return {214, 128, 0}; }

// The size is passed along with the pointer, so the text need not end in a null character.
QString Caption(GroupId group) { return QString::fromLatin1(ProgramGroup(group).caption.data(),
                                                            static_cast<qsizetype>(ProgramGroup(group).caption.size())); }

// A padlock small enough for a group's title line: open, or closed and coloured.
class PadlockButton : public QAbstractButton {
 public:
  // Checked means locked. Being checkable gives it the toggled signal that GroupLocks listens to,
  // and strong focus lets it be reached with Tab as well as by a click.
  explicit PadlockButton(QWidget* parent) : QAbstractButton(parent) {
    setProperty(kPadlockProperty, true);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(14, 11);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Over the frame line, as the title's text is.
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isChecked() ? LockColour() : palette().color(QPalette::WindowText);
    if (hasFocus()) {
      p.setPen(QPen(palette().color(QPalette::Highlight), 1));
      p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Coordinates are for the fixed size of 14 by 11: the body spans 3 to 11 across and 5 to 10.5
    // down, leaving the space above for the shackle.
    const QRectF body(3, 5, 8, 5.5);
    // The shackle: down into the body when closed, lifted and open on the right when not.
    QPainterPath shackle;
    // An open shackle is drawn 1.5 higher, so its left leg starts at 4 instead of 5.5 and no
    // longer reaches down into the body.
    const qreal lift = isChecked() ? 0 : 1.5;
    shackle.moveTo(4.8, 5.5 - lift);
    shackle.lineTo(4.8, 4 - lift);
    // Starts at the left, 180 degrees, and sweeps clockwise over the top to the right. The arc's
    // rectangle has its middle at 4 less the lift, exactly where the left leg ends, so the two
    // meet without a kink.
    shackle.arcTo(QRectF(4.8, 1.5 - lift, 4.4, 5), 180, -180);
    if (isChecked()) shackle.lineTo(9.2, 5.5);
    p.setPen(QPen(ink, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? ink : palette().color(QPalette::WindowText));
    p.drawRoundedRect(body, 1, 1);
  }
};

}  // namespace

// A frame around each locked control, drawn over the parameter area and letting every click
// through.
class LockFrames : public QWidget {
 public:
  // Covers the whole area and is raised above the widgets already there. The area's resize events
  // are watched because the overlay is not in a layout and would otherwise keep its first size.
  LockFrames(const ProgramControlSet& controls, QWidget* area) : QWidget(area), controls_(controls) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(area->rect());
    area->installEventFilter(this);
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the area is watched, so the cast holds. The event is passed on afterwards.
    if (event->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(watched)->rect());
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(LockColour(), 1.5));
    for (const QWidget* control : controls_.controls) {
      // The mark is the property GroupLocks::Changed sets. Fields without a control are skipped,
      // and so are hidden controls, whose frame would otherwise float over whatever is shown in
      // their place.
      if (control == nullptr || !control->property(kLockedProperty).toBool() || !control->isVisible()) continue;
      // The phaser shares its field with Chorus, so the frame goes around the phaser's parent
      // instead of the one control.
      const QWidget* shown = control == controls_.phaser ? control->parentWidget() : control;
      // Mapped into the parent's coordinates, which are also this widget's own because it fills
      // the parent from its top left corner. The parent must be an ancestor of every framed
      // control.
      const QRect at(shown->mapTo(parentWidget(), QPoint(0, 0)), shown->size());
      p.drawRoundedRect(QRectF(at).adjusted(-1, -1, 1, 1), 2, 2);
    }
  }

 private:
  const ProgramControlSet& controls_;
};

// Restore comes last: it calls the setters, which need the padlocks and, through Changed, the
// frames.
GroupLocks::GroupLocks(const EditorWidgets& widgets, QObject* parent) : QObject(parent), w_(widgets) {
  for (const ParamGroup& group : ProgramParameterGroups()) {
    QGroupBox* box = w_.program.groups[static_cast<std::size_t>(group.id)];
    auto* padlock = new PadlockButton(box);
    const QString caption = Caption(group.id);
    padlock->setObjectName(QStringLiteral("Lock %1").arg(caption));
    padlock->setAccessibleName(QStringLiteral("Lock %1").arg(caption));
    padlock->setToolTip(QStringLiteral("Locks %1: Mutate, Randomise, Blend, Morph and Evolve leave it as it is").arg(caption));
    padlocks_[static_cast<std::size_t>(group.id)] = padlock;
    box->installEventFilter(this);
    // The id is copied into the handler, since `group` is only the loop's reference.
    connect(padlock, &QAbstractButton::toggled, this, [this, id = group.id](bool on) { SetGroupLocked(id, on); });
    // Tab reaches the padlock before the group's first control.
    const auto first = std::find_if(w_.program.focusOrder.begin(), w_.program.focusOrder.end(),
                                    [box](QWidget* control) { return box->isAncestorOf(control); });
    if (first != w_.program.focusOrder.end()) {
      // The predecessor has to be read before the padlock is put in front of the control. If an
      // enclosing and an inner group share their first control, the padlock handled second lands
      // between the first padlock and the control, so both stay reachable.
      QWidget::setTabOrder((*first)->previousInFocusChain(), padlock);
      QWidget::setTabOrder(padlock, *first);
    }
  }
  for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
    // The filter catches the context menu request; rows without a control are passed over.
    if (QWidget* control = w_.program.controls[row]) control->installEventFilter(this);
  }
  // Chorus is the other half of the phaser's field.
  if (w_.program.chorus != nullptr) w_.program.chorus->installEventFilter(this);
  frames_ = new LockFrames(w_.program, w_.mainGroup->parentWidget());
  Restore();
}

// Returns a copy of the present state: a lock changed later does not reach a result handed out
// earlier.
explore::Locks GroupLocks::Locks() const {
  explore::Locks locks;
  for (std::size_t g = 0; g < kProgramGroupCount; ++g) {
    if (groups_.test(g)) locks.LockGroup(static_cast<GroupId>(g));
  }
  for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
    if (fields_.test(row)) locks.LockField(row);
  }
  return locks;
}

// Setting the bit before setChecked matters: setChecked emits toggled, which calls this again, and
// the first line ends that second call because the bit already agrees. After a click the padlock
// is already right and setChecked does nothing.
void GroupLocks::SetGroupLocked(GroupId group, bool locked) {
  if (GroupLocked(group) == locked) return;
  groups_.set(static_cast<std::size_t>(group), locked);
  Padlock(group)->setChecked(locked);
  Changed();
}

// The field's own lock is independent of its group's, so it is still there after the group is
// unlocked.
void GroupLocks::SetFieldLocked(std::size_t row, bool locked) {
  if (FieldLocked(row) == locked) return;
  fields_.set(row, locked);
  Changed();
}

// Walks from the field's own group outwards and returns the nearest locked one. With the own group
// open and its parent locked, the answer is the parent. A field without a group gives no value.
std::optional<GroupId> GroupLocks::LockingGroup(std::size_t row) const {
  for (std::optional<GroupId> g = kProgramFields[row].groupId; g; g = ProgramGroup(*g).parent) {
    if (GroupLocked(*g)) return g;
  }
  return std::nullopt;
}

// Serves two kinds of watched widget: group boxes for their size and controls for their context
// menu. Returning true for the menu keeps the control from opening one of its own.
bool GroupLocks::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    // The padlock sits at the right end of its group's title line.
    if (auto* box = qobject_cast<QGroupBox*>(watched)) {
      // Found among the box's children, which are all still there while it is resized.
      for (QAbstractButton* padlock : box->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        // A box 200 wide places the 14 wide padlock at 180, leaving 6 free at the right edge.
        if (padlock->property(kPadlockProperty).toBool()) padlock->move(box->width() - padlock->width() - 6, 0);
      }
    }
  } else if (event->type() == QEvent::ContextMenu) {
    const auto& controls = w_.program.controls;
    // Only the phaser stands in the controls array for the shared field, so a request on Chorus is
    // looked up as one on the phaser. The position found is the field's row.
    const QObject* control = watched == w_.program.chorus ? static_cast<QObject*>(w_.program.phaser) : watched;
    const auto found = std::find(controls.begin(), controls.end(), control);
    if (found != controls.end()) {
      ShowLockMenu(static_cast<std::size_t>(found - controls.begin()), static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// Opens without waiting: popup returns at once, the choice arrives through the connected action,
// and the menu deletes itself on closing.
void GroupLocks::ShowLockMenu(std::size_t row, QPoint at) {
  auto* menu = new QMenu(w_.program.controls[row]);
  menu->setObjectName(QStringLiteral("LockMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const std::optional<GroupId> group = LockingGroup(row);
  // A group's lock takes precedence over the field's own, so the entry is shown disabled and names
  // the group to unlock.
  if (group) {
    // Its group's padlock holds it: that is where it opens.
    menu->addAction(QStringLiteral("Unlock (locked with %1)").arg(Caption(*group)))->setEnabled(false);
  } else if (FieldLocked(row)) {
    connect(menu->addAction(QStringLiteral("Unlock")), &QAction::triggered, this, [this, row] { SetFieldLocked(row, false); });
  } else {
    connect(menu->addAction(QStringLiteral("Lock")), &QAction::triggered, this, [this, row] { SetFieldLocked(row, true); });
  }
  // Called before the menu opens, so that its entries follow the lock entry.
  if (extend_) extend_(*menu, row);
  menu->popup(at);
}

// Goes through every row, because one group can cover many fields, including those of groups
// inside it.
void GroupLocks::Changed() {
  for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
    QWidget* control = w_.program.controls[row];
    if (control == nullptr) continue;
    const bool locked = FieldLocked(row) || LockingGroup(row).has_value();
    // An invalid QVariant removes the property rather than setting it to false; toBool() in
    // LockFrames reads false for a missing one.
    control->setProperty(kLockedProperty, locked ? QVariant(true) : QVariant());
    if (control == w_.program.phaser) w_.program.chorus->setProperty(kLockedProperty, locked ? QVariant(true) : QVariant());
  }
  frames_->update();
  Remember();
}

// Writes both lists whole. Groups go by caption and fields by control name, so a stored lock does
// not depend on the order of the rows; renaming one makes its stored lock unknown.
void GroupLocks::Remember() const {
  QStringList groups;
  for (std::size_t g = 0; g < kProgramGroupCount; ++g) {
    if (groups_.test(g)) groups << Caption(static_cast<GroupId>(g));
  }
  QStringList fields;
  for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
    if (fields_.test(row)) fields << QString::fromLatin1(kProgramFields[row].control.data(),
                                                         static_cast<qsizetype>(kProgramFields[row].control.size()));
  }
  QSettings& preferences = Preferences();
  preferences.setValue(kLockedGroupsKey, groups);
  preferences.setValue(kLockedFieldsKey, fields);
}

void GroupLocks::Restore() {
  // Read both lists before the first change writes them back.
  QSettings& preferences = Preferences();
  // With a group and a field stored, locking the group runs Remember while no field is locked yet
  // and writes an empty field list; the copy read here still has the field.
  const QStringList groups = preferences.value(kLockedGroupsKey).toStringList();
  const QStringList fields = preferences.value(kLockedFieldsKey).toStringList();
  for (const QString& caption : groups) {
    // A caption that names no group is skipped, and the next write of the preferences leaves it
    // out.
    if (const auto group = explore::GroupNamed(caption.toStdString())) SetGroupLocked(*group, true);
  }
  for (const QString& name : fields) {
    for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
      if (kProgramFields[row].control == name.toStdString()) SetFieldLocked(row, true);
    }
  }
}

}  // namespace ws::ui
