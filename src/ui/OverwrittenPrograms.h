#pragma once
// Set Program nr keeps what it writes over: it first reads that program from the synthesizer
// and keeps it among the overwritten programs (library/OverwrittenPrograms.h). A read that fails
// asks before writing anyway. The "Restore" dialog lists them, newest first, and brings one into
// the editor.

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

 signals:
  // The overwritten program is kept (`kept`), or the write went ahead without it.
  void written(int number, bool kept);
  void failed(const QString& text);

 private:
  void ReadFinished(bool completed, const QString& reason);
  void AskWriteAnyway(const QString& reason);
  void Send();

  Session& session_;
  QWidget* window_;
  std::unique_ptr<Library> read_;  // while the read runs
  int number_ = 0;
  AStation record_{};
};

// Lists the overwritten programs; OK brings the chosen one into the Program Buffer.
class OverwrittenDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OverwrittenDialog(QWidget* parent = nullptr);
  // The chosen program, once OK was pressed with one chosen.
  const std::optional<AStation>& Chosen() const { return chosen_; }
  const OverwrittenProgram* ChosenEntry() const;
  void accept() override;

 private:
  QListWidget* list_ = nullptr;
  std::vector<OverwrittenProgram> entries_;
  std::optional<AStation> chosen_;
};

}  // namespace ws::ui
