#pragma once
// What the window adds to keeping what Set Program nr and Set Globals write over
// (transfers/SingleWrite.h): the question before writing anyway, and the "Restore" dialog that
// lists what was kept, newest first, and brings one into the editor or the Globals group.

#include <QDialog>

#include <optional>
#include <vector>

#include "library/OverwrittenPrograms.h"
#include "transfers/SingleWrite.h"

class QListWidget;

namespace ws::ui {

// The window's answer when what a write goes over could not be kept: a "Warning" question on top
// of `window`, No preselected; it does not block, so a running transfer goes on behind it.
SingleWrite::WriteAnyway WriteAnywayQuestion(QWidget* window);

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
