#pragma once
// MIDI thru: what a keyboard on the controller input plays goes on to the synthesizer, on the
// channel the test notes use: notes, pitch bend, the modulation wheel, channel aftertouch and the
// sustain pedal. Each goes ahead of waiting SysEx messages through the outgoing queue, so it
// never cuts one and waits at most for the one on the cable. Every note it switched on is switched
// off, the pedal let go and "all notes off" sent, when the controller input closes; a closing
// output switches off what went out through it (see Session). During a bulk transfer only notes
// pass, and only when the musician chose to play during transfers; the note-offs of notes that
// sound always pass.

#include <QObject>

#include <functional>
#include <set>

#include "midi/ChannelMessages.h"

namespace ws {

class Session;

class MidiThru : public QObject {
  Q_OBJECT

 public:
  // `channel` gives the MIDI channel 0..15 the messages go out on.
  MidiThru(Session& session, std::function<int()> channel, QObject* parent = nullptr);
  ~MidiThru() override;

  void SetPlayDuringTransfers(bool on) { playDuringTransfers_ = on; }
  bool PlayDuringTransfers() const { return playDuringTransfers_; }
  // The notes it has switched on and not yet off.
  const std::set<int>& Sounding() const { return sounding_; }
  // Switches off what it played: note-offs, the pedal let go, all notes off.
  void ReleaseAll();

 private:
  void Forward(const ChannelMessage& m);

  Session& session_;
  std::function<int()> channel_;
  bool playDuringTransfers_ = false;
  std::set<int> sounding_;
  int soundingChannel_ = 0;  // where the sounding notes and the pedal went
  bool sustained_ = false;
};

}  // namespace ws
