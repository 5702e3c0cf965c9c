/*
 * Builds the parameter controls from the field tables and carries values between them and plain
 * value structs. BuildProgramGroups makes a box for each outer group; BuildGroup turns its table
 * rows into cells, nests inner groups, and has PackCells lay them out. BuildGlobalsControls does
 * the same for the Globals on a simpler grid. Both store a control at the index of its table row,
 * and the Show and Read functions rely on that shared index. In program groups most captions are
 * not labels: a spacer holds their room and CaptionedGroup paints the text there.
 */
#include "ui/editor/ParameterPanel.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "ui/widgets/Accessibility.h"
#include "ui/widgets/CompactStyle.h"
#include "ui/widgets/EnvelopeGraph.h"
#include "ui/widgets/Theme.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {
namespace {

constexpr int kCellSpacing = 3;   // between a label and its control
constexpr int kSlotSpacing = 6;   // between two cells of a row
constexpr int kRowSpacing = 1;
constexpr int kBoxMargin = 3;


// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QStringList Items(ItemList items) {
  QStringList list;
  for (std::string_view item : items) list << Text(item);
  return list;
}

// Light: the colours the captions always had; dark: the same hues made light enough to read on
// a dark window.
std::optional<ColourPair> TintColour(Tint tint) {
  switch (tint) {
    case Tint::Lfo1: return ColourPair{QColor(255, 0, 0), QColor(255, 112, 104)};
    case Tint::Lfo2: return ColourPair{QColor(128, 0, 128), QColor(214, 138, 236)};
    case Tint::ExternalAudio: return ColourPair{QColor(0, 128, 0), QColor(104, 208, 104)};
    case Tint::None: break;
  }
  return std::nullopt;
}

CaptionedGroup* MakeGroup(const ParamGroup& group, QWidget* parent) {
  auto* box = new CaptionedGroup(Text(group.caption), parent);
  // Kept when the title is blanked for a caption line: the name its controls are placed by.
  box->setAccessibleName(Text(group.caption));
  if (const auto colour = TintColour(group.tint)) box->setProperty(kCaptionColorProperty, QVariant::fromValue(*colour));
  return box;
}

ValueBox* MakeValueBox(std::string_view name, int minimum, int maximum, int defaultValue, QWidget* parent) {
  auto* box = new ValueBox(parent);
  box->setObjectName(Text(name));
  box->setRange(minimum, maximum);
  box->SetDefaultValue(defaultValue);
  return box;
}

QComboBox* MakeCombo(std::string_view name, ItemList items, QWidget* parent) {
  auto* combo = new ChoiceBox(items, parent);
  combo->setObjectName(Text(name));
  return combo;
}

// One cell of a group: a caption and its control, a lone check box, or a block that takes a
// whole row (an inner group, an envelope graph with its four values).
struct Cell {
  // Holds the room for the caption, which CaptionedGroup paints; null for a check box, which
  // carries its own text.
  QSpacerItem* label = nullptr;
  QWidget* control = nullptr;
  QLayout* block = nullptr;
  QWidget* blockWidget = nullptr;
  // A caption of 40 and a control of 60 need 40 + 3 + 60 = 103. A cell made of a `blockWidget` has
  // no control to measure, so PackCells must not ask it.
  int MinimumWidth() const {
    if (block != nullptr) return 0;
    const int controlWidth = control->sizeHint().width();
    return label == nullptr ? controlWidth : label->sizeHint().width() + kCellSpacing + controlWidth;
  }
};

