#pragma once
// The parameter controls of the "Program Buffer" and "Globals" groups, built and bound by walking
// the parameter tables: one control per row, named as the row names it, in groups laid out one
// at a time, column by column.

#include <QComboBox>
#include <QGroupBox>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "model/Globals.h"
#include "model/ParameterMap.h"
#include "ui/widgets/Theme.h"

class QButtonGroup;
class QLayout;
class QLineEdit;
class QRadioButton;
class QSpacerItem;
class QVBoxLayout;

namespace ws::ui {

class EnvelopeGraph;

// "Ext. Input Range" and "Initial Page Mode": a captioned box of radio buttons whose value is the
// index of the checked one.
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& caption, ItemList items, QWidget* parent);
  int Value() const;
  void SetValue(int index);
  QRadioButton* Button(int index) const;

 private:
  QButtonGroup* buttons_;
};

// A drop-down list of fixed items that shows its longest item whole, and drops down wide enough
// for every item. A list of many boxes with the same items measures them once.
class ChoiceBox : public QComboBox {
  Q_OBJECT
 public:
  ChoiceBox(ItemList items, QWidget* parent);
  // For items that come and go (the device lists): sized as the size adjust policy asks.
  explicit ChoiceBox(QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void showPopup() override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  const void* itemsKey_ = nullptr;  // the items' table, which identifies their texts
  mutable QSize hint_;
};

// A parameter group that draws its controls' captions itself, each where a label would sit: a
// hundred and more caption labels would each be a widget to build, polish, lay out and paint.
class CaptionedGroup : public QGroupBox {
  Q_OBJECT
 public:
  struct Caption {
    QString text;
    QSpacerItem* room = nullptr;  // where it is drawn; owned by the layout it is put in
    QWidget* control = nullptr;
    std::optional<ColourPair> colour;
  };

  using QGroupBox::QGroupBox;
  // The room for `control`'s caption, to put in a layout as a label would be; the control takes
  // the caption as its accessible name.
  QSpacerItem* AddCaption(const QString& text, QWidget* control, std::optional<ColourPair> colour);
  const std::vector<Caption>& Captions() const { return captions_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Caption> captions_;
};

struct ProgramControlSet {
  // Per row of kProgramFields: ValueBox, QComboBox, QCheckBox, or for the chorus/phaser
  // pair the QRadioButton "rbPhaser".
  std::array<QWidget*, kProgramFieldCount> controls{};
  QRadioButton* chorus = nullptr;
  QRadioButton* phaser = nullptr;
  EnvelopeGraph* ampGraph = nullptr;
  EnvelopeGraph* modGraph = nullptr;
  std::array<QGroupBox*, kProgramGroupCount> groups{};  // by GroupId
  std::array<QVBoxLayout*, 4> columns{};  // the four columns of groups, each ending in a stretch
  // The controls that take the focus, group by group as the columns show them, each group's row
  // by row.
  std::vector<QWidget*> focusOrder;

  QWidget* Control(std::string_view name) const;
};

struct GlobalsControlSet {
  // Per row of kGlobalFields: ValueBox, QCheckBox, QComboBox or RadioGroup.
  std::array<QWidget*, kGlobalFieldCount> controls{};
  QWidget* Control(std::string_view name) const;
};

// Widths of the four parameter columns and the height they may fill.
struct ParameterColumns {
  std::array<int, 4> widths{};
  int spacing = 4;
};
ParameterColumns DefaultParameterColumns();

// Builds every parameter group into `area` (a widget inside the "Program Buffer" group) in four
// columns.
ProgramControlSet BuildProgramGroups(QWidget* area, const ParameterColumns& columns);
// Builds the Globals controls into `box`, column by column, `rowsPerColumn` rows each.
GlobalsControlSet BuildGlobalsControls(QGroupBox* box, int rowsPerColumn);

// Appends the widgets of `layout` that take the focus in the order a reader meets them: a grid
// row by row, left to right, each cell's widgets in their own layout's order.
void AppendInLayoutOrder(QLayout* layout, std::vector<QWidget*>& order);

void ShowProgramControls(const ProgramControlSet& set, const ProgramControls& values);
ProgramControls ReadProgramControls(const ProgramControlSet& set);  // name and category excluded
void ShowGlobalsControls(const GlobalsControlSet& set, const GlobalsControls& values);
GlobalsControls ReadGlobalsControls(const GlobalsControlSet& set);

}  // namespace ws::ui
