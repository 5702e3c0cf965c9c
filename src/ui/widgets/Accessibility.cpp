/*
 * Describes the program's own widgets to screen readers and gives controls names that mention
 * their group. InstallAccessibleInterfaces registers WindowInterfaces with Qt, which calls it when
 * a widget's interface is first wanted; a null answer leaves the widget to Qt. Painted widgets get
 * a container interface that creates and registers one part for each point, axis or key, and the
 * parts read and change the widget directly, with no state of their own beyond owner and index.
 * The naming functions work as a pair: NameByCaption writes the accessible name, and CaptionOf
 * takes the caption back out of it.
 */
#include "ui/widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <cmath>
#include <vector>

#include "ui/widgets/EnvelopeGraph.h"
#include "ui/widgets/KeyboardStrip.h"
#include "ui/widgets/MorphPad.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {
namespace {

// Dynamic property that NameByCaption sets when trimming would change the caption, and that
// CaptionOf reads before anything else.
constexpr const char* kCaptionProperty = "accessibleCaption";

// True when `word` stands in `text` with no letter or digit on either side, whatever the case. In
// "Frequency", "EQ" is found at 2, but the "r" before it rules it out. In "EQ Low" it is found at
// 0, with the start of the text before it and a space after it, so it counts.
bool HoldsAsWord(const QString& text, const QString& word) {
  const auto edge = [&](qsizetype at) { return at < 0 || at >= text.size() || !text[at].isLetterOrNumber(); };
  // The search goes on one character after a rejected hit, since a later occurrence may still
  // stand alone.
  for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
    if (edge(at - 1) && edge(at + word.size())) return true;
  }
  return false;
}

// Takes out the ampersands that mark shortcut letters, so "&Filter" is spoken and compared as
// "Filter".
QString WithoutMark(QString text) {
  text.remove(QLatin1Char('&'));
  return text;
}

// The application's children are its windows and, while they are open, the popup menus that no
// accessible parent lists.
class ApplicationWithPopups : public QAccessibleApplication {
 public:
  // The popups are gathered afresh on each call, because menus open and close between two
  // questions. Indexes run through the windows first and the popups after them; child() and
  // indexOfChild() must keep to the same order.
  int childCount() const override { return QAccessibleApplication::childCount() + static_cast<int>(Popups().size()); }
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const std::vector<QMenu*> popups = Popups();
    const auto at = static_cast<std::size_t>(index - windows);
    // With two windows and one open popup, index 2 gives popup 0. A menu may have closed since the
    // caller asked for the count, so an index past the end yields null.
    return at < popups.size() ? QAccessible::queryAccessibleInterface(popups[at]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int window = QAccessibleApplication::indexOfChild(child);
    if (window >= 0 || child == nullptr) return window;
    const std::vector<QMenu*> popups = Popups();
    for (std::size_t i = 0; i < popups.size(); ++i) {
      // Compared by the menu behind the interface, as child() also starts from the menu.
      if (popups[i] == child->object()) return QAccessibleApplication::childCount() + static_cast<int>(i);
    }
    return -1;
  }

 private:
  static std::vector<QMenu*> Popups() {
    std::vector<QMenu*> popups;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(top);
      if (menu == nullptr || !menu->isVisible()) continue;
      // A split button's menu, and a menu opened from a menu, are listed where they hang.
      QAccessibleInterface* access = QAccessible::queryAccessibleInterface(menu);
      QAccessibleInterface* parent = access != nullptr ? access->parent() : nullptr;
      // The test against qApp must stay ahead of indexOfChild: the application's interface is the
      // class above, whose indexOfChild calls Popups() again, and the two would recurse without
      // end. A menu stays in the list if it has no parent, hangs from the application, or is not
      // listed by its parent.
      if (parent != nullptr && parent->object() != qApp && parent->indexOfChild(access) >= 0) continue;
      popups.push_back(menu);
    }
    return popups;
  }
};

