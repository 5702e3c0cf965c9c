#pragma once
// MIDI thru: what a keyboard on the controller input plays goes on to the synthesizer, on the
// channel the test notes use: notes, pitch bend, the modulation wheel, channel aftertouch and the
// sustain pedal. Each goes ahead of waiting SysEx messages through the outgoing queue, so it
// never cuts one and waits at most for the one on the cable. Every note it switched on is switched
// off, the pedal let go and "all notes off" sent, when the controller input closes; a closing
// output switches off what went out through it (see Session). During a bulk transfer only notes
// pass, and only when the musician chose to play during transfers; the note-offs of notes that
// sound always pass.
//
// A controller may send far more than the cable carries (31,250 baud: about a thousand short
// messages a second). Thru hands the queue one message at a time and keeps the rest in a small
// backlog of its own, in the order played: a new value of pitch bend, aftertouch or the wheel
// replaces the one still waiting, the pedal passes only when it goes down or up, and once the
// backlog holds as much as the cable carries in kBacklogTime, a new note makes room: the oldest
// note waiting goes (and its note-off). Note-offs, the pedal let go and the latest values are
// always kept, so nothing is left sounding, and a note played after a flood waits no longer than
// the backlog takes to leave.

#include <QObject>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <set>

#include "midi/ChannelMessages.h"
#include "sysex/SysEx.h"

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
  // The notes it has switched on (or that wait to be) and not yet off.
  const std::set<int>& Sounding() const { return sounding_; }
  // Switches off what it played: note-offs, the pedal let go, all notes off.
  void ReleaseAll();

  // As much as the backlog holds before new notes are left out, in the cable's time.
  static constexpr std::chrono::milliseconds kBacklogTime{60};
  // Messages waiting for the cable, not yet handed to the queue; the most there were.
  std::size_t Backlog() const { return backlog_.size(); }
  std::size_t MostBacklog() const { return mostBacklog_; }

 signals:
  // The controller sends more than the cable carries: values are thinned and notes left out.
  // Once for each opening of the controller input.
  void controllerOverruns();

 private:
  void Forward(const ChannelMessage& m);
  // Into the backlog: a value merged into the one waiting, else at the end.
  void Enqueue(Bytes message);
  // What the backlog holds at most, in bytes, at the open output's byte time.
  std::size_t BacklogLimit() const;
  // Makes room in the backlog for a new note; false when no note waits in it.
  bool Fits(std::size_t bytes);
  void TellOverrun();
  // Hands the queue the next message once the one before it has gone.
  void HandOver();
  void ForgetBacklog();

  Session& session_;
  std::function<int()> channel_;
  bool playDuringTransfers_ = false;
  std::set<int> sounding_;
  int soundingChannel_ = 0;  // where the sounding notes and the pedal went
  bool sustained_ = false;
  std::deque<Bytes> backlog_;
  std::size_t backlogBytes_ = 0;
  std::size_t mostBacklog_ = 0;
  std::size_t arrivedSinceIdle_ = 0;  // bytes, since the backlog was last empty
  bool handedOver_ = false;  // a message is in the queue and not yet on the cable
  bool overrunTold_ = false;
};

}  // namespace ws
