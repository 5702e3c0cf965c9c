#pragma once
// Calls back whenever the user (or code) changes the value a parameter control shows, whatever
// kind of control it is: a number box, a list, a check box, a radio button or group, a name.

#include <functional>

class QObject;
class QWidget;

namespace ws::ui {

void WatchEdits(QWidget* control, QObject* context, const std::function<void()>& changed);

}  // namespace ws::ui