// A value box as a spin button: its range, and the value as the box shows it (the number being
// typed, while one is).
class ValueBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ValueBoxAccessible(ValueBox* box) : QAccessibleWidget(box, QAccessible::SpinBox) {}
  // The cast holds because the constructor accepts nothing but a ValueBox.
  ValueBox* Box() const { return static_cast<ValueBox*>(widget()); }

  // Qt tells of every value set, the program's too, and a screen reader's bridge passes on a
  // value change only of an interface with a value: while the program's value is being told
  // about it has none, so a Get All or a dump does not read out the focused box.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      // The cast to the value interface is needed before the pointer becomes void*: with two base
      // classes that part lies at another address than the object itself.
      return Box()->SetQuietly() ? nullptr : static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->ShownText();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    ValueBox* box = Box();
    if (action == increaseAction() || action == decreaseAction()) {
      // A disabled box swallows the action, so a screen reader cannot change what the mouse
      // cannot.
      if (!box->isEnabled()) return;
      // Goes through SetEdited, as setCurrentValue does, so that a step counts as the user's edit
      // and not as a value set by the program.
      box->SetEdited(box->value() + (action == increaseAction() ? box->singleStep() : -box->singleStep()));
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  QVariant currentValue() const override { return Box()->value(); }
  // A screen reader's setting is the user's: it is an edit, as a typed value is.
  void setCurrentValue(const QVariant& value) override {
    if (Box()->isEnabled()) Box()->SetEdited(value.toInt());
  }
  QVariant maximumValue() const override { return Box()->maximum(); }
  QVariant minimumValue() const override { return Box()->minimum(); }
  QVariant minimumStepSize() const override { return Box()->singleStep(); }
};