// Lays the cells out in rows of `slotCount` equal slots, in order; a cell wider than one slot takes
// as many as it needs, a block takes the whole row. A narrow cell that follows a wide one moves
// up into the last row with a free slot, so no slot is left empty needlessly.
QGridLayout* PackCells(QGroupBox* box, const std::vector<Cell>& cells, int slotCount, int topExtra = 0) {
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(kBoxMargin, topExtra, kBoxMargin, 1);
  grid->setHorizontalSpacing(kSlotSpacing);
  grid->setVerticalSpacing(kRowSpacing);
  const QMargins frame = box->contentsMargins();
  // Taken from the box's present width, not from a layout pass, so the caller has to fix the width
  // before packing.
  const int inner = box->width() - frame.left() - frame.right() - 2 * kBoxMargin;
  // With no frame margins, a box 234 wide has 228 inside, and two slots get (228 - 6) / 2 = 111
  // each.
  const int slotWidth = (inner - (slotCount - 1) * kSlotSpacing) / slotCount;

  std::vector<int> used;  // slotCount taken per row
  for (const Cell& cell : cells) {
    int span = slotCount;
    if (cell.block == nullptr && cell.blockWidget == nullptr) {
      // With slots of 111, a cell of 111 takes one and a cell of 112 takes two. The span stops at
      // `slotCount`, so a cell wider than the whole row still gets just that row.
      const int width = cell.MinimumWidth();
      span = 1;
      while (span < slotCount && width > span * slotWidth + (span - 1) * kSlotSpacing) ++span;
    }
    std::size_t row = used.size();
    if (span < slotCount) {
      // The search starts at the top, so the first row with room wins. With two slots, spans 1, 2,
      // 1 put the third cell in row 0 beside the first, above the wide one. A cell that fills a
      // row skips the search and opens a new one.
      for (std::size_t r = 0; r < used.size(); ++r) {
        if (used[r] > 0 && used[r] + span <= slotCount) { row = r; break; }
      }
    }
    if (row == used.size()) used.push_back(0);
    // Rows fill from the left without gaps, so the slots already used are also the next free
    // column.
    const int column = used[row];
    used[row] += span;
    const int r = static_cast<int>(row);
    if (cell.blockWidget != nullptr) {
      grid->addWidget(cell.blockWidget, r, column, 1, span);
    } else if (cell.block != nullptr) {
      grid->addLayout(cell.block, r, column, 1, span);
    } else if (cell.label == nullptr) {
      grid->addWidget(cell.control, r, column, 1, span);
    } else {
      auto* pair = new QHBoxLayout;
      pair->setSpacing(kCellSpacing);
      pair->addItem(cell.label);
      // The caption takes the spare width, which lines the controls up at the right edge of their
      // slots.
      pair->setStretch(0, 1);
      pair->addWidget(cell.control, 0, Qt::AlignRight);
      grid->addLayout(pair, r, column, 1, span);
    }
  }
  for (int s = 0; s < slotCount; ++s) {
    // The same minimum and stretch for each column keep the slots equal even when one holds
    // nothing.
    grid->setColumnMinimumWidth(s, slotWidth);
    grid->setColumnStretch(s, 1);
  }
  return grid;
}

// The control (and caption) of one row of the parameter map.
Cell MakeProgramCell(const ParamField& f, int defaultValue, CaptionedGroup* parent, ProgramControlSet& set,
                     std::size_t row) {
  // Number and list controls get a caption from the group. A radio pair gets no control here:
  // BuildGroup passes rows placed in the caption line to MakeCaptionLine instead.
  Cell cell;
  switch (ControlOf(f.kind)) {
    case FieldControl::Number:
      cell.control = MakeValueBox(f.control, f.minimum, f.maximum, defaultValue, parent);
      break;
    case FieldControl::List: cell.control = MakeCombo(f.control, f.items, parent); break;
    case FieldControl::Check: {
      auto* check = new QCheckBox(Text(f.caption), parent);
      check->setObjectName(Text(f.control));
      NameByCaption(check, check->text());
      cell.control = check;
      break;
    }
    case FieldControl::RadioPair: break;  // built into the caption line
  }
  if (cell.control != nullptr && ControlOf(f.kind) != FieldControl::Check) {
    const auto colour = TintColour(f.tint);
    if (colour) KeepTextColour(cell.control, *colour);
    cell.label = parent->AddCaption(Text(f.caption), cell.control, colour);
  }
  // The index is the row in the field table; ShowProgramControls and ReadProgramControls pair
  // values with controls by it.
  set.controls[row] = cell.control;
  return cell;
}

