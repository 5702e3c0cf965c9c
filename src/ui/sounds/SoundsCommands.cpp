/*
 * Ties the Sounds window to the rest of the program: what is chosen there goes to the editor, the
 * explorer or the clipboard, and a store that fails is reported on the status line and the button.
 * The window is built at the first ShowSoundsWindow, when its signals are connected once, and kept
 * for later calls, each of which fills it anew.
 */
#include "ui/sounds/SoundsCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QStyle>

#include "files/ProgramText.h"
#include "library/Librarian.h"
#include "library/Library.h"
#include "sounds/SoundStore.h"
#include "ui/common/CommandGate.h"
#include "ui/common/StatusLine.h"
#include "ui/common/UndoHistory.h"
#include "ui/explore/ExploreControls.h"
#include "ui/sounds/SoundsWindow.h"

namespace ws::ui {

SoundsCommands::SoundsCommands(SoundStore& store, Library& library, Rooms rooms, QPushButton& soundsButton,
                               EngineClock& clock, QObject* parent)
    : QObject(parent), store_(store), library_(library), rooms_(rooms), soundsButton_(soundsButton), clock_(clock) {
  // A store that failed before this object existed has no signal left to send, so its state is
  // asked here; the connection covers later failures.
  if (!store_.IsOpen()) ShowUnavailable(QString::fromStdString(store_.status().error));
  connect(&store_, &SoundStore::unavailable, this, &SoundsCommands::ShowUnavailable);
}

// Defined here, where SoundsWindow is a complete type, as deleting window_ requires.
SoundsCommands::~SoundsCommands() = default;

void SoundsCommands::ShowUnavailable(const QString& reason) {
  // The status line's next message replaces the note; the Sounds button keeps it.
  const QString note = QStringLiteral("The sound database is not kept: %1").arg(reason);
  rooms_.status.Show(note);
  soundsButton_.setText(QStringLiteral("Sounds (not kept)..."));
  soundsButton_.setIcon(soundsButton_.style()->standardIcon(QStyle::SP_MessageBoxWarning));
  soundsButton_.setToolTip(note);
}

void SoundsCommands::ShowSoundsWindow() {
  if (!window_) {
    window_ = std::make_unique<SoundsWindow>(store_, clock_);
    window_->setWindowTitle(QStringLiteral("Sounds"));
    connect(window_.get(), &SoundsWindow::soundActivated, this, [this](const AStation& program) {
      // When the gate refuses, the editor's program stays as it is and no undo step is recorded.
      if (!rooms_.gate.MayChangeLibrary()) return;
      // Undoable like every other overwrite of the editor's program.
      rooms_.history.Record(rooms_.librarian.BringIntoEditor(program, EditorSource::Sound));
    });
    connect(window_.get(), &SoundsWindow::similarRequested, this, [this](const AStation& program) {
      // A program with an empty name would leave a space at the end, which trimmed() removes.
      rooms_.explore.ShowSimilar(program, QStringLiteral("the sound %1").arg(QString::fromStdString(ProgramName(program))).trimmed());
    });
    connect(window_.get(), &SoundsWindow::copyAsTextRequested, this, [](const AStation& program) {
      // The sound as the synthesizer the window serves would take it.
      QGuiApplication::clipboard()->setText(QString::fromStdString(ProgramAsText(program, EngineFlavour())));
    });
    // A hidden window is passed over, since the next ShowSoundsWindow fills the duplicates anyway.
    connect(&library_, &Library::memoryReset, this, [this] {
      if (window_->isVisible()) window_->FillDuplicates(library_.Memory());
    });
  }
  window_->Refresh();
  window_->FillDuplicates(library_.Memory());
  window_->show();
  // For a window already open behind others, show() changes nothing; these two bring it to the
  // front.
  window_->raise();
  window_->activateWindow();
}

void SoundsCommands::CloseSoundsWindow() {
  // Before the first ShowSoundsWindow there is no window to close.
  if (window_) window_->close();
}

}  // namespace ws::ui