// A drop-down list named by its caption: on Linux Qt names one by the item it shows, and leaves
// the caption to a label's relation, which the captions the groups draw do not have.
class ChoiceAccessible : public QAccessibleWidget {
 public:
  explicit ChoiceAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Combo()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // The list's visibility stands for the open state, and collapsed is its exact opposite, so the
    // two cannot disagree.
    s.expanded = Combo()->view()->isVisible();
    s.collapsed = !s.expanded;
    return s;
  }
  // The single child is the list view that drops down, reported whether or not it is showing.
  // child() and indexOfChild() agree on index 0 for it.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
  }
  QStringList actionNames() const override { return QStringList{showMenuAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      if (Combo()->isEnabled()) Combo()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// A part of a painted widget: it has no object of its own and lives as long as its widget's
// interface, which registers it.
class PartAccessible : public QAccessibleInterface {
 public:
  // `owner` is borrowed, not owned. It must outlive the part, which WidgetWithParts sees to by
  // deleting its parts in its destructor.
  PartAccessible(QAccessibleInterface* owner, int index) : owner_(owner), index_(index) {}
  bool isValid() const override { return owner_->isValid(); }
  // With no QObject behind it, Qt cannot find or create this interface by itself; this is why
  // AddPart registers it by hand.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_->window(); }
  QAccessibleInterface* parent() const override { return owner_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QWidget* Owner() const { return qobject_cast<QWidget*>(owner_->object()); }
  int Index() const { return index_; }
  // `local`, a rectangle of the owner, on the screen.
  QRect OnScreen(QRectF local) const {
    QWidget* owner = Owner();
    // Position and size are rounded to whole pixels separately, after the position is taken in the
    // owner's coordinates and before it is mapped to the screen.
    return QRect(owner->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
  }

 private:
  QAccessibleInterface* owner_;
  int index_;
};

// A painted widget with parts: it makes them with itself, and forgets them with itself.
class WidgetWithParts : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;
  ~WidgetWithParts() override {
    // Deleting through Qt removes the part from its cache of interfaces and frees it. A plain
    // delete would leave the cache with a dangling pointer under the part's id.
    for (QAccessibleInterface* part : parts_) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(part));
  }
  int childCount() const override { return static_cast<int>(parts_.size()); }
  QAccessibleInterface* child(int index) const override {
    // Out-of-range indexes give null, which EnvelopeGraphAccessible::focusChild relies on when it
    // passes -1.
    return index >= 0 && index < childCount() ? parts_[static_cast<std::size_t>(index)] : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (parts_[i] == child) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The first part that contains the point wins, in the order of adding. Both axes of the morph
    // pad cover the whole pad, so a point on it finds X.
    for (QAccessibleInterface* part : parts_) {
      if (part->rect().contains(x, y)) return part;
    }
    return nullptr;
  }

 protected:
  // Takes ownership of `part`. Registering gives it the id under which Qt and the destructor find
  // it again. The order of the calls fixes the child indexes.
  void AddPart(QAccessibleInterface* part) {
    QAccessible::registerAccessibleInterface(part);
    parts_.push_back(part);
  }

 private:
  std::vector<QAccessibleInterface*> parts_;
};

// One of the envelope's four movable points, as the value it stands for.
class EnvelopePointAccessible : public PartAccessible, public QAccessibleValueInterface {
 public:
  using PartAccessible::PartAccessible;
  EnvelopeGraph* Graph() const { return static_cast<EnvelopeGraph*>(Owner()); }
  // Parts count from 0 and the graph's points from 1, so part 0 stands for point 1. The same + 1
  // appears wherever this class talks to the graph.
  QAbstractSlider* Control() const { return Graph()->PointControl(Index() + 1); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return EnvelopeGraph::PointName(Index() + 1);
      case QAccessible::Value: return QString::number(Control()->value());
      default: return {};
    }
  }
  QAccessible::Role role() const override { return QAccessible::Slider; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    const bool selected = Graph()->SelectedPoint() == Index() + 1;
    s.selected = selected;
    // A point has the focus when it is the selected one and the graph holds the keyboard focus,
    // which matches what focusChild() reports.
    s.focused = selected && Graph()->hasFocus();
    s.disabled = !Graph()->isEnabled();
    return s;
  }
  QRect rect() const override {
    // Series() has an entry ahead of the movable points, so part 0 reads entry 1. The rectangle is
    // the square around the handle: a centre of (50, 20) and a radius of 4 would give a square
    // from (46, 16) with sides of 8.
    const QPointF at = Graph()->ToPixel(Graph()->Series()[static_cast<std::size_t>(Index() + 1)]);
    const double r = EnvelopeGraph::kHandleRadius;
    return OnScreen(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
  }

  QVariant currentValue() const override { return Control()->value(); }
  void setCurrentValue(const QVariant& value) override {
    if (!Graph()->isEnabled()) return;
    // MoveSelected acts on the selected point and takes a distance, so the point is selected first
    // and the wanted value turned into a difference. To go from 50 to 70 it passes 20, with 0 for
    // the other direction.
    Graph()->SelectPoint(Index() + 1);
    Graph()->MoveSelected(value.toInt() - Control()->value(), 0);
  }
  QVariant maximumValue() const override { return Control()->maximum(); }
  QVariant minimumValue() const override { return Control()->minimum(); }
  QVariant minimumStepSize() const override { return 1; }
};

// The graph as a chart whose four children are its movable points.
class EnvelopeGraphAccessible : public WidgetWithParts {
 public:
  explicit EnvelopeGraphAccessible(EnvelopeGraph* graph) : WidgetWithParts(graph, QAccessible::Chart) {
    for (int i = 0; i < 4; ++i) AddPart(new EnvelopePointAccessible(this, i));
  }
  QString text(QAccessible::Text t) const override {
    // A name set on the widget takes precedence; the fallback adds the title of the surrounding
    // group.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return NameInGroup(widget(), QStringLiteral("Envelope graph"));
    return QAccessibleWidget::text(t);
  }
  QAccessibleInterface* focusChild() const override {
    auto* graph = static_cast<EnvelopeGraph*>(widget());
    // While the graph has the focus, the selected point is announced instead of the graph as a
    // whole. Point 1 is child 0; a selection of 0 would ask for child -1 and yield null.
    return graph->hasFocus() ? child(graph->SelectedPoint() - 1) : nullptr;
  }
};

// The morph pad's X (from A towards B) and Y (from A towards C), in percent.
class MorphAxisAccessible : public PartAccessible, public QAccessibleValueInterface {
 public:
  using PartAccessible::PartAccessible;
  MorphPad* Pad() const { return static_cast<MorphPad*>(Owner()); }
  bool IsX() const { return Index() == 0; }
  // Rounds instead of cutting off, because a product such as 100 * 0.29 can come out just below 29
  // and would be read as 28.
  int Percent() const { return static_cast<int>(std::lround(100 * (IsX() ? Pad()->X() : Pad()->Y()))); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: return IsX() ? QStringLiteral("X, from A to B") : QStringLiteral("Y, from A to C");
      case QAccessible::Value: return QStringLiteral("%1 %").arg(Percent());
      default: return {};
    }
  }
  QAccessible::Role role() const override { return QAccessible::Slider; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.disabled = !Pad()->isEnabled();
    return s;
  }
  // An axis has no place of its own on the pad, so both report the pad's whole area.
  QRect rect() const override { return OnScreen(QRectF(Pad()->rect())); }

  QVariant currentValue() const override { return Percent(); }
  void setCurrentValue(const QVariant& value) override {
    const double at = value.toDouble() / 100;
    // MoveByUser takes both coordinates, so the axis that is not being set is passed with its
    // present position. A value of 25 for X becomes 0.25 and leaves Y alone.
    Pad()->MoveByUser(IsX() ? at : Pad()->X(), IsX() ? Pad()->Y() : at);
  }
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }
};