// The widgets that sit in a group's caption line: the chorus/phaser radio pair, the arpeggiator
// switch. The group keeps a blank title so that its frame leaves room for them.
QWidget* MakeCaptionLine(QGroupBox* box, const ParamField& f, ProgramControlSet& set, std::size_t row) {
  auto* line = new QWidget(box);
  // The line lies over the group's frame, so it fills its own background to keep the frame from
  // showing through.
  line->setAutoFillBackground(true);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(6);
  if (ControlOf(f.kind) == FieldControl::RadioPair) {
    auto* off = new QRadioButton(Text(f.items[0]), line);
    off->setObjectName(Text(f.altControl));
    auto* on = new QRadioButton(Text(f.items[1]), line);
    on->setObjectName(Text(f.control));
    auto* pair = new QButtonGroup(line);
    pair->addButton(off);
    pair->addButton(on);
    off->setChecked(true);
    layout->addWidget(off);
    layout->addWidget(on);
    // The second button stands for the row: checked reads as 1, the table's second item, and
    // unchecked as 0, the first. The first button is kept apart in `chorus`, because showing a 0
    // means checking that one.
    set.controls[row] = on;
    set.phaser = on;
    set.chorus = off;
  } else {
    auto* check = new QCheckBox(Text(f.group), line);
    check->setObjectName(Text(f.control));
    layout->addWidget(check);
    set.controls[row] = check;
  }
  // The line is in no layout of the box, so nothing else would give it a size or a position.
  line->resize(line->sizeHint());
  line->move(8, 0);
  return line;
}

// Builds one group box with the rows of the map that belong to it, in table order; inner groups
// become a block at the place of their first row.
QGroupBox* BuildGroup(const ParamGroup& group, QWidget* parent, int width, const ProgramControls& defaults,
                      ProgramControlSet& set) {
  const auto& map = kProgramFields;
  CaptionedGroup* box = MakeGroup(group, parent);
  box->setFixedWidth(width);
  set.groups[static_cast<std::size_t>(group.id)] = box;

  std::vector<std::size_t> rows;
  std::vector<GroupId> inners;  // inner groups already placed
  // Gathers the group's own rows and, for an inner group, just its first row, which stands for the
  // whole of it. With own rows A and B and inner rows X1 and X2 in the order A, X1, X2, B, the
  // result is A, X1, B.
  for (std::size_t i = 0; i < map.size(); ++i) {
    const ParamGroup& of = ProgramGroup(map[i].groupId);
    if (of.id == group.id ||
        (of.parent == group.id && std::find(inners.begin(), inners.end(), of.id) == inners.end())) {
      if (of.id != group.id) inners.push_back(of.id);
      rows.push_back(i);
    }
  }

  std::vector<Cell> cells;
  int captionExtra = 0;
  std::vector<ValueBox*> adsr;
  std::vector<QSpacerItem*> adsrLabels;
  for (std::size_t i : rows) {
    const ParamField& f = map[i];
    if (f.groupId != group.id) {
      const ParamGroup& innerGroup = ProgramGroup(f.groupId);
      const QMargins frame = box->contentsMargins();
      CaptionedGroup* inner = MakeGroup(innerGroup, box);
      set.groups[static_cast<std::size_t>(innerGroup.id)] = inner;
      // Fitted between the parent's frame and margins, and set before PackCells, which computes
      // the slots from this width.
      inner->setFixedWidth(width - frame.left() - frame.right() - 2 * kBoxMargin);
      std::vector<Cell> innerCells;
      for (std::size_t r = 0; r < map.size(); ++r) {
        if (map[r].groupId == innerGroup.id) innerCells.push_back(MakeProgramCell(map[r], defaults.values[r], inner, set, r));
      }
      PackCells(inner, innerCells, 2);
      Cell cell;
      cell.blockWidget = inner;
      cells.push_back(cell);
      continue;
    }
    if (f.place == FieldPlace::CaptionLine) {
      box->setTitle(QStringLiteral(" "));
      QWidget* line = MakeCaptionLine(box, f, set, i);
      captionExtra = std::max(0, line->height() - box->contentsMargins().top());
      continue;
    }
    Cell cell = MakeProgramCell(f, defaults.values[i], box, set, i);
    if (f.place == FieldPlace::Envelope) {
      // The cast is unchecked, so a row placed in an envelope has to be of a kind that
      // MakeProgramCell builds as a number box. The rows are held back here and laid out together
      // with the graph below.
      adsr.push_back(static_cast<ValueBox*>(cell.control));
      adsrLabels.push_back(cell.label);
      continue;
    }
    cells.push_back(cell);
  }

  if (group.envelope != EnvelopeKind::None && adsr.size() == 4) {
    const bool amp = group.envelope == EnvelopeKind::Amplitude;
    // The four boxes go in as they were gathered, so the order of the rows in the table decides
    // which value the graph takes for which.
    auto* graph = new EnvelopeGraph(adsr[0], adsr[1], adsr[2], adsr[3],
                                    amp ? AmpEnvelopeColours() : ModEnvelopeColours(), box);
    graph->setObjectName(amp ? QStringLiteral("ChartAmpEnv") : QStringLiteral("ChartModEnv"));
    (amp ? set.ampGraph : set.modGraph) = graph;
    auto* block = new QHBoxLayout;
    block->setSpacing(kCellSpacing);
    block->addWidget(graph, 0, Qt::AlignTop);
    auto* values = new QGridLayout;
    values->setHorizontalSpacing(kCellSpacing);
    values->setVerticalSpacing(kRowSpacing);
    for (int k = 0; k < 4; ++k) {
      values->addItem(adsrLabels[static_cast<std::size_t>(k)], k, 0);
      values->addWidget(adsr[static_cast<std::size_t>(k)], k, 1, Qt::AlignRight);
    }
    // An empty fifth row takes the spare height and keeps the four values together at the top.
    values->setRowStretch(4, 1);
    block->addLayout(values, 1);
    Cell cell;
    cell.block = block;
    // Added after the loop, so the envelope comes last in the group wherever its rows stand in the
    // table.
    cells.push_back(cell);
  }
  PackCells(box, cells, 2, captionExtra);
  return box;
}

