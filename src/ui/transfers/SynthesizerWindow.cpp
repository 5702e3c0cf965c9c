/*
 * Shows, slot by slot, how PC memory compares with what the synthesizer is known to hold, and
 * offers to read, fetch or write. The model stores nothing: it asks the library, the known
 * programs and the slot marks each time a cell is drawn, and the marks' signals tell the view when
 * to ask again. The same signals, the selection and the command gate lead to UpdateButtons, which
 * recomputes every button and the summary. While scratch_ is set, a read started here is under way
 * and the buttons stay off.
 */
#include "ui/librarian/ShownName.h"
#include "ui/transfers/SynthesizerWindow.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "library/Librarian.h"
#include "library/ProgramDifferences.h"
#include "transfers/Session.h"
#include "ui/common/CommandGate.h"
#include "ui/widgets/RowMarks.h"
#include "ui/common/UndoHistory.h"

namespace ws::ui {

// The values are the column indexes, in display order; kSynthColumns stays last because it serves
// as the column count.
enum SynthColumn { kNumber, kName, kState, kDiffers, kSynthColumns };

// 400 rows, slot order, computed from the library and the record whenever they are asked.
class SynthesizerModel : public QAbstractTableModel {
 public:
  // Holds references, not copies, so the library, the known programs and the marks must outlive
  // the model.
  SynthesizerModel(const Library& library, const SynthMemory& synth, const SlotMarks& marks, QObject* parent)
      : QAbstractTableModel(parent), library_(library), synth_(synth), marks_(marks) {
    // A changed mark refreshes the whole row, since the count of differing parameters can change
    // along with the state text.
    const auto row = [this](int slot) { emit dataChanged(index(slot, 0), index(slot, kSynthColumns - 1)); };
    const auto all = [this] { emit dataChanged(index(0, 0), index(kProgramCount - 1, kSynthColumns - 1)); };
    connect(&marks, &SlotMarks::slotChanged, this, row);
    connect(&marks, &SlotMarks::allChanged, this, all);
  }
  // A valid parent has no rows, which is how Qt expects a flat table to answer.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kProgramCount; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kSynthColumns; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
      case kNumber: return QStringLiteral("N");
      case kName: return QStringLiteral("PC memory");
      case kState: return QStringLiteral("Synthesizer");
      case kDiffers: return QStringLiteral("Parameters differing");
      default: return {};
    }
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int slot = index.row();
    const SlotRelation relation = marks_.Of(slot);
    // Only the state column has an icon and a tooltip; these roles are handled before the filter
    // below, which turns away everything but display text.
    if (index.column() == kState && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
      return RowMarkData(relation, role, QGuiApplication::palette());
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case kNumber: return ProgramOfSlot(slot);
      case kName: return NameOrSuggestion(library_.Slot(slot));
      case kState:
        switch (relation.mark) {
          case SlotMark::Same: return QStringLiteral("same (%1)").arg(KnownByName(relation.how));
          case SlotMark::Differs: return QStringLiteral("differs (%1)").arg(KnownByName(relation.how));
          case SlotMark::Unknown: return QStringLiteral("unknown");
          case SlotMark::Reading: return QStringLiteral("being read");
          case SlotMark::Writing: return QStringLiteral("waiting to be written");
          case SlotMark::Missing: return QStringLiteral("missing");
        }
        // Reached only for a value outside the listed marks, and leaves the cell blank.
        return {};
      case kDiffers: {
        const KnownProgram& known = synth_.Program(slot);
        // Blank when the synthesizer's program is not known or its parameters are equal, so the
        // detailed comparison runs only for rows that have something to count.
        if (!known.Known() || known.params == library_.Slot(slot).params) return {};
        AStation held;
        // ProgramDifferences compares two whole programs, so the known parameters are put into a
        // temporary one.
        held.params = known.params;
        const auto differences = ProgramDifferences(library_.Slot(slot), held);
        // Entries with a negative field are left out of the number: fields 5, 12 and -1 show as 2.
        return static_cast<int>(std::count_if(differences.begin(), differences.end(),
                                               [](const ParameterDifference& d) { return d.field >= 0; }));
      }
      default: return {};
    }
  }

 private:
  const Library& library_;
  const SynthMemory& synth_;
  const SlotMarks& marks_;
};

