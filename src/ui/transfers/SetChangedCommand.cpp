/*
 * Runs Set Changed as a conversation with BackedUpSetAll. Run asks the first question, remembers
 * the answers and starts the run; from then on BackedUpSetAll reports back by signals, which end
 * up as status text or as a second question. That second question answers with Proceed or Abandon.
 * The choices shared with Set All come from SetAllBackup and are rearranged here to make room for
 * a third.
 */
#include "ui/transfers/SetChangedCommand.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include "library/SynthMemory.h"
#include "transfers/BackedUpSetAll.h"
#include "transfers/Session.h"
#include "ui/common/StatusLine.h"
#include "ui/common/Preferences.h"
#include "ui/common/ProblemBox.h"
#include "ui/transfers/SetAllBackup.h"

namespace ws::ui {
namespace {

// "106–107, 250–251 and 430–431"
QString PairList(const std::vector<int>& pairs) {
  // Each entry is the first slot of a pair, and its partner is the slot after it. Up to 12 pairs
  // are named in full; with 13 or more, the first ten are followed by an ellipsis and the last
  // one, so 20 pairs show numbers 1 to 10 and 20.
  QStringList names;
  for (int slot : pairs) names << QStringLiteral("%1–%2").arg(ProgramOfSlot(slot)).arg(ProgramOfSlot(slot + 1));
  if (names.size() > 12) return QStringLiteral("%1, … %2").arg(names.mid(0, 10).join(QStringLiteral(", ")), names.last());
  if (names.size() < 2) return names.join(QString());
  const QString last = names.takeLast();
  return QStringLiteral("%1 and %2").arg(names.join(QStringLiteral(", ")), last);
}

// Joins with commas and a final "and": 5, 7, 9 becomes "5, 7 and 9". One number stands alone, and
// an empty list gives empty text.
QString NumberList(const std::vector<int>& numbers) {
  QStringList names;
  for (int n : numbers) names << QString::number(n);
  if (names.size() < 2) return names.join(QString());
  const QString last = names.takeLast();
  return QStringLiteral("%1 and %2").arg(names.join(QStringLiteral(", ")), last);
}

}  // namespace

SetChangedCommand::SetChangedCommand(QWidget& window, Session& session, BackedUpSetAll& setAll, StatusLine& status,
                                     QObject* parent)
    : QObject(parent), window_(window), session_(session), setAll_(setAll), status_(status) {
  connect(&setAll_, &BackedUpSetAll::nothingToWrite, this, [this] {
    status_.Show(QStringLiteral("Set Changed: nothing to write; the synthesizer holds every program as PC memory does."));
  });
  connect(&setAll_, &BackedUpSetAll::recordNotTrusted, this, [this](const QString& text) { status_.Show(text); });
  // Asked once the read that found them has ended: a question waits in an event loop of its own,
  // which must not run inside the run that announces them.
  connect(&setAll_, &BackedUpSetAll::changedOnSynth, this, [this](const std::vector<int>& numbers) {
    // The numbers are captured by copy because the lambda runs after the signal has returned, when
    // the referenced vector may be gone. With this as context, the question is dropped if the
    // command is destroyed first.
    QTimer::singleShot(0, this, [this, numbers] { AskAboutChangesOnSynth(numbers); });
  });
}

void SetChangedCommand::Run() {
  // Serves only the wording of the question. It reflects what is known before any read, and
  // StartChanged is not given it, so the pairs written can differ from those named.
  const std::vector<int> pairs = PairsToWrite(session_.Library().Memory(), session_.Transfers().Synth().Programs());
  QMessageBox question(QMessageBox::Warning, QStringLiteral("Set Changed"),
                       QStringLiteral("Write the programs that differ from the synthesizer's into the synthesizer?"),
                       QMessageBox::Yes | QMessageBox::No, &window_);
  question.setObjectName(QStringLiteral("SetChangedQuestion"));
  question.setDefaultButton(QMessageBox::No);
  // The cases go from none, to all (kProgramCount / 2 pairs), to exactly one, to a counted list.
  // The test for all comes before the list so that a full write is said in words and not as a
  // shortened list of pairs.
  question.setInformativeText(
      pairs.empty() ? QStringLiteral("As far as Waystation knows, the synthesizer holds every program as PC memory does.")
      : pairs.size() == kProgramCount / 2
          ? QStringLiteral("As far as Waystation knows now, every pair differs or is not known: all 400 programs would be written.")
      : pairs.size() == 1
          ? QStringLiteral("As far as Waystation knows now, 1 pair differs or is not known: programs %1. Programs are written in pairs.")
                .arg(PairList(pairs))
          : QStringLiteral("As far as Waystation knows now, %1 pairs differ or are not known: programs %2. Programs are written in pairs.")
                .arg(pairs.size())
                .arg(PairList(pairs)));
  AddSetAllChoices(question);
  auto* readFirst = new QCheckBox(QStringLiteral("Read the synthesizer first"));
  readFirst->setObjectName(QStringLiteral("ReadFirst"));
  readFirst->setToolTip(QStringLiteral("Reads all 400 programs before deciding what to write, so that programs changed on the "
                                       "synthesizer itself are found and not written over unasked"));
  // Checked unless an earlier answer turned it off.
  readFirst->setChecked(Preferences().value(QString::fromLatin1(kReadFirstBeforeSetChangedKey), true).toBool());
  // The verify choice has a cell of its own above the buttons; the third choice shares it.
  QCheckBox* verify = VerifyChoice(question);
  auto* grid = qobject_cast<QGridLayout*>(question.layout());
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(grid->indexOf(verify), &row, &column, &rowSpan, &columnSpan);
  // Taking the check box out of the grid frees its cell but does not delete it; the new container
  // then takes that same cell.
  grid->removeWidget(verify);
  auto* choices = new QWidget(&question);
  auto* stack = new QVBoxLayout(choices);
  stack->setContentsMargins(0, 0, 0, 0);
  // The layout moves the check box under the container, which is still inside the question.
  // VerifyChoice searches all descendants by name, so it keeps finding it below.
  stack->addWidget(verify);
  stack->addWidget(readFirst);
  grid->addWidget(choices, row, column, rowSpan, columnSpan, Qt::AlignLeft);
  // Any answer but Yes leaves before the preferences are touched, so choices changed and then
  // declined are not remembered.
  if (question.exec() != QMessageBox::Yes) return;
  RememberSetAllChoices(question);
  Preferences().setValue(QString::fromLatin1(kReadFirstBeforeSetChangedKey), readFirst->isChecked());
  // The check boxes are read while the question still exists, since they are its children.
  const Status started =
      setAll_.StartChanged(readFirst->isChecked(), BackupChoice(question)->isChecked(), VerifyChoice(question)->isChecked());
  if (!started) status_.Show(QString::fromStdString(started.error));
}

// Every way out ends in exactly one of Proceed or Abandon, so the run that waits for the answer
// gets one.
void SetChangedCommand::AskAboutChangesOnSynth(const std::vector<int>& numbers) {
  QMessageBox question(QMessageBox::Warning, QStringLiteral("Set Changed"),
                       numbers.size() == 1
                           ? QStringLiteral("Program %1 was changed on the synthesizer since Waystation last knew it, and differs from PC memory.")
                                 .arg(numbers.front())
                           : QStringLiteral("Programs %1 were changed on the synthesizer since Waystation last knew them, and differ from PC memory.")
                                 .arg(NumberList(numbers)),
                       QMessageBox::NoButton, &window_);
  question.setObjectName(QStringLiteral("ChangedOnSynthQuestion"));
  question.setInformativeText(QStringLiteral(
      "Writing now loses those changes. To keep them, cancel and bring them into PC memory from the Synthesizer view."));
  QPushButton* writeOver = question.addButton(QStringLiteral("Write over them"), QMessageBox::DestructiveRole);
  writeOver->setObjectName(QStringLiteral("WriteOver"));
  QPushButton* cancel = question.addButton(QMessageBox::Cancel);
  // Enter therefore keeps the synthesizer's changes; writing over them takes a deliberate click.
  question.setDefaultButton(cancel);
  question.exec();
  // Compares the clicked button, as "Write over them" is a custom button without a standard result
  // code. Cancel and Escape both fall through to Abandon.
  if (question.clickedButton() == writeOver) {
    setAll_.Proceed();
    return;
  }
  setAll_.Abandon();
  status_.Show(QStringLiteral("Set Changed: nothing was written; the synthesizer keeps programs %1 as changed on it.")
                       .arg(NumberList(numbers)));
}

}  // namespace ws::ui
