#pragma once
// The main window: it lays out every widget (FormLayout), builds the rooms and gives each the
// widgets it owns, and asks Close's questions. Everything else is the rooms': the editor, the
// librarian, the transfers, playing and exploring; they meet only through the command gate, the
// status line and the library.

#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>

#include "library/Document.h"
#include "library/Librarian.h"
#include "ui/shell/FormLayout.h"
#include "ui/shell/Rooms.h"

namespace ws {
class Session;
}

namespace ws::ui {

class CommandGate;
class Feedback;
class GoToControl;
class RecoveryKeeper;
class StatusReports;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Fills `rooms` with the rooms it builds.
  MainWindow(Session& session, Rooms& rooms, QWidget* parent = nullptr);
  ~MainWindow() override;

 signals:
  // The window was shown again after another window of the program: the list was rebuilt.
  void formActivated();
  void aboutRequested();
  void soundsRequested();
  // Switch to the other synthesizer model: the shell stores it and restarts the window.
  void flavourSwitchRequested();
  // Programs came in from a file or the Sounds window, or were saved: for the sound database.
  void programsEntered(const QList<int>& slots, const QString& source);
  // The window was closed through Close: nothing is left to recover.
  void closed();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildRooms();
  // The keys for the menus of the buttons and controls, "Go to control…" (Ctrl+G), and the
  // scrolling that follows the focus.
  void OfferKeyboardWays();
  // On the first display and on each return from another window of the program (ReturnWatch):
  // the list is rebuilt, then the enabled states are brought up to date.
  void Activate();
  // Close's questions: a running transfer first (stopped on Yes), then the library's unsaved
  // work and an edit no slot holds, in one question when both; false to stay open.
  bool MayClose();

  Session& session_;
  Rooms& rooms_;
  FormWidgets w_;
  Librarian librarian_;
  CommandGate* gate_ = nullptr;
  StatusReports* status_ = nullptr;
  Feedback* feedback_ = nullptr;
  GoToControl* goTo_ = nullptr;
  bool deviceListsFilled_ = false;
  bool shown_ = false;
};

// The window's crash recovery under `root` (see librarian/Recovery.h), offering what earlier runs
// left first; a Close leaves nothing to recover.
RecoveryKeeper* KeepWindowRecovery(MainWindow& window, Library& library, const Rooms& rooms, const QString& root,
                                   std::chrono::milliseconds interval = std::chrono::seconds(3));

// The program ends without Close (a signal): nobody may be there to answer, so a running
// transfer stops in order and the status line says how far it came; unsaved work and that report
// go to the recovery copy. `stopped` is the report (empty when nothing ran); `kept`, whether the
// copy holds work for the next start.
struct EndingWithoutClose {
  QString stopped;
  bool kept = false;
};
EndingWithoutClose EndWithoutClose(const Rooms& rooms, RecoveryKeeper* recovery, const QString& why);

}  // namespace ws::ui
