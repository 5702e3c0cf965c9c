#pragma once
// The window's switches for hearing the editor: Live sends every change of the Program Buffer as
// the current sound, Compare flips the controls to the program as it was brought in (read-only,
// and heard with Live on) and back to the edit, Play on select sends each row the user selects,
// optionally followed by a test-note pattern.

#include <QObject>

namespace ws {
class LiveSender;
class Session;
}

namespace ws::ui {

class BufferMarks;
class FormAccess;
class ReadOnlyGuard;
struct FormWidgets;

class LiveControls : public QObject {
  Q_OBJECT

 public:
  LiveControls(const FormWidgets& widgets, Session& session, BufferMarks& marks, FormAccess& form,
               QObject* parent = nullptr);

  LiveSender& Sender() { return *live_; }
  bool Comparing() const { return comparing_; }
  void SetCompare(bool on);
  // Live needs an open output; a transfer ends Compare.
  void Update();

 private:
  // With Live on, the synthesizer gets what the controls show.
  void OfferLive();
  void PlayOnSelect(int slot);

  const FormWidgets& w_;
  Session& session_;
  BufferMarks& marks_;
  FormAccess& form_;
  LiveSender* live_ = nullptr;
  ReadOnlyGuard* guard_ = nullptr;  // keeps the controls read-only while Compare is on
  bool comparing_ = false;
};

}  // namespace ws::ui
