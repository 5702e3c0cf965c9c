#pragma once
// Set Program nr and Set Globals keep what they write over: each first reads that program, or
// the global settings, from the synthesizer (a backup run) and keeps it among the overwritten
// programs (library/OverwrittenPrograms.h), then writes. When that cannot be done (no input to
// read with, a read that fails, a copy that is not saved), the face is asked whether to write
// anyway: the window asks the user, the command line decides by itself.

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "library/Library.h"
#include "model/Status.h"

namespace ws {

class Session;

// Why what a write goes over was not kept.
struct NotKept {
  enum class Cause { NoInput, ReadFailed, NotSaved };
  Cause cause{};
  int number = 0;  // 100..499, or kOverwrittenGlobals
  QString reason;  // "no MIDI input is open to read it", why the read or the copy failed
};

class SingleWrite : public QObject {
  Q_OBJECT

 public:
  // `answer(true)` writes anyway; it may be called at once or later, at most once.
  using WriteAnyway = std::function<void(const NotKept& notKept, std::function<void(bool write)> answer)>;

  SingleWrite(Session& session, WriteAnyway writeAnyway, QObject* parent = nullptr);
  ~SingleWrite() override;

  // Reads program `number`, keeps it, then sends `record` there (read back when `verify`). A
  // refusal comes back at once.
  Status Start(int number, const AStation& record, bool verify = false);
  // Reads the global settings, keeps them, then sends `globals`.
  Status StartGlobals(const GlobalsRecord& globals);

 signals:
  // Program `number` (kOverwrittenGlobals: the global settings) was sent; what it held is in
  // `kept`, or it went ahead without a copy (`kept` empty).
  void written(int number, const std::filesystem::path& kept);
  // The send was refused.
  void failed(const QString& text);

 private:
  // What is written: program `number` with `record`, or the global settings.
  struct Write {
    int number = 0;
    AStation record{};
    GlobalsRecord globals{};
    bool verify = false;
    bool OfGlobals() const;
  };

  Status Busy(const char* command) const;  // refuses `command` while a read runs
  Status StartRead();
  void ReadFinished(const Status& completed);
  void Ask(NotKept::Cause cause, const QString& reason);
  bool Send(const Write& write);  // false: it failed and said so

  Session& session_;
  WriteAnyway writeAnyway_;
  std::unique_ptr<Library> read_;  // while the read runs
  bool leaving_ = false;  // destroyed while its read runs
  Write write_;
};

}  // namespace ws
