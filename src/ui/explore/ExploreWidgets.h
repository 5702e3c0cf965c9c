#pragma once
// The explore room's widgets: "Mutate" (a click mutates the editor's program by the amount beside
// it; its arrow offers Randomise, Blend, Morph, Evolve and Find similar).

class QToolButton;

namespace ws::ui {

class ValueBox;

struct ExploreWidgets {
  QToolButton* BtnMutate = nullptr;
  ValueBox* udMutateAmount = nullptr;  // percent
};

}  // namespace ws::ui
