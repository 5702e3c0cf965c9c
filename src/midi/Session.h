#pragma once
// The session engine: the editor's data and every exchange with the synthesizer, without a
// window. The window, waystation-cli and the tests all drive it the same way.
//
// How a window uses it:
//   MidiService midi; Session session(midi);
//   - Device lists: midi.InputNames(), midi.OutputNames(). "Connect": session.Connect(in, out);
//     "Disconnect": session.Disconnect(). After either, and whenever the window becomes active,
//     apply session.MidiControls() to the buttons (UpdateMidiControls); midiControlsChanged()
//     also tells when a port was lost.
//   - The data lives here: Slots() (PC memory, slot s = program s + 100), ProgramBuffer(),
//     Clipboard(), Globals(), GetAllCursor(). The window reads and writes them on the UI thread.
//   - Selection: SetSelectedSlotProvider(f); f() returns the slot of the selected list row, or
//     -1. A current-sound dump is copied into that slot.
//   - Buttons: RequestCurrentSound(), RequestProgram(N), RequestGlobals(), StartGetAll(),
//     ResumeGetAll(), SendCurrentSound(), SendProgram(N), SendGlobals(), StartSetAll() (ask the
//     "Warning" question first), CancelSetAll(), PlayTestNotes(button, channel). Before a Set
//     button, store the controls into ProgramBuffer() / Globals() (ControlsToProgramBuffer,
//     ControlsToGlobals). Nothing blocks: waits are timers, so the window keeps painting.
//   - Signals: programBufferToControls() (show the Program Buffer), globalsToControls(),
//     rebuildProgramList(), updateProgramRow(slot), progressChanged(0..400) for pgProgramsList,
//     errorOccurred(text) for the "Error" box, getAllStalled(text) (offer Resume),
//     getAllFinished(), setAllFinished(completed), transferStateChanged() when a transfer
//     starts or ends.

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "midi/MidiControls.h"
#include "midi/MidiService.h"
#include "model/AStation.h"
#include "model/Globals.h"
#include "sysex/SysEx.h"

namespace ws {

struct SessionTimings {
  std::chrono::milliseconds stallTimeout{2000};  // silence that stops a Get All
  std::chrono::milliseconds setAllPause{80};     // after each Set All message has left the cable
  std::chrono::milliseconds getAllPause{100};    // between the globals and the first pair request
};

enum class GetAllState { Idle, Running, Stalled };

class Session : public QObject {
  Q_OBJECT

 public:
  // Serves the flavour EditorFlavour() gives now; SetFlavour changes it (tests, the CLI).
  explicit Session(MidiService& midi, QObject* parent = nullptr);
  ~Session() override;

  MidiService& Midi() { return midi_; }
  void SetFlavour(int flavour) { flavour_ = flavour; }
  int Flavour() const { return flavour_; }
  void SetTimings(const SessionTimings& timings) { timings_ = timings; }
  const SessionTimings& Timings() const { return timings_; }

  // The data, UI thread only.
  std::array<AStation, kSlotCount>& Slots() { return slots_; }
  const std::array<AStation, kSlotCount>& Slots() const { return slots_; }
  AStation& ProgramBuffer() { return programBuffer_; }
  const AStation& ProgramBuffer() const { return programBuffer_; }
  std::optional<AStation>& Clipboard() { return clipboard_; }
  GlobalsRecord& Globals() { return globals_; }
  const GlobalsRecord& Globals() const { return globals_; }
  int GetAllCursor() const { return getAllCursor_; }
  void SetSelectedSlotProvider(std::function<int()> provider);

  // Ports. Connect opens the named input and output (either may be empty to skip it) and returns
  // the reasons of failed opens, one line each; the buttons show what opened.
  QString Connect(const QString& inputName, const QString& outputName);
  // Stops every transfer, closes both ports and drops the messages still waiting.
  void Disconnect();
  MidiControlsState MidiControls() const;

  // Requests and sends. Each returns false after emitting errorOccurred with the driver's text.
  bool RequestCurrentSound();
  bool RequestProgram(int programNumber);  // 100..499
  bool RequestGlobals();
  bool SendCurrentSound();                 // the Program Buffer
  bool SendProgram(int programNumber);     // the Program Buffer into program 100..499
  bool SendGlobals();

  // Get All: the globals request, 100 ms, then one pair request per pair dump until slot 399 is
  // filled. Silence for stallTimeout while a pair is awaited stops the chain with getAllStalled;
  // every pair that arrived is kept and ResumeGetAll asks again from the cursor.
  bool StartGetAll();
  bool ResumeGetAll();
  GetAllState GetAllStatus() const { return getAllState_; }

  // Set All: 200 pair dumps, each setAllPause after the previous one has left the cable. The
  // first failed send stops it with one error naming the pair. Cancel takes effect between
  // messages. setAllFinished(true) only when all 200 went out.
  bool StartSetAll();
  void CancelSetAll();
  bool IsSetAllRunning() const { return setAllNext_ >= 0; }

  // "T1".."T4" (button 1..4) on MIDI channel 0..15; notes are clamped into 0..127.
  void PlayTestNotes(int button, int channel);

  // One received message (the whole of it, F0 .. F7).
  void DispatchSysEx(const Byte* data, std::size_t length);

 signals:
  void programBufferToControls();
  void globalsToControls();
  void rebuildProgramList();
  void updateProgramRow(int slot);
  void progressChanged(int value);
  void errorOccurred(const QString& text);
  void getAllStalled(const QString& text);
  void getAllFinished();
  void setAllFinished(bool completed);
  void transferStateChanged();
  void midiControlsChanged();

 private:
  bool Send(const Bytes& message);
  bool RequestPairAtCursor();
  void StoreProgramDump(const Byte* data);
  void StorePairDump(const Byte* data);
  void StopGetAll(GetAllState state);
  void ArmStallWatch();
  void CheckStall();
  void SendNextSetAllPair();
  void FinishSetAll(bool completed);
  void OnOutputLost(const QString& text);

  MidiService& midi_;
  int flavour_;
  SessionTimings timings_;
  std::array<AStation, kSlotCount> slots_{};
  AStation programBuffer_{};
  std::optional<AStation> clipboard_;
  GlobalsRecord globals_{};
  int getAllCursor_ = 0;
  GetAllState getAllState_ = GetAllState::Idle;
  int setAllNext_ = -1;  // index 0..199 of the next Set All message, -1 when none runs
  std::function<int()> selectedSlot_;
  QTimer getAllPauseTimer_;
  QTimer stallTimer_;
  QTimer setAllTimer_;
};

}  // namespace ws
