#pragma once
// The window's Set Changed: asks first (read the synthesizer first, back up, verify; the answers
// remembered), then writes only the pairs that differ from what the synthesizer holds (see
// transfers/BackedUpSetAll.h). Programs the read finds changed on the synthesizer are named,
// and written over only when the musician says so.

#include <QObject>

#include <vector>

class QWidget;

namespace ws {
class BackedUpSetAll;
class Session;
}  // namespace ws

namespace ws::ui {

class StatusLine;

inline constexpr const char* kReadFirstBeforeSetChangedKey = "transfers/readFirstBeforeSetChanged";

class SetChangedCommand : public QObject {
  Q_OBJECT

 public:
  SetChangedCommand(QWidget& window, Session& session, BackedUpSetAll& setAll, StatusLine& status,
                    QObject* parent = nullptr);

  // Asks, then starts.
  void Run();

 private:
  void AskAboutChangesOnSynth(const std::vector<int>& numbers);

  QWidget& window_;
  Session& session_;
  BackedUpSetAll& setAll_;
  StatusLine& status_;
};

}  // namespace ws::ui