// The pad as a graphic with two sliders; part 0 must be X, since IsX() goes by the index.
class MorphPadAccessible : public WidgetWithParts {
 public:
  explicit MorphPadAccessible(MorphPad* pad) : WidgetWithParts(pad, QAccessible::Graphic) {
    AddPart(new MorphAxisAccessible(this, 0));
    AddPart(new MorphAxisAccessible(this, 1));
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      // Joins the values of the two parts, so pad and sliders cannot differ: 0.3 and 0.7 read as
      // "X 30 %, Y 70 %".
      return QStringLiteral("X %1, Y %2").arg(child(0)->text(QAccessible::Value), child(1)->text(QAccessible::Value));
    }
    return QAccessibleWidget::text(t);
  }
};

// One key of the keyboard strip: its note's name, pressed while the note is held.
class StripKeyAccessible : public PartAccessible {
 public:
  using PartAccessible::PartAccessible;
  KeyboardStrip* Strip() const { return static_cast<KeyboardStrip*>(Owner()); }
  // Worked out on each call, so the parts need not be remade if the strip's base changes. With a
  // base of 48, part 12 is note 60.
  int Note() const { return Strip()->Base() + Index(); }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? KeyboardStrip::NoteName(Note()) : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.pressed = Strip()->IsHeld(Note());
    return s;
  }
  QRect rect() const override { return OnScreen(Strip()->KeyRect(Note())); }
};

// The strip as a group with one button for each of its kKeys keys, made once in the order of their
// notes.
class KeyboardStripAccessible : public WidgetWithParts {
 public:
  explicit KeyboardStripAccessible(KeyboardStrip* strip) : WidgetWithParts(strip, QAccessible::Grouping) {
    for (int i = 0; i < KeyboardStrip::kKeys; ++i) AddPart(new StripKeyAccessible(this, i));
  }
};

// Qt asks with the name of the object's own class and then with those of its base classes.
// Checking the name as well as the type means the answer comes at the matching level, so a more
// derived class can have its own interface first. Null passes the question on. Qt takes ownership
// of the interface returned.
QAccessibleInterface* WindowInterfaces(const QString& className, QObject* object) {
  if (object == qApp && className == QLatin1String("QApplication")) return new ApplicationWithPopups;
  if (auto* box = qobject_cast<ValueBox*>(object); box && className == QLatin1String("ws::ui::ValueBox")) {
    return new ValueBoxAccessible(box);
  }
  if (auto* graph = qobject_cast<EnvelopeGraph*>(object); graph && className == QLatin1String("ws::ui::EnvelopeGraph")) {
    return new EnvelopeGraphAccessible(graph);
  }
  if (auto* pad = qobject_cast<MorphPad*>(object); pad && className == QLatin1String("ws::ui::MorphPad")) {
    return new MorphPadAccessible(pad);
  }
  if (auto* strip = qobject_cast<KeyboardStrip*>(object); strip && className == QLatin1String("ws::ui::KeyboardStrip")) {
    return new KeyboardStripAccessible(strip);
  }
  // An editable one keeps Qt's, which knows its line edit.
  if (auto* combo = qobject_cast<QComboBox*>(object); combo && className == QLatin1String("QComboBox") && !combo->isEditable()) {
    return new ChoiceAccessible(combo);
  }
  return nullptr;
}

