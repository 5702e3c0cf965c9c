/*
 * Builds the row of key controls and joins two note sources, the computer keyboard and the
 * on-screen strip, to one PlayedNotes. The switch drives the keyboard, while velocity and base
 * note go to both sources. Stored settings are applied before the signals are connected; from then
 * on each change is written back to the preferences.
 */
#include "ui/play/KeysControls.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "transfers/PlayedNotes.h"
#include "ui/play/ComputerKeyboard.h"
#include "ui/play/PlayWidgets.h"
#include "ui/widgets/KeyboardStrip.h"
#include "ui/common/Preferences.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {
namespace {

const QString kVelocityKey = QStringLiteral("keys/velocity");
const QString kBaseKey = QStringLiteral("keys/base");

// "C3" for note 48, as most synthesizers name it.
QString NoteName(int note) { return QStringLiteral("C%1").arg(note / 12 - 1); }

}  // namespace

KeysControls::KeysControls(const PlayWidgets& widgets, QWidget& keysParent, QWidget& window, Session& session,
                           std::function<int()> midiOutChannel, QObject* parent)
    : QObject(parent) {
  // Made first, since the keyboard and the strip both take a reference to it.
  notes_ = new PlayedNotes(session, std::move(midiOutChannel), this);
  keyboard_ = new ComputerKeyboard(window, *notes_, this);
  QWidget* parentWidget = &keysParent;
  switch_ = new QToolButton(parentWidget);
  switch_->setObjectName(QStringLiteral("BtnKeys"));
  switch_->setText(QStringLiteral("Keys"));
  switch_->setCheckable(true);
  switch_->setToolTip(QStringLiteral("Plays notes from the computer keyboard (Ctrl+K): Z S X D C V G B H N J M , and "
                                     "Q 2 W 3 E R 5 T 6 Y 7 U I; minus and plus change the octave"));
  auto* toggle = new QAction(QStringLiteral("Keys"), &window);
  toggle->setObjectName(QStringLiteral("ActKeys"));
  toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  toggle->setShortcutContext(Qt::WindowShortcut);
  window.addAction(toggle);
  // The shortcut goes through the switch and does not call SetOn itself, so the button's look and
  // the keyboard's state change together.
  connect(toggle, &QAction::triggered, switch_, &QToolButton::toggle);
  octave_ = new QLabel(parentWidget);
  octave_->setObjectName(QStringLiteral("lblKeysOctave"));
  octave_->setToolTip(QStringLiteral("The note Z plays; minus and plus change it by an octave"));
  auto* velocityCaption = new QLabel(QStringLiteral("Vel"), parentWidget);
  velocity_ = new ValueBox(parentWidget);
  velocity_->setObjectName(QStringLiteral("udKeysVelocity"));
  velocity_->setAccessibleName(QStringLiteral("Velocity of the keys"));
  velocity_->setRange(1, 127);
  velocity_->SetDefaultValue(100);
  velocity_->setValue(Preferences().value(kVelocityKey, 100).toInt());
  velocityCaption->setBuddy(velocity_);
  strip_ = new KeyboardStrip(*notes_, parentWidget);
  // Both sources take the value the box now holds, not the raw preference, so all three agree.
  keyboard_->SetVelocity(velocity_->value());
  strip_->SetVelocity(velocity_->value());
  // SetBase rounds and clamps what was stored: 50 becomes 48. It emits nothing when the result is
  // the base it already has, and baseChanged is not connected yet, so ShowBase is called directly
  // below.
  keyboard_->SetBase(Preferences().value(kBaseKey, 48).toInt());
  ShowBase(keyboard_->Base());

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(switch_);
  row->addWidget(octave_);
  row->addStretch(1);
  row->addWidget(velocityCaption);
  row->addWidget(velocity_);
  widgets.keysRow->addLayout(row);
  widgets.keysRow->addWidget(strip_);

  connect(switch_, &QToolButton::toggled, keyboard_, &ComputerKeyboard::SetOn);
  // Minus and plus change the base inside the keyboard; this is how the label, the strip and the
  // stored setting learn of it.
  connect(keyboard_, &ComputerKeyboard::baseChanged, this, [this](int note) {
    Preferences().setValue(kBaseKey, note);
    ShowBase(note);
  });
  // The box does not send notes itself, so each new value is passed to both sources.
  connect(velocity_, &ValueBox::valueChanged, this, [this](int v) {
    Preferences().setValue(kVelocityKey, v);
    keyboard_->SetVelocity(v);
    strip_->SetVelocity(v);
  });
}

// The label can use a fixed "C" because SetBase lets through only multiples of 12; the lowest
// base, 0, reads "C-1". The strip gets the same note, so it starts where Z plays.
void KeysControls::ShowBase(int note) {
  octave_->setText(NoteName(note));
  strip_->SetBase(note);
}

}  // namespace ws::ui
