/*
 * Draws a strip of 25 piano keys and plays the one clicked. Painting and hit testing both take
 * their geometry from KeyRect, so they agree on where a key lies. The strip keeps no pressed state
 * for drawing: it asks PlayedNotes while painting and repaints on heldChanged. A press stores its
 * note in clicked_ for the release to end.
 */
#include "ui/widgets/KeyboardStrip.h"

#include <QMouseEvent>
#include <QPainter>

#include "transfers/PlayedNotes.h"
#include "ui/widgets/Accessibility.h"

namespace ws::ui {
namespace {

bool IsBlack(int note) {
  const int n = note % 12;
  return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

// White keys below a note within its octave: C D E F G A B.
int WhitesBelow(int semitone) {
  // For a black key the count includes the white key on its left, giving the boundary it
  // straddles: semitone 13, a C#, gives 1 + 7 = 8.
  static constexpr int kWhites[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
  return kWhites[semitone % 12] + 7 * (semitone / 12);
}

constexpr int kWhiteKeys = 15;  // two octaves and the top C

}  // namespace

KeyboardStrip::KeyboardStrip(PlayedNotes& notes, QWidget* parent) : QWidget(parent), notes_(notes) {
  InstallAccessibleInterfaces();
  setObjectName(QStringLiteral("KeyboardStrip"));
  setAccessibleName(QStringLiteral("Keyboard"));
  setToolTip(QStringLiteral("The notes held; click a key to play it"));
  setMinimumSize(kWhiteKeys * 10, 26);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&notes_, &PlayedNotes::heldChanged, this, qOverload<>(&QWidget::update));
}

QSize KeyboardStrip::sizeHint() const { return {kWhiteKeys * 16, 30}; }

QString KeyboardStrip::NoteName(int note) {
  static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return QStringLiteral("%1%2").arg(QString::fromLatin1(kNames[note % 12])).arg(note / 12 - 1);
}

bool KeyboardStrip::IsHeld(int note) const { return notes_.Held().count(note) != 0; }

void KeyboardStrip::SetBase(int note) {
  base_ = note;
  update();
}

// Position is counted from base_, but black or white from the note itself, so base_ has to be a C,
// a multiple of 12 such as 48.
QRectF KeyboardStrip::KeyRect(int note) const {
  const double white = static_cast<double>(width() - 1) / kWhiteKeys;
  const int semitone = note - base_;
  const double left = WhitesBelow(semitone) * white;
  if (!IsBlack(note)) return {left, 0, white, static_cast<double>(height() - 1)};
  return {left - white * 0.3, 0, white * 0.6, (height() - 1) * 0.6};
}

std::optional<int> KeyboardStrip::NoteAt(QPoint point) const {
  for (int note = base_; note < base_ + kKeys; ++note) {
    if (IsBlack(note) && KeyRect(note).contains(point)) return note;
  }
  for (int note = base_; note < base_ + kKeys; ++note) {
    if (!IsBlack(note) && KeyRect(note).contains(point)) return note;
  }
  return std::nullopt;
}

void KeyboardStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& p = palette();
  const auto held = [this](int note) { return IsHeld(note); };
  // White keys first: the black ones overlap them and would otherwise be painted over.
  for (const bool black : {false, true}) {
    for (int note = base_; note < base_ + kKeys; ++note) {
      if (IsBlack(note) != black) continue;
      const QColor face = held(note) ? p.color(QPalette::Highlight) : black ? QColor(40, 40, 40) : QColor(250, 250, 250);
      painter.setPen(QColor(90, 90, 90));
      painter.setBrush(face);
      painter.drawRect(KeyRect(note));
    }
  }
}

void KeyboardStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  clicked_ = NoteAt(event->position().toPoint());
  // When On returns false the note is forgotten, so the release sends no Off for it.
  if (clicked_ && !notes_.On(*clicked_, velocity_)) clicked_.reset();
}

void KeyboardStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !clicked_) return;
  // Ends the stored note, not the one under the pointer, which may have left the key.
  notes_.Off(*clicked_);
  clicked_.reset();
}

}  // namespace ws::ui
