#pragma once
// The Synthesizer view: the 400 slots side by side with what the synthesizer holds in each, as
// far as Waystation knows (see transfers/SlotMarks.h): the library's name, the synthesizer's
// state with how and when it became known, and how many parameters differ. From here the
// musician reads the synthesizer again, brings single synthesizer programs into PC memory (one
// undo step), writes a single library program to the synthesizer, or starts Set Changed.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "model/Status.h"

class QLabel;
class QPushButton;
class QTableView;

namespace ws {
class Library;
class Session;
}  // namespace ws

namespace ws::ui {

class CommandGate;
class SynthesizerModel;
class UndoHistory;

class SynthesizerWindow : public QWidget {
  Q_OBJECT

 public:
  struct Commands {
    std::function<Status(int slot)> writeProgram;  // the window's single write, which keeps what it goes over
    std::function<void()> setChanged;
    std::function<void(const QString&)> showStatus;
  };
  SynthesizerWindow(Session& session, const CommandGate& gate, UndoHistory& history, Commands commands,
                    QWidget* parent = nullptr);
  ~SynthesizerWindow() override;

 private:
  void ReadSynthesizer();
  void IntoLibrary();
  void ToSynthesizer();
  void UpdateButtons();
  std::vector<int> SelectedSlots() const;

  Session& session_;
  const CommandGate& gate_;
  UndoHistory& history_;
  Commands commands_;
  SynthesizerModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* read_ = nullptr;
  QPushButton* intoLibrary_ = nullptr;
  QPushButton* toSynth_ = nullptr;
  QPushButton* setChanged_ = nullptr;
  std::unique_ptr<Library> scratch_;  // what a read brings; only the record keeps it
};

}  // namespace ws::ui
