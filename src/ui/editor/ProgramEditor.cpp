/*
 * Moves program and globals values between the library's records and the editor's controls, in
 * both directions. The library's signals bring new records out to the controls. Edits go back by
 * reading the controls, encoding them over the present record and storing the result. A flag is up
 * while a record is being shown, so that listeners can tell those changes from the user's.
 */
#include "ui/editor/ProgramEditor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "library/Library.h"
#include "ui/common/CommandGate.h"
#include "ui/editor/EditorWidgets.h"

namespace ws::ui {

ProgramEditor::ProgramEditor(const EditorWidgets& widgets, Library& library, const CommandGate& gate, QObject* parent)
    : QObject(parent), w_(widgets), library_(library) {
  connect(&gate, &CommandGate::changed, this, [this, &gate] {
    w_.programBufferGroup->setEnabled(gate.MayChangeLibrary());
    w_.globalsGroup->setEnabled(gate.MayChangeLibrary());
  });
  connect(&library, &Library::bufferChanged, this, [this](BufferChange change) {
    // An edit stored from the controls goes in as Edited and is not shown again: setting the name
    // field would move its cursor to the end.
    if (change == BufferChange::Replaced) ProgramBufferToControls();
  });
  connect(&library, &Library::globalsChanged, this, &ProgramEditor::GlobalsToControls);
  // The signals report later changes only, so the records as they stand are shown once here.
  ProgramBufferToControls();
  GlobalsToControls();
}

void ProgramEditor::ProgramBufferToControls() { ShowProgram(library_.ProgramBuffer()); }

void ProgramEditor::ShowProgram(const AStation& record) {
  ProgramControls values = DecodeProgram(record);
  showingProgram_ = true;
  w_.ebProgramName->setText(QString::fromStdString(values.name));
  w_.cbCategory->setCurrentIndex(values.category);
  ShowProgramControls(w_.program, values);
  showingProgram_ = false;
}

void ProgramEditor::LeaveCompare() {
  if (leaveCompare_) leaveCompare_();
}

void ProgramEditor::ControlsToProgramBuffer() {
  LeaveCompare();  // the controls must show the edit before it is read back
  ProgramControls values = ReadProgramControls(w_.program);
  values.name = w_.ebProgramName->text().toStdString();
  values.category = w_.cbCategory->currentIndex();
  // Encoding starts from the present buffer, so whatever EncodeProgram does not write keeps its
  // value.
  AStation buffer = library_.ProgramBuffer();
  EncodeProgram(values, buffer);
  library_.SetProgramBuffer(buffer, BufferChange::Edited);
}

void ProgramEditor::GlobalsToControls() {
  showingGlobals_ = true;
  ShowGlobalsControls(w_.globals, DecodeGlobals(library_.Globals()));
  showingGlobals_ = false;
}

void ProgramEditor::ControlsToGlobals() {
  GlobalsRecord globals = library_.Globals();
  EncodeGlobals(ReadGlobalsControls(w_.globals), globals);
  if (globals == library_.Globals()) return;
  showingGlobals_ = true;  // the record now holds what the controls show
  library_.SetGlobals(globals);
  showingGlobals_ = false;
}

int ProgramEditor::MidiOutChannel() const {
  // The result is a list index counted from 0, or -1 when the box has no selection; a control that
  // is no combo box gives 0.
  const auto* channel = qobject_cast<QComboBox*>(w_.globals.controls[kMidiOutChannelRow]);
  return channel != nullptr ? channel->currentIndex() : 0;
}

}  // namespace ws::ui
