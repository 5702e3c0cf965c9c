/*
 * Ties one callback to the change signal of whatever control it is handed. The casts are tried in
 * turn and the first match wins; a control of no listed class is left unconnected. The connections
 * end when `context` is destroyed.
 */
#include "ui/editor/EditWatch.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "ui/editor/ParameterPanel.h"

namespace ws::ui {

void WatchEdits(QWidget* control, QObject* context, const std::function<void()>& changed) {
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    QObject::connect(spin, &QSpinBox::valueChanged, context, changed);
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    QObject::connect(slider, &QAbstractSlider::valueChanged, context, changed);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    QObject::connect(combo, &QComboBox::currentIndexChanged, context, changed);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QObject::connect(button, &QAbstractButton::toggled, context, changed);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QObject::connect(edit, &QLineEdit::textChanged, context, changed);
  } else if (auto* radios = qobject_cast<RadioGroup*>(control)) {
    // Button() gives null past the last index, which ends the loop. Moving the choice toggles two
    // buttons, so `changed` runs twice.
    for (int i = 0; QAbstractButton* b = radios->Button(i); ++i) {
      QObject::connect(b, &QAbstractButton::toggled, context, changed);
    }
  }
}

}  // namespace ws::ui
