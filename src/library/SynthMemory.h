#pragma once
// What one synthesizer is known to hold, and how we know: for each of its 400 programs and its
// global settings, the bytes last received from it, written to it or read back after a write,
// with the time; or nothing, when we do not know. Also its current sound while this program runs
// (the synthesizer's panel changes it unseen, so it is not kept past the session).
//
// Kept per synthesizer in the data folder, one file per flavour and output port (and one beside it
// for each other synthesizer Set Changed found behind that port), so the marks of the program
// list and Set Changed survive a restart. The in-process emulated synthesizers start
// afresh each run, so their record is never saved. QtCore only; UI thread only.

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "model/AStation.h"
#include "model/Flavour.h"
#include "model/Globals.h"
#include "model/Status.h"

namespace ws {

// How the bytes became known. Written: handed to the synthesizer and heard going out, not read
// back; Verified: read back after a write and found the same.
enum class KnownBy { Unknown, Received, Written, Verified };

struct KnownProgram {
  KnownBy how = KnownBy::Unknown;
  qint64 at = 0;  // seconds since 1970, UTC
  ProgramParams params{};
  bool Known() const { return how != KnownBy::Unknown; }
};

struct KnownGlobals {
  KnownBy how = KnownBy::Unknown;
  qint64 at = 0;
  GlobalsRecord globals{};
  bool Known() const { return how != KnownBy::Unknown; }
};

// "received", "written", "verified"; "" for Unknown.
QString KnownByName(KnownBy how);

// The record's file for a synthesizer: a name made of the flavour and the port's name, with
// every character that could leave the folder or trouble a file system replaced, and ALSA's
// client and port numbers (which change from session to session) left out.
std::filesystem::path SynthMemoryFile(const std::filesystem::path& folder, Flavour flavour, const QString& outputPort);
// The folder the window and waystation-cli keep the records in: <data folder>/synthesizers.
std::filesystem::path SynthMemoryFolder();

using KnownPrograms = std::array<KnownProgram, kProgramCount>;

// The first slots of the pairs whose programs in `memory` differ from what the synthesizer is
// known to hold, or whose programs it is not known to hold: what Set Changed writes. A pair is
// written whole, so one changed program writes its neighbour too.
std::vector<int> PairsToWrite(std::span<const AStation, kProgramCount> memory, const KnownPrograms& known);

// Slots that a read found changed on the synthesizer since they were last known (`before`) and
// that differ from `memory`: writing `memory` would overwrite a change nobody here has seen.
std::vector<int> ChangedOnSynth(const KnownPrograms& before, const KnownPrograms& now,
                                std::span<const AStation, kProgramCount> memory);

class SynthMemory : public QObject {
  Q_OBJECT

 public:
  explicit SynthMemory(QObject* parent = nullptr);
  ~SynthMemory() override;

  // The record of the synthesizer `synth` (any text that tells synthesizers apart): saves the
  // record held now (when it has a file), then takes the one kept in `file`; an empty path is a
  // record of its own that is never saved. Opening the synthesizer already open keeps its record.
  // A file that cannot be read leaves the record empty, renamed aside when damaged, and says why
  // (also as `troubled`); nothing is lost.
  Status Open(const QString& synth, const std::filesystem::path& file);
  const std::filesystem::path& File() const { return file_; }
  // Writes the record now when it changed since it was read or last saved.
  Status Save();
  // Save, its failure said only through troubled.
  void SaveAndSay();

  const KnownProgram& Program(int slot) const;
  const KnownPrograms& Programs() const { return programs_; }
  const KnownGlobals& Globals() const { return globals_; }
  const KnownProgram& CurrentSound() const { return current_; }

  // `params` arrived from the synthesizer for `slot` (or as its current sound, its globals).
  void Received(int slot, const Byte* params);
  void ReceivedCurrentSound(const Byte* params);
  void ReceivedGlobals(const GlobalsRecord& globals);
  // `params` went out to the synthesizer as `slot`'s program (heard going out).
  void Written(int slot, const Byte* params);
  void WrittenCurrentSound(const Byte* params);
  void WrittenGlobals(const GlobalsRecord& globals);
  // The slot was read back after a write and holds what was written.
  void Verified(int slot);
  // A write to the slot was given up while on its way (a stopped Set All): whether it arrived
  // is not known, so neither is what the synthesizer holds there.
  void Forget(int slot);
  // The synthesizer may have gone (its port was lost, a write went unheard), which the MIDI
  // system may have told `noticeDelay` late: what was written to it less than `storeTime` before
  // it was last known to be alive (the last dump it sent, or `noticeDelay` ago), or after, and
  // not read back since, it may never have stored.
  void Lost(std::chrono::steady_clock::duration noticeDelay, std::chrono::steady_clock::duration storeTime);
  // The synthesizer may have changed its current sound without telling (a program change,
  // its panel).
  void ForgetCurrentSound();
  // A write of the globals was given up: what the synthesizer holds is not known.
  void ForgetGlobals();
  void Clear();
  // The synthesizer connected is not the one the record describes: asked, it sent `globals` and,
  // for `slot`, `params`, where the record held `heldGlobals` and `heldProgram` before they came.
  // The record as it was is kept beside the file as another synthesizer's, and the one kept there
  // earlier that knows these globals and this program takes its place (Found), else a record that
  // knows only them (Started). A record that cannot be kept aside leaves everything as it was
  // (NotKept, said through troubled).
  enum class OtherRecord { Found, Started, NotKept };
  OtherRecord TakeRecordOf(const KnownGlobals& heldGlobals, int slot, const KnownProgram& heldProgram,
                    const GlobalsRecord& globals, const ProgramParams& params);

  // For tests: the clock the record stamps with; seconds since 1970.
  void SetClock(std::function<qint64()> now) { now_ = std::move(now); }

 signals:
  void programChanged(int slot);
  void globalsChanged();
  void currentSoundChanged();
  // A different record was opened or the record was cleared.
  void reset();
  // The record could not be read, or saving failed; the text says why. A failing save is said
  // once until a save succeeds again.
  void troubled(const QString& reason);

 private:
  void Set(int slot, KnownBy how, const Byte* params);
  void Changed();
  Status Read(const std::filesystem::path& file);
  Status WriteTo(const std::filesystem::path& file) const;
  // The records of other synthesizers seen behind the same port: "<file's stem> ~2.json" and on.
  std::vector<std::filesystem::path> OtherSynthFiles() const;

  KnownPrograms programs_{};
  KnownGlobals globals_;
  // When each program and the globals were last written in this session: the seconds of `at`
  // are too coarse to tell what went out after the synthesizer was last alive.
  std::array<std::chrono::steady_clock::time_point, kProgramCount> writtenAt_{};
  std::chrono::steady_clock::time_point globalsWrittenAt_{};
  std::chrono::steady_clock::time_point lastHeard_{};
  KnownProgram current_;
  QString synth_;
  std::filesystem::path file_;
  bool dirty_ = false;
  bool saveFailing_ = false;
  QTimer saveTimer_;  // saves a burst of changes (a Get All) once, a moment after
  std::function<qint64()> now_;
};

}  // namespace ws
