/*
 * Shows where two programs differ, grouped under captions, and copies whole groups from a slot
 * into the program buffer. first_ and second_ hold what is compared: slot numbers, or a negative
 * number for the program buffer. CompareSlots sets them and Refresh rebuilds the title and the
 * entire table from them. The library's signals lead to Refresh as well, so an open window follows
 * changes to either program. Copying is possible only while the buffer is the first of the two.
 */
#include "ui/librarian/DifferencesDialog.h"

#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "library/ProgramDifferences.h"
#include "sysex/SysEx.h"
#include "ui/common/Preferences.h"
#include "ui/common/UndoHistory.h"

namespace ws::ui {
namespace {

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

const QString kSizeKey = QStringLiteral("differences/size");
// The order must match the header labels and the texts given to each row in Refresh.
enum Column { ColParameter, ColFirst, ColSecond, ColCopy };

}  // namespace

DifferencesDialog::DifferencesDialog(Library& library, UndoHistory& history, std::function<bool()> mayEdit,
                                     QWidget* parent)
    : QDialog(parent), library_(library), history_(history), mayEdit_(std::move(mayEdit)) {
  setObjectName(QStringLiteral("DifferencesDialog"));
  setWindowTitle(QStringLiteral("Differences"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  table_ = new QTreeWidget(this);
  table_->setObjectName(QStringLiteral("twDifferences"));
  table_->setColumnCount(4);
  table_->setRootIsDecorated(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->header()->setStretchLastSection(false);
  table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  none_ = new QLabel(QStringLiteral("No differences"), this);
  none_->setObjectName(QStringLiteral("lblNoDifferences"));
  none_->setAlignment(Qt::AlignCenter);
  layout->addWidget(table_, 1);
  // Both get the same stretch because Refresh shows one and hides the other, so whichever is
  // visible fills the window.
  layout->addWidget(none_, 1);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("btnCloseDifferences"));
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(close, 0, Qt::AlignRight);

  // Without a stored size the value converts to an invalid QSize, and the default is used.
  const QSize size = Preferences().value(kSizeKey).toSize();
  resize(size.isValid() ? size : QSize(520, 480));

  // Testing first_ is enough for the buffer, as CompareWithBuffer puts it on that side.
  connect(&library_, &Library::bufferChanged, this, [this] {
    if (first_ < 0) Refresh();
  });
  connect(&library_, &Library::slotChanged, this, [this](int slot) {
    if (slot == first_ || slot == second_) Refresh();
  });
  connect(&library_, &Library::memoryReset, this, &DifferencesDialog::Refresh);
}

// Button, Escape and title bar all end in hiding the window, so the size is saved here once for
// every way of closing.
void DifferencesDialog::hideEvent(QHideEvent* event) {
  Preferences().setValue(kSizeKey, size());
  QDialog::hideEvent(event);
}

void DifferencesDialog::CompareSlots(int first, int second) {
  first_ = first;
  second_ = second;
  Refresh();
}

// CompareWithBuffer(5) sets first_ to -1 and second_ to 5.
void DifferencesDialog::CompareWithBuffer(int slot) { CompareSlots(-1, slot); }

const AStation& DifferencesDialog::Program(int slot) const {
  return slot < 0 ? library_.ProgramBuffer() : library_.Slot(slot);
}

QString DifferencesDialog::Title(int slot) const {
  if (slot < 0) return QStringLiteral("Program Buffer");
  // A slot without a name (or with only spaces) is shown by its number alone.
  return QStringLiteral("%1 %2").arg(ProgramOfSlot(slot)).arg(Text(ProgramName(library_.Slot(slot)))).trimmed();
}

// Does nothing unless the buffer is on the first side. An empty mayEdit_ counts as permission.
void DifferencesDialog::CopyGroup(GroupId group) {
  if (first_ >= 0 || (mayEdit_ && !mayEdit_())) return;
  // The group is merged into a separate program; the buffer stays untouched until the change
  // handed to Record runs.
  const AStation copied = WithGroupFrom(library_.ProgramBuffer(), library_.Slot(second_), group);
  // If the group is already equal, no step is recorded.
  if (copied == library_.ProgramBuffer()) return;
  const QString text = QStringLiteral("Copy %1 from %2").arg(Text(ProgramGroup(group).caption)).arg(ProgramOfSlot(second_));
  // The buffer keeps where its program came from: this is an edit, which the controls must show.
  history_.Record(text, [&] { library_.RestoreProgramBuffer(copied, library_.Origin()); });
}

void DifferencesDialog::Refresh() {
  const QString firstTitle = Title(first_);
  const QString secondTitle = Title(second_);
  setWindowTitle(QStringLiteral("Differences: %1 / %2").arg(firstTitle, secondTitle));
  table_->clear();
  table_->setHeaderLabels({QStringLiteral("Parameter"), firstTitle, secondTitle, QString()});
  const std::vector<ParameterDifference> differences = ProgramDifferences(Program(first_), Program(second_));
  QTreeWidgetItem* groupItem = nullptr;
  std::string_view shownGroup;
  for (const ParameterDifference& d : differences) {
    // A heading starts whenever the caption changes, so differences of one group must come next to
    // each other: captions A, A, B give two headings, but A, B, A would give three.
    if (groupItem == nullptr || d.groupCaption != shownGroup) {
      shownGroup = d.groupCaption;
      groupItem = new QTreeWidgetItem(table_, {Text(d.groupCaption)});
      QFont bold = groupItem->font(ColParameter);
      bold.setBold(true);
      groupItem->setFont(ColParameter, bold);
      // The heading runs across all columns unless it has a copy button, which needs its own
      // column. Differences that belong to no group get no button.
      groupItem->setFirstColumnSpanned(first_ >= 0 || !d.group);
      if (first_ < 0 && d.group) {
        auto* copy = new QPushButton(QStringLiteral("Copy group into editor"));
        copy->setObjectName(QStringLiteral("btnCopyGroup%1").arg(static_cast<int>(*d.group)));
        copy->setToolTip(QStringLiteral("Copies every value of %1 from %2 into the Program Buffer")
                             .arg(Text(d.groupCaption), secondTitle));
        // Copied by value, since the button is clicked long after the list of differences is gone.
        const GroupId group = *d.group;
        connect(copy, &QPushButton::clicked, this, [this, group] { CopyGroup(group); });
        // The tree takes ownership of the button, so the clear in the next Refresh removes it
        // along with its row.
        table_->setItemWidget(groupItem, ColCopy, copy);
      }
    }
    auto* row = new QTreeWidgetItem(groupItem, {Text(d.caption), Text(d.first), Text(d.second)});
    row->setToolTip(ColFirst, row->text(ColFirst));
    row->setToolTip(ColSecond, row->text(ColSecond));
  }
  // The root has no expand arrows and clear dropped the old rows, so the groups have to be opened
  // again after each rebuild.
  table_->expandAll();
  table_->setColumnHidden(ColCopy, first_ >= 0);
  table_->setVisible(!differences.empty());
  none_->setVisible(differences.empty());
}

}  // namespace ws::ui
