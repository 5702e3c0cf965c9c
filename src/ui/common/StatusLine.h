#pragma once
// The line under the progress bar, as the rooms see it: how a command ended, or why commands wait.

#include <QString>

namespace ws::ui {

class StatusLine {
 public:
  virtual void Show(const QString& text) = 0;
  // The first line in the status line and the whole text in an error box.
  virtual void ShowError(const QString& text) = 0;

 protected:
  ~StatusLine() = default;
};

}  // namespace ws::ui
