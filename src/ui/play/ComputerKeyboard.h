#pragma once
// The computer keyboard as keys: while "Keys" is on and the focus is not in a text or number
// field, the two letter rows play notes through PlayedNotes (Z S X D C V G B H N J M , from C to
// C; Q 2 W 3 E R 5 T 6 Y 7 U I the octave above), minus and plus shift the octave, and the
// velocity is the one set beside the switch. A held key's repeats send nothing; every note is
// switched off when its key is released, when the window loses the focus and when the switch
// goes off.

#include <QObject>

#include <map>
#include <optional>

class QWidget;

namespace ws {
class PlayedNotes;
}

namespace ws::ui {

// The semitone above the lower row's C that a key plays (0..24), or none.
std::optional<int> SemitoneOfKey(int qtKey);

class ComputerKeyboard : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLowestBase = 0;
  static constexpr int kHighestBase = 96;  // the upper row's top C stays within 127

  ComputerKeyboard(QWidget& window, PlayedNotes& notes, QObject* parent = nullptr);
  ~ComputerKeyboard() override;

  void SetOn(bool on);
  bool On() const { return on_; }
  // The note the lower row's Z plays (a C): 48 at first.
  int Base() const { return base_; }
  void SetBase(int note);
  void SetVelocity(int velocity) { velocity_ = velocity; }
  int Velocity() const { return velocity_; }

 signals:
  void baseChanged(int note);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool TakesKeys() const;
  void ReleaseAll();

  QWidget& window_;
  PlayedNotes& notes_;
  bool on_ = false;
  int base_ = 48;
  int velocity_ = 100;
  std::map<int, int> down_;  // key -> the note it switched on (the octave may change meanwhile)
};

}  // namespace ws::ui
