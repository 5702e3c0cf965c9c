#pragma once
// Set Program nr and Set Globals keep what they write over: each first reads that program, or
// the global settings, from the synthesizer and keeps it among the overwritten programs
// (library/OverwrittenPrograms.h). A read that fails, or that cannot be made for want of an
// input, asks before writing anyway. The "Restore" dialog lists them, newest first, and brings
// one into the editor or the Globals group.

#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "library/Library.h"
#include "library/OverwrittenPrograms.h"
#include "model/Status.h"

class QListWidget;

namespace ws {
class Session;
}

namespace ws::ui {

class SingleWrite : public QObject {
  Q_OBJECT

 public:
  // Questions are asked on top of `window`.
  SingleWrite(Session& session, QWidget* window);
  ~SingleWrite() override;

  // Reads program `number`, keeps it, then sends `record` there. A refusal comes back at once.
  Status Start(int number, const AStation& record);
  // Reads the global settings, keeps them, then sends `globals`.
  Status StartGlobals(const GlobalsRecord& globals);

 signals:
  // The overwritten program (number kOverwrittenGlobals: the global settings) is kept (`kept`),
  // or the write went ahead without it.
  void written(int number, bool kept);
  void failed(const QString& text);

 private:
  Status Busy(const char* command) const;  // refuses `command` while a read runs
  Status StartRead();
  void ReadFinished(bool completed, const QString& reason);
  void AskWriteAnyway(const QString& reason);

  // What is written: program `number` with `record`, or the global settings.
  struct Write {
    int number = 0;  // kOverwrittenGlobals: the global settings
    AStation record{};
    GlobalsRecord globals{};
    bool OfGlobals() const { return number == kOverwrittenGlobals; }
  };
  bool Send(const Write& write);  // false: it failed and said so

  Session& session_;
  QWidget* window_;
  std::unique_ptr<Library> read_;  // while the read runs
  Write write_;
};

// Lists the overwritten programs and global settings; OK brings the chosen program into the
// Program Buffer, or the chosen settings into the Globals group.
class OverwrittenDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OverwrittenDialog(QWidget* parent = nullptr);
  // The chosen program or global settings, once OK was pressed with one chosen.
  const std::optional<AStation>& Chosen() const { return chosen_; }
  const std::optional<GlobalsRecord>& ChosenGlobals() const { return chosenGlobals_; }
  const OverwrittenProgram* ChosenEntry() const;
  void accept() override;

 private:
  QListWidget* list_ = nullptr;
  std::vector<OverwrittenProgram> entries_;
  std::optional<AStation> chosen_;
  std::optional<GlobalsRecord> chosenGlobals_;
};

}  // namespace ws::ui