// Takes session, gate and history by reference, so they must outlive the window. The widgets are
// its children and go with it.
SynthesizerWindow::SynthesizerWindow(Session& session, const CommandGate& gate, UndoHistory& history, Commands commands,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), gate_(gate), history_(history), commands_(std::move(commands)) {
  setObjectName(QStringLiteral("SynthesizerWindow"));
  setWindowTitle(QStringLiteral("Synthesizer"));
  Transfers& transfers = session_.Transfers();
  model_ = new SynthesizerModel(session_.Library(), transfers.Synth(), transfers.Marks(), this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("SynthesizerTable"));
  // The view gets its selection model here, so the connection to selectionChanged below has to
  // come after this.
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(kNumber, 40);
  table_->setColumnWidth(kName, 180);
  table_->setColumnWidth(kState, 170);
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("SynthesizerSummary"));
  read_ = new QPushButton(QStringLiteral("Read the synthesizer"), this);
  read_->setObjectName(QStringLiteral("BtnReadSynth"));
  read_->setToolTip(QStringLiteral("Reads all 400 programs and the global settings to know what the synthesizer holds; PC memory stays as it is"));
  intoLibrary_ = new QPushButton(QStringLiteral("Into PC memory"), this);
  intoLibrary_->setObjectName(QStringLiteral("BtnIntoLibrary"));
  intoLibrary_->setToolTip(QStringLiteral("The synthesizer's programs of the selected rows into their slots of PC memory (one undo step)"));
  toSynth_ = new QPushButton(QStringLiteral("To the synthesizer"), this);
  toSynth_->setObjectName(QStringLiteral("BtnToSynth"));
  toSynth_->setToolTip(QStringLiteral("Writes the selected row's program of PC memory into the synthesizer, keeping what it goes over"));
  setChanged_ = new QPushButton(QStringLiteral("Set Changed..."), this);
  setChanged_->setObjectName(QStringLiteral("BtnSetChanged"));
  setChanged_->setToolTip(QStringLiteral("Writes only the programs that differ from the synthesizer's"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {read_, intoLibrary_, toSynth_, setChanged_}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addWidget(summary_);
  layout->addLayout(buttons);
  resize(640, 560);

  connect(read_, &QPushButton::clicked, this, &SynthesizerWindow::ReadSynthesizer);
  connect(intoLibrary_, &QPushButton::clicked, this, &SynthesizerWindow::IntoLibrary);
  connect(toSynth_, &QPushButton::clicked, this, &SynthesizerWindow::ToSynthesizer);
  connect(setChanged_, &QPushButton::clicked, this, [this] { commands_.setChanged(); });
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SynthesizerWindow::UpdateButtons);
  connect(&transfers.Marks(), &SlotMarks::allChanged, this, &SynthesizerWindow::UpdateButtons);
  connect(&transfers.Marks(), &SlotMarks::slotChanged, this, &SynthesizerWindow::UpdateButtons);
  connect(&gate_, &CommandGate::changed, this, &SynthesizerWindow::UpdateButtons);
  // Sets the first button states and summary, as no signal has arrived yet.
  UpdateButtons();
}

SynthesizerWindow::~SynthesizerWindow() = default;