// The value in the table's terms: a number, an item's index, or 0 and 1 for a button. qobject_cast
// passes null through, so a missing control reads as 0, as does one of another class.
int ControlValue(const QWidget* w) {
  if (const auto* box = qobject_cast<const ValueBox*>(w)) return box->value();
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentIndex();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->isChecked() ? 1 : 0;
  if (const auto* group = qobject_cast<const RadioGroup*>(w)) return group->Value();
  return 0;
}

// The counterpart of ControlValue, with the same classes; a null or unknown control is left alone.
void SetControlValue(QWidget* w, int value) {
  if (auto* box = qobject_cast<ValueBox*>(w)) {
    box->setValue(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setChecked(value != 0);
  } else if (auto* group = qobject_cast<RadioGroup*>(w)) {
    group->SetValue(value);
  }
}

}  // namespace

// The address of the item data becomes the key of the width cache in sizeHint, so two boxes made
// from the same table share one measurement. This relies on the table staying in place and on the
// items not being changed afterwards.
ChoiceBox::ChoiceBox(ItemList items, QWidget* parent) : QComboBox(parent), itemsKey_(items.data()) {
  setEditable(false);
  addItems(Items(items));
  setMaxVisibleItems(20);
}

// Without a table there is no key, and the size hints fall back to those of QComboBox.
ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {}

QSize ChoiceBox::sizeHint() const {
  if (itemsKey_ == nullptr) return QComboBox::sizeHint();
  if (hint_.isEmpty()) {
    // The style may set the font when it polishes the widget, so that has to happen before the
    // text is measured.
    ensurePolished();
    // The widest item by its advance, which a label needs whole; Qt's own measure takes the
    // ink, a pixel or two less.
    static std::map<std::pair<const void*, QString>, int> widest;
    const QFontMetrics fm = fontMetrics();
    // A reference into the shared map: a new entry starts at 0, which means not measured yet, and
    // the loop below fills it for later boxes with the same table and font.
    int& width = widest[{itemsKey_, font().key()}];
    if (width == 0) {
      for (int i = 0; i < count(); ++i) width = std::max(width, fm.horizontalAdvance(itemText(i)));
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The label is drawn a pixel in from each side of the edit field.
    hint_ = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width + 1, fm.height()), this);
  }
  return hint_;
}

QSize ChoiceBox::minimumSizeHint() const {
  // The minimum equals the full hint, so a layout cannot squeeze the box until its widest item is
  // cut off.
  return itemsKey_ == nullptr ? QComboBox::minimumSizeHint() : sizeHint();
}

