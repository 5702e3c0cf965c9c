#include "app/SoundKeeping.h"

#include <QTimer>

#include <vector>

#include "sounds/SoundStore.h"
#include "transfers/Session.h"
#include "ui/shell/MainWindow.h"
#include "ui/editor/EditKeeping.h"
#include "ui/explore/ExploreControls.h"
#include "ui/shell/FormLayout.h"
#include "ui/sounds/SoundsCommands.h"

namespace ws::app {
namespace {

// Takes the slots from first up to but not including end: 5 and 6 record slot 5 alone. An empty
// range records nothing, as when a Get All stalls with its cursor at 0.
void Record(SoundStore& store, const Library& library, int first, int end, const QString& source) {
  if (first >= end) return;
  store.Record(std::span(library.Memory()).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(end - first)),
               source);
}

}  // namespace

SoundKeeping::SoundKeeping(Session& session, ui::MainWindow& window, const ui::Rooms& rooms, SoundStore& store)
    : session_(session), main_(window), rooms_(rooms), store_(store) {
  commands_ = new ui::SoundsCommands(store_, session_.Library(),
                                     {*rooms_.librarian, *rooms_.history, *rooms_.gate, *rooms_.status, *rooms_.explore},
                                     *rooms_.widgets->BtnSounds, session_.Transfers().Clock(), this);

  Library& library = session_.Library();
  // A sound that arrives in a slot is called what the database calls exactly that sound.
  library.SetNameOfSound([this](const ProgramParams& params) -> std::optional<SoundName> {
    AStation probe;
    probe.params = params;
    const std::optional<SoundId> id = store_.IdOf(probe);
    if (!id) return std::nullopt;
    const std::optional<SoundSummary> known = store_.Get(*id);
    if (!known || known->name.isEmpty()) return std::nullopt;
    return SoundName{known->name.toStdString(), known->category};
  });
  // The sound an arrival replaced keeps its name in the database; the programs of one command
  // (a Get All, a Load All) are kept together, in one write once the command's turn of the event
  // loop is over: no signal marks the end of every command that replaces sounds.
  AStation unused;
  InitProgram(unused);
  connect(&library, &Library::soundReplaced, this, [this, unused](const AStation& old) {
    if (old == unused) return;
    if (replaced_.empty()) {
      QTimer::singleShot(0, this, [this] {
        store_.Record(replaced_, QStringLiteral("Replaced in PC memory"));
        replaced_.clear();
      });
    }
    replaced_.push_back(old);
  });
  Dispatcher& dispatcher = session_.Dispatcher();
  connect(&dispatcher, &Dispatcher::currentSoundArrived, this, [this, &library] {
    store_.Record(std::span(&library.ProgramBuffer(), 1), QStringLiteral("Get Curr Sound"));
  });
  connect(&dispatcher, &Dispatcher::programArrived, this, [this, &library](int slot) {
    Record(store_, library, slot, slot + 1, QStringLiteral("Get Program %1").arg(ProgramOfSlot(slot)));
  });
  // A Get All is kept as a whole when it ends, or as far as it got when it stops.
  Transfers& transfers = session_.Transfers();
  connect(&transfers, &Transfers::getAllFinished, this,
          [this, &library] { Record(store_, library, 0, kProgramCount, QStringLiteral("Get All")); });
  connect(&transfers, &Transfers::stateChanged, this, [this, &library, &transfers] {
    if (transfers.GetAllStatus() == GetAllState::Stalled) {
      Record(store_, library, 0, transfers.GetAllCursor(), QStringLiteral("Get All"));
    }
  });
  connect(&main_, &ui::MainWindow::programsEntered, this,
          [this, &library](const QList<int>& entered, const QString& source) {
            std::vector<AStation> programs;
            programs.reserve(static_cast<std::size_t>(entered.size()));
            for (int slot : entered) programs.push_back(library.Slot(slot));
            if (!programs.empty()) store_.Record(programs, source);
          });
  connect(&main_, &ui::MainWindow::soundsRequested, commands_, &ui::SoundsCommands::ShowSoundsWindow);
  connect(&main_, &ui::MainWindow::closed, commands_, &ui::SoundsCommands::CloseSoundsWindow);
  rooms_.edits->SetStore(&store_);
  rooms_.explore->SetStore(&store_);
}

SoundKeeping::~SoundKeeping() {
  rooms_.edits->SetStore(nullptr);
  rooms_.explore->SetStore(nullptr);
  session_.Library().SetNameOfSound({});
  if (!replaced_.empty()) store_.Record(replaced_, QStringLiteral("Replaced in PC memory"));
}

}  // namespace ws::app
