/*
 * Turns key events of the whole application into note calls, through one event filter installed on
 * qApp. The filter first settles the release of a key that is sounding, then asks TakesKeys
 * whether the window may have the key, and then adds the key's semitone to the base note. down_ is
 * the state that ties a press to its release. Switching off and losing activation both end in
 * ReleaseAll.
 */
#include "ui/play/ComputerKeyboard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

#include "transfers/PlayedNotes.h"

namespace ws::ui {

// Comma and Q both give 12, the C where the two rows meet, so holding both asks for the same note
// twice.
std::optional<int> SemitoneOfKey(int qtKey) {
  static constexpr std::array<std::pair<int, int>, 26> kKeys = {{
      {Qt::Key_Z, 0},  {Qt::Key_S, 1},  {Qt::Key_X, 2},  {Qt::Key_D, 3},  {Qt::Key_C, 4},
      {Qt::Key_V, 5},  {Qt::Key_G, 6},  {Qt::Key_B, 7},  {Qt::Key_H, 8},  {Qt::Key_N, 9},
      {Qt::Key_J, 10}, {Qt::Key_M, 11}, {Qt::Key_Comma, 12},
      {Qt::Key_Q, 12}, {Qt::Key_2, 13}, {Qt::Key_W, 14}, {Qt::Key_3, 15}, {Qt::Key_E, 16},
      {Qt::Key_R, 17}, {Qt::Key_5, 18}, {Qt::Key_T, 19}, {Qt::Key_6, 20}, {Qt::Key_Y, 21},
      {Qt::Key_7, 22}, {Qt::Key_U, 23}, {Qt::Key_I, 24},
  }};
  for (const auto& [key, semitone] : kKeys) {
    if (key == qtKey) return semitone;
  }
  return std::nullopt;
}

ComputerKeyboard::ComputerKeyboard(QWidget& window, PlayedNotes& notes, QObject* parent)
    : QObject(parent), window_(window), notes_(notes) {
  qApp->installEventFilter(this);
}

ComputerKeyboard::~ComputerKeyboard() { qApp->removeEventFilter(this); }

void ComputerKeyboard::SetOn(bool on) {
  on_ = on;
  if (!on) ReleaseAll();
}

void ComputerKeyboard::SetBase(int note) {
  // Whole octaves only, so that Z stays a C.
  note = std::clamp(note - note % 12, kLowestBase, kHighestBase);
  // At either end the clamp gives back the current base and nothing is emitted: from 96, plus asks
  // for 108 and gets 96.
  if (note == base_) return;
  base_ = note;
  emit baseChanged(base_);
}

void ComputerKeyboard::ReleaseAll() {
  // Keys still held are forgotten here, so their later releases find no entry and send no second
  // Off.
  down_.clear();
  notes_.AllOff();
}

bool ComputerKeyboard::TakesKeys() const {
  if (!on_ || !window_.isActiveWindow()) return false;
  // Typing into a field types.
  const QWidget* focus = QApplication::focusWidget();
  // An active window without a focus widget has no field to type into, so the keys play.
  if (focus == nullptr) return true;
  if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
      qobject_cast<const QAbstractSlider*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
      qobject_cast<const QPlainTextEdit*>(focus)) {
    return false;
  }
  // A combo box with a fixed list is no typing field: its letter keys play instead of searching
  // the list.
  if (const auto* combo = qobject_cast<const QComboBox*>(focus); combo && combo->isEditable()) return false;
  return focus->window() == &window_;
}

bool ComputerKeyboard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ApplicationDeactivate:
    case QEvent::WindowDeactivate:
      // The filter sees the deactivation of other windows too; only this window's, or the whole
      // application's, stops the notes.
      if (watched == &window_ || event->type() == QEvent::ApplicationDeactivate) ReleaseAll();
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: break;
    default: return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const bool press = event->type() == QEvent::KeyPress;
  // A release comes for the key that played even if the focus moved into a field meanwhile.
  if (!press && !key->isAutoRepeat()) {
    // This comes before TakesKeys, which would refuse the key once a field has the focus and leave
    // the note sounding. Auto-repeat releases do not get here, so a held key sounds on.
    if (const auto it = down_.find(key->key()); it != down_.end()) {
      notes_.Off(it->second);
      down_.erase(it);
      return true;
    }
  }
  // Combinations with Ctrl, Alt or Meta pass on to shortcuts such as Ctrl+K. Shift is not tested,
  // so a shifted letter plays as well.
  if (!TakesKeys() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
  // The same key event reaches the filter once for each object it travels through.
  if (watched != QApplication::focusWidget() && watched != &window_) return false;
  if (press && (key->key() == Qt::Key_Minus || key->key() == Qt::Key_Plus || key->key() == Qt::Key_Equal)) {
    // A held minus or plus shifts once; its repeats are swallowed. Notes already sounding keep
    // their pitch, since down_ holds the note and not the semitone.
    if (!key->isAutoRepeat()) SetBase(base_ + (key->key() == Qt::Key_Minus ? -12 : 12));
    return true;
  }
  const std::optional<int> semitone = SemitoneOfKey(key->key());
  if (!semitone) return false;
  if (press && !key->isAutoRepeat() && down_.count(key->key()) == 0) {
    const int note = base_ + *semitone;
    // With base 48, E gives 48 + 16 = 64. The key is recorded only when On accepts the note, so a
    // refused note gets no Off from its release.
    if (notes_.On(note, velocity_)) down_[key->key()] = note;
  }
  return true;  // repeats and releases of a played key are the keyboard's
}

}  // namespace ws::ui
