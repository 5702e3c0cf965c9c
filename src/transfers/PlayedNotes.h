#pragma once
// Notes the musician plays from the computer (its keyboard's letter rows, the keyboard strip):
// switched on and off through the outgoing queue, so they never cut a SysEx message, on the
// channel the test notes use. It knows which notes it holds, switches each on once however often
// it is asked (key repeat), and forgets them when the output closes, whose closing switches them
// off (see Session). While a bulk transfer runs it plays nothing: a note on the cable would
// lengthen the transfer.

#include <QObject>

#include <functional>
#include <set>

namespace ws {

class Session;

class PlayedNotes : public QObject {
  Q_OBJECT

 public:
  // `channel` gives the MIDI channel 0..15 the notes go out on.
  PlayedNotes(Session& session, std::function<int()> channel, QObject* parent = nullptr);
  ~PlayedNotes() override;

  // Note 0..127, velocity 1..127; false when it does not sound (no output, a transfer runs).
  bool On(int note, int velocity);
  void Off(int note);
  void AllOff();
  const std::set<int>& Held() const { return held_; }

 signals:
  void heldChanged();

 private:
  void Forget();

  Session& session_;
  std::function<int()> channel_;
  std::set<int> held_;
  int heldChannel_ = 0;  // the channel the held notes went out on
};

}  // namespace ws
