#pragma once
// The rooms of the main window, as the window built them: for the program's start-up, the sound
// database and the tests, which reach each room here and never through the window. Each room is
// a child of the window and goes with it.

namespace ws {
class Document;
class Librarian;
}

namespace ws::ui {

class CommandGate;
class EditKeeper;
class ExploreControls;
class FileCommands;
class ControllerControls;
class KeysControls;
class ListCommands;
class LiveControls;
class MidiLearn;
class NamingCommands;
class ProgramEditor;
class StatusLine;
class TransferCommands;
class UndoControls;
class UndoHistory;
struct FormWidgets;

struct Rooms {
  const FormWidgets* widgets = nullptr;
  CommandGate* gate = nullptr;
  StatusLine* status = nullptr;
  UndoHistory* history = nullptr;
  Document* document = nullptr;
  Librarian* librarian = nullptr;
  // the editor
  ProgramEditor* editor = nullptr;
  UndoControls* undo = nullptr;
  LiveControls* live = nullptr;
  EditKeeper* edits = nullptr;
  // the librarian
  ListCommands* list = nullptr;
  FileCommands* files = nullptr;
  // the transfers
  TransferCommands* transfers = nullptr;
  // playing
  KeysControls* keys = nullptr;
  ControllerControls* controller = nullptr;
  MidiLearn* learn = nullptr;
  // exploring
  ExploreControls* explore = nullptr;
  NamingCommands* naming = nullptr;
};

}  // namespace ws::ui