void ChoiceBox::showPopup() {
  // Room for each item as the list draws it, beside the scroll bar when the list scrolls.
  QAbstractItemView* list = view();
  // The constructor for a table allows 20 visible items: a list of 20 needs no bar, one of 21
  // does.
  const int bar = count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
  list->setMinimumWidth(list->sizeHintForColumn(0) + bar + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
  QComboBox::showPopup();
}

void ChoiceBox::changeEvent(QEvent* event) {
  // Drops this box's hint so that the next request measures again. The shared widths can stay,
  // since a changed font has another key.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = QSize();
  QComboBox::changeEvent(event);
}

// The spacer is both returned and remembered. The caller has to put it into this group's layout,
// which gives it the geometry paintEvent draws at, and it must live as long as the group paints.
QSpacerItem* CaptionedGroup::AddCaption(const QString& text, QWidget* control, std::optional<ColourPair> colour) {
  // The room a label of this text would ask for: its text, and no less.
  const QSize size = fontMetrics().boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, text).size();
  auto* room = new QSpacerItem(size.width(), size.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
  NameByCaption(control, text);
  captions_.push_back({text, room, control, colour});
  return room;
}

void CaptionedGroup::paintEvent(QPaintEvent* event) {
  QGroupBox::paintEvent(event);
  QPainter painter(this);
  for (const Caption& caption : captions_) {
    const QRect at = caption.room->geometry();
    // The caption goes with its control: hide the control and the text is left out too. Captions
    // outside the area being repainted are skipped.
    if (!caption.control->isVisible() || !at.intersects(event->rect())) continue;
    QPalette palette = this->palette();
    if (caption.colour) {
      // Picked at paint time from the current palette and enabled state, so a caption follows a
      // change of either without being told.
      palette.setColor(QPalette::WindowText, ShownTint(Pick(*caption.colour, palette), palette, isEnabled()));
    }
    style()->drawItemText(&painter, at, Qt::AlignLeft | Qt::AlignVCenter, palette, isEnabled(),
                          caption.text, QPalette::WindowText);
  }
}

RadioGroup::RadioGroup(const QString& caption, ItemList items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kBoxMargin, 1, kBoxMargin, 1);
  layout->setSpacing(kSlotSpacing);
  int id = 0;
  for (std::string_view item : items) {
    auto* button = new QRadioButton(Text(item), this);
    // The ids count from 0 in item order, which makes a button's id the value that Value and
    // SetValue work with.
    buttons_->addButton(button, id++);
    layout->addWidget(button);
  }
  layout->addStretch(1);
  SetValue(0);
}

// checkedId() is -1 while no button is checked; that reads as the first item.
int RadioGroup::Value() const { return std::max(buttons_->checkedId(), 0); }

void RadioGroup::SetValue(int index) {
  // An index without a button leaves the choice as it was.
  if (QAbstractButton* button = buttons_->button(index)) button->setChecked(true);
}

QRadioButton* RadioGroup::Button(int index) const {
  // Null for an index past the last button; callers can count up until they get it.
  return qobject_cast<QRadioButton*>(buttons_->button(index));
}

QWidget* ProgramControlSet::Control(std::string_view name) const {
  // The pair has a single row in the table, under the second button's name, so the first button
  // has to be answered for by hand.
  if (name == "rbChorus") return chorus;
  const int i = kProgramFields.Find(name);
  return i < 0 ? nullptr : controls[static_cast<std::size_t>(i)];
}

QWidget* GlobalsControlSet::Control(std::string_view name) const {
  const int i = kGlobalFields.Find(name);
  return i < 0 ? nullptr : controls[static_cast<std::size_t>(i)];
}

namespace {

bool TakesFocus(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

// Works in turn with AppendInLayoutOrder to walk nested layouts. A widget with a layout is not
// added itself, its contents are; a spacer is neither widget nor layout and adds nothing.
void AppendItem(QLayoutItem* item, std::vector<QWidget*>& order) {
  if (QWidget* w = item->widget()) {
    if (w->layout() != nullptr) {
      for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->layout()->indexOf(child) < 0 && TakesFocus(child)) order.push_back(child);  // placed by hand
      }
      AppendInLayoutOrder(w->layout(), order);
    } else if (TakesFocus(w)) {
      order.push_back(w);
    }
  } else if (QLayout* inner = item->layout()) {
    AppendInLayoutOrder(inner, order);
  }
}
}  // namespace

