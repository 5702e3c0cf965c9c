#pragma once
// The editor's ways to new sounds, under the Mutate button and on the window's keys: Mutate
// (Ctrl+M) and Randomise (Ctrl+Shift+M) under the locks of the group boxes and controls.

#include <QObject>

#include <memory>

class QMenu;
class QWidget;

namespace ws {
class Session;
}

namespace ws::ui {

class EditorProgram;
class FormAccess;
class GroupLocks;
class MutateControls;
class UndoHistory;
struct FormWidgets;

class ExploreControls : public QObject {
  Q_OBJECT

 public:
  // Installs the window's keys on `window`.
  ExploreControls(const FormWidgets& widgets, Session& session, UndoHistory& history, FormAccess& form,
                  QWidget& window);
  ~ExploreControls() override;

  GroupLocks& Locks() { return *locks_; }
  MutateControls& Mutation() { return *mutate_; }
  QMenu* Menu() const { return menu_; }

 private:
  void BuildMenu(QWidget& window);

  const FormWidgets& w_;
  Session& session_;
  std::unique_ptr<EditorProgram> editor_;
  GroupLocks* locks_ = nullptr;
  MutateControls* mutate_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace ws::ui
