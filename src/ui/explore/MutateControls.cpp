/*
 * Makes random variants of the editor's program. Both commands run through Apply and differ only
 * in the amount and the texts they hand it. Apply draws a seed, mutates under the current locks,
 * shows and keeps the result, and then, if there is a store, records it with its parent and seed.
 */
#include "ui/explore/MutateControls.h"

#include <QRandomGenerator>
#include <QToolButton>

#include "explore/Explore.h"
#include "sounds/SoundStore.h"
#include "ui/editor/EditorProgram.h"
#include "ui/explore/ExploreWidgets.h"
#include "ui/widgets/ValueBox.h"
#include "ui/explore/GroupLocks.h"
#include "ui/common/Preferences.h"

namespace ws::ui {
namespace {

const QString kMutateAmountKey = QStringLiteral("explore/mutateAmount");  // percent

}  // namespace

MutateControls::MutateControls(const ExploreWidgets& widgets, EditorProgram& editor, const GroupLocks& locks,
                               QObject* parent)
    : QObject(parent), w_(widgets), editor_(editor), locks_(locks) {
  // Set before the connection below, so that restoring the amount doesn't write it straight back.
  w_.udMutateAmount->setValue(Preferences().value(kMutateAmountKey, w_.udMutateAmount->DefaultValue()).toInt());
  connect(w_.udMutateAmount, &ValueBox::valueChanged, this, [](int value) { Preferences().setValue(kMutateAmountKey, value); });
  connect(w_.BtnMutate, &QToolButton::clicked, this, &MutateControls::Mutate);
}

double MutateControls::Amount() const { return w_.udMutateAmount->value() / 100.0; }

void MutateControls::Mutate() {
  Apply(Amount(), QStringLiteral("Mutate"), Amount(), QStringLiteral("Mutate %1 %").arg(w_.udMutateAmount->value()));
}

void MutateControls::Randomise() {
  // The parent gets no amount, because the user chose none.
  Apply(1.0, QStringLiteral("Randomise"), std::nullopt, QStringLiteral("Randomise"));
}

void MutateControls::Apply(double amount, const QString& operation, std::optional<double> shownAmount,
                           const QString& step) {
  if (editor_.Busy()) return;
  // A copy taken before Show replaces the program; it is recorded as the parent.
  const AStation now = editor_.Current();
  const std::uint64_t seed = QRandomGenerator::global()->generate64();
  const AStation made = explore::Mutate(now, amount, locks_.Locks(), seed);
  editor_.Show(made);
  editor_.Keep(step);
  if (store_ == nullptr) return;
  const MadeSound sound{.program = made, .operation = operation, .parents = {{now, shownAmount}}, .seed = seed};
  store_->RecordMade(std::span(&sound, 1), operation);
}

}  // namespace ws::ui