void AppendInLayoutOrder(QLayout* layout, std::vector<QWidget*>& order) {
  // A grid is read by position, row by row, not in the order of insertion: PackCells may move a
  // late cell up into an earlier row, and the focus should follow what the user sees.
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    std::vector<QLayoutItem*> seen;
    for (int r = 0; r < grid->rowCount(); ++r) {
      for (int c = 0; c < grid->columnCount(); ++c) {
        QLayoutItem* item = grid->itemAtPosition(r, c);
        // An item that spans several columns is found at each of them. A block across two slots
        // turns up at columns 0 and 1 and is added once.
        if (item == nullptr || std::find(seen.begin(), seen.end(), item) != seen.end()) continue;
        seen.push_back(item);
        AppendItem(item, order);
      }
    }
    return;
  }
  for (int i = 0; i < layout->count(); ++i) AppendItem(layout->itemAt(i), order);
}

ParameterColumns DefaultParameterColumns() { return {{234, 234, 114, 0}, 3}; }

ProgramControlSet BuildProgramGroups(QWidget* area, const ParameterColumns& columns) {
  ProgramControlSet set;
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(columns.spacing);
  std::array<QVBoxLayout*, 4> stacks{};
  for (auto& stack : stacks) {
    stack = new QVBoxLayout;
    stack->setSpacing(2);
    row->addLayout(stack);
  }
  row->addStretch(1);
  // A double-click on a value box goes back to what it shows for the default program.
  AStation initial;
  InitProgram(initial);
  const ProgramControls defaults = DecodeProgram(initial);
  for (const ParamGroup& group : ProgramParameterGroups()) {
    // Inner groups are built by BuildGroup inside their parent, so they get no place in a column
    // of their own.
    if (group.parent) continue;
    // The table counts columns from 1: column 3 is index 2.
    const auto c = static_cast<std::size_t>(group.column - 1);
    stacks[c]->addWidget(BuildGroup(group, area, columns.widths[c], defaults, set));
  }
  for (QVBoxLayout* stack : stacks) stack->addStretch(1);
  set.columns = stacks;
  // A font wider than the one the widths were chosen for widens a column to what its groups
  // need, rather than cutting their texts short.
  std::array<int, 4> needed = columns.widths;
  for (const ParamGroup& group : ProgramParameterGroups()) {
    if (group.parent) continue;
    auto& width = needed[static_cast<std::size_t>(group.column - 1)];
    // Measured now because the packed cells decide it. If a column of 234 holds a group that needs
    // 250, the column becomes 250, and the loop below gives that width to each outer group in it,
    // so their edges stay in line.
    width = std::max(width, set.groups[static_cast<std::size_t>(group.id)]->minimumSizeHint().width());
  }
  for (const ParamGroup& group : ProgramParameterGroups()) {
    const int width = needed[static_cast<std::size_t>(group.column - 1)];
    if (!group.parent && width > columns.widths[static_cast<std::size_t>(group.column - 1)]) {
      set.groups[static_cast<std::size_t>(group.id)]->setFixedWidth(width);
    }
  }
  // The groups were built column by column, but their cells were packed after they were made.
  AppendInLayoutOrder(row, set.focusOrder);
  return set;
}