// Event filter that lets the keyboard open a tool button's menu. One instance serves all the
// buttons, as it keeps nothing about them.
class MenuKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Alt+Down, or F4 with no modifier at all. The exact comparison matters for F4, because Alt+F4
    // has to get through to close the window.
    const bool opens = (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) ||
                       (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier);
    // The cast is unchecked: the filter may be installed on tool buttons only, which the parameter
    // type of OpenMenuFromKeyboard ensures.
    auto* button = static_cast<QToolButton*>(watched);
    if (!opens || button->menu() == nullptr || !button->isEnabled()) return QObject::eventFilter(watched, event);
    // showMenu returns once the menu has closed. The key is then reported as handled, so the
    // button does not act on it too.
    button->showMenu();
    return true;
  }
};

}  // namespace

void InstallAccessibleInterfaces() {
  // The static initialiser runs once, however often the function is called, so the factory is not
  // registered twice. It should run before the widgets are first queried, since Qt keeps the
  // interfaces it has already made.
  static const bool installed = [] {
    QAccessible::installFactory(&WindowInterfaces);
    return true;
  }();
  (void)installed;
}

// Walks up the parents to the nearest group box with a title and returns that title without
// shortcut marks. An accessible name on the group goes before its visible title. Untitled groups
// are passed over, so a control in a nameless frame inside "Filter" still belongs to "Filter";
// with no titled group the result is empty.
QString GroupOf(const QWidget* control) {
  for (const QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
    const auto* group = qobject_cast<const QGroupBox*>(up);
    if (group == nullptr) continue;
    const QString title = WithoutMark(group->accessibleName().isEmpty() ? group->title() : group->accessibleName()).trimmed();
    if (!title.isEmpty()) return title;
  }
  return {};
}

// Makes equal captions in different groups distinguishable: "Cutoff" in the group "Filter" becomes
// "Cutoff, Filter", while "Filter cutoff" stays as it is.
QString NameInGroup(const QWidget* control, const QString& what) {
  const QString group = GroupOf(control);
  // A caption names its group when it holds the title as a word: "Frequency" does not name "EQ".
  if (group.isEmpty() || what.isEmpty() || HoldsAsWord(what, group)) return what;
  return QStringLiteral("%1, %2").arg(what, group);
}

void NameByCaption(QWidget* control, const QString& caption) {
  // The caption is kept whole (a trailing space and all) where the name would trim it.
  if (caption != caption.trimmed()) control->setProperty(kCaptionProperty, caption);
  // The group is looked up at this moment, so the control must already sit in its group box; a
  // later move or a new title does not change the name.
  control->setAccessibleName(NameInGroup(control, WithoutMark(caption).trimmed()));
}

// Finds the caption in three steps: the kept property, then the accessible name without its group,
// then the text the widget itself shows. CaptionOf has to follow the ", group" form that
// NameInGroup writes; a change to one needs the same change in the other.
QString CaptionOf(const QWidget* control) {
  QString caption = control->property(kCaptionProperty).toString();
  if (caption.isEmpty()) {
    // The name less the group NameInGroup added.
    caption = control->accessibleName();
    const QString group = GroupOf(control);
    const QString added = QStringLiteral(", %1").arg(group);
    // "Cutoff, Filter" in the group "Filter" loses the 8 characters of ", Filter" and gives
    // "Cutoff". A name that never had the group added does not end this way and stays whole.
    if (!group.isEmpty() && caption.endsWith(added)) caption.chop(added.size());
  }
  if (caption.isEmpty()) {
    // Reached by controls that were never named. Buttons and group boxes carry their caption
    // themselves; other widgets give an empty string.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) caption = button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) caption = group->title();
  }
  return WithoutMark(caption);
}

void OpenMenuFromKeyboard(QToolButton& button) {
  // Created on the first call with the application as its parent, so the QApplication must exist
  // by then. Further buttons share the same filter.
  static MenuKeys* keys = new MenuKeys(qApp);
  button.installEventFilter(keys);
}

}  // namespace ws::ui