// Qt gives selected rows in no promised order, so they are sorted into slot order. With one row
// per slot, the row number is the slot.
std::vector<int> SynthesizerWindow::SelectedSlots() const {
  std::vector<int> chosen;
  for (const QModelIndex& row : table_->selectionModel()->selectedRows()) chosen.push_back(row.row());
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// Recomputes everything from the current state and keeps nothing between calls, so any signal can
// lead here in any order.
void SynthesizerWindow::UpdateButtons() {
  const Transfers& transfers = session_.Transfers();
  // The gate tells whether commands may be sent at all; scratch_ adds this window's own read, up
  // to the moment its library has been dropped.
  const bool idle = gate_.MaySend() && !scratch_;
  const MidiControlsState ports = gate_.Ports();
  const std::vector<int> selected = SelectedSlots();
  const bool anyDiffersKnown = std::any_of(selected.begin(), selected.end(), [&](int slot) {
    return transfers.Marks().Of(slot).mark == SlotMark::Differs;
  });
  read_->setEnabled(idle && ports.getButtons);
  // Needs no MIDI port, since it copies programs already known. One differing row in the selection
  // is enough; IntoLibrary skips the others.
  intoLibrary_->setEnabled(idle && anyDiffersKnown);
  // The size test comes first because front() on an empty selection is undefined. A slot that is
  // not known may be written; only one known to be the same is turned away.
  toSynth_->setEnabled(idle && ports.setButtons && selected.size() == 1 &&
                       transfers.Marks().Of(selected.front()).mark != SlotMark::Same);
  setChanged_->setEnabled(idle && ports.setButtons);
  int same = 0, differs = 0, unknown = 0;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    switch (transfers.Marks().Of(slot).mark) {
      case SlotMark::Same: ++same; break;
      case SlotMark::Differs: ++differs; break;
      // Unknown, being read, waiting to be written and missing all count as not known, so the
      // three numbers add up to kProgramCount: 390 the same and 6 differing leave 4.
      default: ++unknown; break;
    }
  }
  summary_->setText(QStringLiteral("%1 the same, %2 differ, %3 not known").arg(same).arg(differs).arg(unknown));
}

void SynthesizerWindow::ReadSynthesizer() {
  // The read needs a library to fill, and a throwaway one keeps PC memory untouched. It must live
  // until the transfer has finished with it, so it is a member and not a local.
  scratch_ = std::make_unique<Library>();
  // Runs when the read ends, well or not, and reports which. The buttons come back only with the
  // queued step, once scratch_ is empty.
  const Status started = session_.Transfers().StartBackup(*scratch_, BackupOf::Everything, 0, [this](const Status& done) {
    // Dropped once the read has returned from telling.
    QMetaObject::invokeMethod(this, [this] { scratch_.reset(); UpdateButtons(); }, Qt::QueuedConnection);
    commands_.showStatus(done ? QStringLiteral("Read the synthesizer: what it holds is known now.")
                              : QStringLiteral("Reading the synthesizer stopped: %1").arg(QString::fromStdString(done.error)));
  });
  if (!started) {
    // A read that did not start must drop the library here, or the window would go on looking busy
    // with its buttons off.
    scratch_.reset();
    commands_.showStatus(QString::fromStdString(started.error));
  }
  UpdateButtons();
}

void SynthesizerWindow::IntoLibrary() {
  std::vector<std::pair<int, ProgramParams>> programs;
  for (int slot : SelectedSlots()) {
    // Only rows known to differ are taken. With slots 3 (differs), 4 (same) and 5 (unknown)
    // selected, just slot 3 is brought over; an unknown slot has no parameters to give.
    if (session_.Transfers().Marks().Of(slot).mark != SlotMark::Differs) continue;
    programs.emplace_back(slot, session_.Transfers().Synth().Program(slot).params);
  }
  // Avoids recording an undo step that changes nothing.
  if (programs.empty()) return;
  Librarian librarian(session_.Library());
  // All programs go in one call and one record, so a single undo takes the whole selection back.
  history_.Record(librarian.BringFromSynth(programs));
}

void SynthesizerWindow::ToSynthesizer() {
  const std::vector<int> selected = SelectedSlots();
  // Checked again here, so the method does not depend on the button's state and front() has an
  // element.
  if (selected.size() != 1) return;
  // The write itself belongs to the command handed in by the owner; only a failed start is
  // reported from here.
  if (const Status started = commands_.writeProgram(selected.front()); !started) {
    commands_.showStatus(QString::fromStdString(started.error));
  }
}

}  // namespace ws::ui
