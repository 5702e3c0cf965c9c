#pragma once
// What the explorer leaves alone, as the editor shows it: a padlock in the title of every group
// box ("Lock OSC 1"), "Lock" and "Unlock" in every parameter control's context menu, and a frame
// around every locked control. The locks are remembered with the window's choices.

#include <QObject>

#include <array>
#include <bitset>
#include <functional>
#include <optional>

#include "explore/Locks.h"
#include "model/ParameterMap.h"

class QAbstractButton;
class QGroupBox;
class QMenu;
class QWidget;

namespace ws::ui {

class LockFrames;
struct EditorWidgets;

// The dynamic property, true on a parameter control the explorer leaves alone.
inline constexpr const char* kLockedProperty = "explorerLocked";

class GroupLocks : public QObject {
  Q_OBJECT

 public:
  GroupLocks(const EditorWidgets& widgets, QObject* parent = nullptr);

  explore::Locks Locks() const;
  bool GroupLocked(GroupId group) const { return groups_.test(static_cast<std::size_t>(group)); }
  bool FieldLocked(std::size_t row) const { return fields_.test(row); }
  void SetGroupLocked(GroupId group, bool locked);
  void SetFieldLocked(std::size_t row, bool locked);
  QAbstractButton* Padlock(GroupId group) const { return padlocks_[static_cast<std::size_t>(group)]; }
  // More items for a parameter control's context menu, after Lock and Unlock (MIDI learn's).
  void SetMenuExtension(std::function<void(QMenu& menu, std::size_t row)> extend) { extend_ = std::move(extend); }
  // The control's own lock or its group's holds it.
  bool Locked(std::size_t row) const { return FieldLocked(row) || LockingGroup(row).has_value(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The group whose lock holds `row` (itself or one around it), if any.
  std::optional<GroupId> LockingGroup(std::size_t row) const;
  void ShowLockMenu(std::size_t row, QPoint at);
  void Changed();
  void Remember() const;
  void Restore();

  const EditorWidgets& w_;
  std::array<QAbstractButton*, kProgramGroupCount> padlocks_{};
  std::bitset<kProgramGroupCount> groups_;
  std::bitset<kProgramFieldCount> fields_;
  LockFrames* frames_ = nullptr;
  std::function<void(QMenu&, std::size_t)> extend_;
};

}  // namespace ws::ui