GlobalsControlSet BuildGlobalsControls(QGroupBox* box, int rowsPerColumn) {
  GlobalsControlSet set;
  // Column by column, `rowsPerColumn` rows each; a radio group takes two rows, and two check
  // boxes in a row share one line.
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(kBoxMargin, 0, kBoxMargin, 1);
  grid->setHorizontalSpacing(kCellSpacing);
  grid->setVerticalSpacing(kRowSpacing);
  int column = 0;
  int row = 0;
  QHBoxLayout* checks = nullptr;
  // Reserves `rows` rows and returns the first. With 8 rows per column and row 7 reached, a
  // request for 2 does not fit (7 + 2 > 8): it moves to the next column, returns 0 and leaves
  // `row` at 2.
  const auto place = [&](int rows) {
    if (row + rows > rowsPerColumn) {
      ++column;
      row = 0;
    }
    const int at = row;
    row += rows;
    return at;
  };
  const GlobalsControls defaults = GlobalsDesignValues();
  const auto& map = kGlobalFields;
  for (std::size_t i = 0; i < map.size(); ++i) {
    const GlobalField& f = map[i];
    switch (ControlOf(f.kind)) {
      case FieldControl::Number:
      case FieldControl::List: {
        if (f.radioGroup) {
          auto* group = new RadioGroup(Text(f.caption), f.items, box);
          group->setObjectName(Text(f.control));
          if (const auto colour = TintColour(f.tint)) {
            group->setProperty(kCaptionColorProperty, QVariant::fromValue(*colour));
          }
          set.controls[i] = group;
          const int r = place(2);
          // A column of cells takes three grid columns: caption, control and gap. The group covers
          // the first two, over the two rows it reserved.
          grid->addWidget(group, r, 3 * column, 2, 2);
          break;
        }
        QWidget* control = ControlOf(f.kind) == FieldControl::List
                               ? static_cast<QWidget*>(MakeCombo(f.control, f.items, box))
                               : MakeValueBox(f.control, f.minimum, f.maximum, defaults.values[i], box);
        auto* label = new QLabel(Text(f.caption), box);
        label->setBuddy(control);
        NameByCaption(control, label->text());
        if (const auto colour = TintColour(f.tint)) {
          KeepTextColour(label, *colour);
          KeepTextColour(control, *colour);
        }
        set.controls[i] = control;
        // Called before `column` is read, since place() may have moved on to the next one.
        const int r = place(1);
        grid->addWidget(label, r, 3 * column);
        grid->addWidget(control, r, 3 * column + 1, Qt::AlignRight);
        // Ends a shared line of check boxes, so the next check box opens a new line below this
        // control.
        checks = nullptr;
        break;
      }
      case FieldControl::Check:
      case FieldControl::RadioPair: {
        auto* check = new QCheckBox(Text(f.caption), box);
        check->setObjectName(Text(f.control));
        set.controls[i] = check;
        if (checks == nullptr) {
          checks = new QHBoxLayout;
          checks->setSpacing(kSlotSpacing);
          grid->addLayout(checks, place(1), 3 * column, 1, 2);
        }
        checks->addWidget(check);
        break;
      }
    }
  }
  // A gap column between the columns of cells.
  for (int k = 0; k < column; ++k) grid->setColumnMinimumWidth(3 * k + 2, kSlotSpacing);
  // MakeValueBox sets just the range and the double-click default; this puts the starting values
  // into the controls.
  ShowGlobalsControls(set, GlobalsDesignValues());
  return set;
}

void ShowProgramControls(const ProgramControlSet& set, const ProgramControls& values) {
  for (std::size_t i = 0; i < set.controls.size(); ++i) {
    QWidget* control = set.controls[i];
    // Qt ignores unchecking the checked button of an exclusive group, so a 0 cannot be shown
    // through the second button itself.
    if (control == set.phaser && values.values[i] == 0) {
      set.chorus->setChecked(true);  // the pair is exclusive: checking one unchecks the other
    } else {
      SetControlValue(control, values.values[i]);
    }
  }
  // Drawn once the values are in. Both pointers are used unchecked, so the set has to come from a
  // table with both envelopes built.
  set.ampGraph->Draw();
  set.modGraph->Draw();
}

// Fills in the table's values alone; the name and the category have no control in this set and
// stay as default-constructed, for the caller to supply.
ProgramControls ReadProgramControls(const ProgramControlSet& set) {
  ProgramControls values;
  for (std::size_t i = 0; i < set.controls.size(); ++i) {
    values.values[i] = ControlValue(set.controls[i]);
  }
  return values;
}

void ShowGlobalsControls(const GlobalsControlSet& set, const GlobalsControls& values) {
  for (std::size_t i = 0; i < set.controls.size(); ++i) SetControlValue(set.controls[i], values.values[i]);
}

GlobalsControls ReadGlobalsControls(const GlobalsControlSet& set) {
  GlobalsControls values;
  for (std::size_t i = 0; i < set.controls.size(); ++i) values.values[i] = ControlValue(set.controls[i]);
  return values;
}

}  // namespace ws::ui
