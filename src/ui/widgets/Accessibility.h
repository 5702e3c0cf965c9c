#pragma once
// What a screen reader is told about the window's own widgets. The painted widgets (value box,
// envelope graph, morph pad, keyboard strip) get accessible interfaces of their own: a name that
// says what and where ("Freq, Filter"), a role, the value as the widget shows it, and their parts
// (the graph's points, the pad's X and Y, the strip's keys) as children. A drop-down list is named
// by its caption, not by the item it shows. The application lists its open popup menus: Qt leaves
// popup windows out of the application's children, and a tool button lists its menu only when it
// is a split button, so the menu of an instant-popup button or a context menu was in no one's
// children, and a screen reader walking the tree never met its items.

#include <QString>

class QToolButton;
class QWidget;

namespace ws::ui {

// Registers the interfaces with Qt, once; each painted widget does it when it is made, and the
// window before its first widget, so no widget is described before.
void InstallAccessibleInterfaces();

// The title of the group a control sits in (its accessible name when it has one), without a
// shortcut mark; empty outside any group.
QString GroupOf(const QWidget* control);
// "Freq, Filter": `what` and the group it sits in, unless it already names it.
QString NameInGroup(const QWidget* control, const QString& what);
// Names `control` "caption, group" for the accessibility tree, and keeps `caption` as what the
// control is called elsewhere (an undo step, a menu): CaptionOf.
void NameByCaption(QWidget* control, const QString& caption);
// The caption NameByCaption gave, else the accessible name, else a button's text; without
// shortcut marks.
QString CaptionOf(const QWidget* control);

// Alt+Down and F4 open the button's menu, also on a split button, whose arrow the keyboard
// does not reach otherwise.
void OpenMenuFromKeyboard(QToolButton& button);

}  // namespace ws::ui
