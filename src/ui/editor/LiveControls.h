#pragma once
// The window's switches for hearing the editor: Live sends every change of the Program Buffer as
// the current sound, Compare flips the controls to the program as it was brought in (read-only,
// and heard with Live on) and back to the edit, Play on select sends each row the user selects,
// optionally followed by a test-note pattern. While Compare is on, the controls whose value
// differs from the edit are marked.

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <vector>

#include "model/AStation.h"

namespace ws {
class LiveSender;
class Session;
}

namespace ws::ui {

class BufferMarks;
class CommandGate;
class ProgramEditor;
class ProgramListView;
class ReadOnlyGuard;
struct EditorWidgets;

// The dynamic property, true on a control that Compare shows with a value other than the edit's.
inline constexpr const char* kComparedDiffersProperty = "comparedDiffers";

class LiveControls : public QObject {
  Q_OBJECT

 public:
  // `commandsInBuffer` sit in the Program Buffer group without being parameters (Initialize,
  // Copy, Mutate and its amount): Compare leaves them usable. Play on select follows `list`.
  LiveControls(const EditorWidgets& widgets, const std::vector<QWidget*>& commandsInBuffer, ProgramListView& list,
               Session& session, BufferMarks& marks, ProgramEditor& editor, const CommandGate& gate,
               QObject* parent = nullptr);

  LiveSender& Sender() { return *live_; }
  bool Comparing() const { return comparing_; }
  void SetCompare(bool on);
  // Live needs an open output; a transfer ends Compare.
  void Update();
  // With Live on, the synthesizer plays `program` though the editor does not hold it (a blend
  // being tried); the editor's next change is heard again. False with Live off.
  bool Audition(const AStation& program);
  // Sends `program` as the current sound, then test notes `pattern` (1..4; 0: none) on the
  // Globals' MIDI Out channel; not while a transfer runs or with no output open (false).
  bool Play(const AStation& program, int pattern);
  bool PlaysOnSelect() const;
  // The test notes chosen to follow Play on select, 0 for none.
  int PlayOnSelectNotes() const;

 private:
  // With Live on, the synthesizer gets what the controls show.
  void OfferLive();
  void PlayOnSelect(int slot);
  void MarkDifferences();
  void ClearDifferences();

  struct Marked {
    QPointer<QWidget> control;
    QPalette palette;
    bool autoFill;
  };

  const EditorWidgets& w_;
  Session& session_;
  BufferMarks& marks_;
  ProgramEditor& editor_;
  const CommandGate& gate_;
  LiveSender* live_ = nullptr;
  ReadOnlyGuard* guard_ = nullptr;  // keeps the controls read-only while Compare is on
  bool comparing_ = false;
  std::vector<Marked> marked_;
};

}  // namespace ws::ui
