#pragma once
// The sound database: every program that passed through Waystation, kept in SQLite (Qt's QSQLITE
// driver). A sound is its 128 parameter bytes; identical parameters are one sound that gathers
// every name and source it arrived with, how often and when it was seen, a favourite mark, tags
// and a note. QtCore and QtSql only.
//
// Writes run on the calling thread, one transaction per command (a Get All of 400 programs is one
// Record call of a few milliseconds), so the window never waits on a worker; use a store on the
// thread that made it, as Qt's SQL connections require. Several programs may use one database at
// once: readers read while one writes (SQLite's write-ahead log), and a write waits its turn while
// another program writes (see SoundLockWait). A database that
// cannot be opened or fails later never throws: the store keeps one reason in status() and
// becomes inert (every call does nothing and finds nothing); the caller goes on without it.

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "files/ProgramFiles.h"
#include "model/AStation.h"

class QSqlError;
class QSqlQuery;

namespace ws {

using SoundId = qint64;

// The schema this build writes; older databases are migrated when opened.
inline constexpr int kSoundSchemaVersion = 4;

struct SoundSummary {
  SoundId id = 0;
  QString name;       // the first non-empty name it arrived with
  QStringList names;  // every non-empty name, in the order they arrived
  std::int32_t category = 0;
  QString mode;  // the program list's Mode letters: voice mode, then the three waveforms
  bool favourite = false;
  QStringList tags;  // sorted
  QString note;
  QStringList sources;  // in the order they arrived
  qint64 firstSeen = 0;  // seconds since 1970, UTC
  qint64 lastSeen = 0;
  int seenCount = 0;  // how many programs arrived with these parameters
};

struct SoundQuery {
  QString text;  // part of any name, tag or note, in any case; empty matches all
  std::optional<std::int32_t> category;
  QChar voiceMode;  // 'M', 'G', 'P' or 'p' (the first Mode letter); null for any
  QChar wave;       // 'S', 'T', 'w' or 'P' on any of the three oscillators; null for any
  bool favouritesOnly = false;
  QString source;        // part of any source (case as written); empty for any
  qint64 seenSince = 0;  // first seen at or after (seconds since 1970); 0 for any time
};

// What a list of sounds can be ordered by.
enum class SoundOrder { Id, Name, Category, Mode, Favourite, Seen, FirstSeen, LastSeen, Note };

struct RecordResult {
  int programs = 0;
  int newSounds = 0;
  int newNames = 0;
  int newSources = 0;
};

// Slots of PC memory that hold the same parameters.
struct DuplicateGroup {
  std::vector<int> slotIndexes;  // ascending
  SoundId id = 0;          // the kept sound, 0 when the database does not know it
  QString name;            // the kept sound's name, else the first slot's
};

// A sound's parameters, as a search over every sound compares them.
struct SoundParameters {
  SoundId id = 0;
  std::array<Byte, kParamCount> params{};
};

// A sound made from others (Mutate, Randomise, Blend, Morph, Evolve, an edit) and how.
struct MadeFrom {
  AStation program;
  // The operation's amount on this parent, 0..1: the step of a mutation (Mutate, Evolve), this
  // parent's share of a mix (Blend, Morph); none where the operation has none (Randomise, Edit).
  std::optional<double> amount;
};
struct MadeSound {
  AStation program;
  QString operation;  // "Mutate", "Randomise", "Blend", "Morph", "Evolve" or "Edit"
  std::vector<MadeFrom> parents;  // the first is the one the sound is a variation of
  std::optional<std::uint64_t> seed;
};

// One parent of a sound, as the database keeps it.
struct SoundParent {
  SoundId id = 0;
  QString operation;
  std::optional<double> amount;
  std::optional<std::uint64_t> seed;
};
// One child of a sound: the child and how it was made from that sound.
struct SoundChild {
  SoundId id = 0;
  QString operation;
  std::optional<double> amount;
};

// How long a write (or the opening of a database that another program is making) waits while
// another program writes, before the store gives up with "locked by another program"; and what is
// told, once for the store, when a wait begins: the CLI says it on stderr.
struct SoundLockWait {
  std::chrono::milliseconds limit = std::chrono::seconds(30);
  std::function<void(const QString& text)> waiting;
};

struct SoundStats {
  qint64 sounds = 0;
  qint64 names = 0;
  qint64 favourites = 0;
  qint64 tagged = 0;
  qint64 sources = 0;   // distinct source texts
  qint64 arrivals = 0;  // programs recorded, repeats included
  std::vector<std::pair<std::int32_t, qint64>> byCategory;  // category key, sounds; by key
};

class SoundStore : public QObject {
  Q_OBJECT

 public:
  // SoundDatabasePath() (library/DataFolders.h): the window and waystation-cli both name the
  // application "Waystation".
  static QString DefaultPath();

  // Opens or creates the database (and its folder) in WAL mode, migrating an older schema.
  explicit SoundStore(const QString& path, SoundLockWait wait = {}, QObject* parent = nullptr);
  ~SoundStore() override;
  SoundStore(const SoundStore&) = delete;
  SoundStore& operator=(const SoundStore&) = delete;

  bool IsOpen() const { return status_.error.empty(); }
  // Empty while working; else the one-line reason it stopped.
  const Status& status() const { return status_; }
  const QString& Path() const { return path_; }

  // Keeps every program of one command (a Get All, a file, ...) in one transaction.
  RecordResult Record(std::span<const AStation> programs, const QString& source);

  // Keeps made sounds in order, each after its parents, in one transaction under `source`. A
  // parent the database does not know yet is kept first, under the same source. A sound new to
  // the database remembers its parents and how it was made; one it knew already keeps the history
  // it has (a blend at 100 % is B, not a child of A). The name a sound shares with its first
  // parent is that parent's, so it is kept without it.
  RecordResult RecordMade(std::span<const MadeSound> sounds, const QString& source);
  // A sound's parents, first parent first.
  std::vector<SoundParent> Parents(SoundId id);
  // The sounds made from this one, in the order they were made.
  std::vector<SoundChild> Children(SoundId id);

  std::vector<SoundSummary> Find(const SoundQuery& query);
  // Only the ids of the matches, in order (ties by id): a list of 100,000 sounds in a few
  // milliseconds, whose rows are read as they are shown.
  std::vector<SoundId> FindIds(const SoundQuery& query, SoundOrder order = SoundOrder::Id,
                               bool descending = false);
  // The sounds of the ids, in the order given; ids of no sound are left out.
  std::vector<SoundSummary> Summaries(std::span<const SoundId> ids);
  std::optional<SoundSummary> Get(SoundId id);
  std::optional<SoundId> IdOf(const AStation& program);
  // The sound as a program: its parameters, shown name and category.
  std::optional<AStation> Program(SoundId id);
  // Every sound's parameters, by id: 100,000 sounds in one read.
  std::vector<SoundParameters> AllParameters();

  bool SetFavourite(SoundId id, bool favourite);
  // Replaces the tags; blanks are trimmed, empty and repeated tags dropped.
  bool SetTags(SoundId id, const QStringList& tags);
  bool SetNote(SoundId id, const QString& note);

  // Groups of two or more slots with the same parameters, by their first slot. Works without
  // the database too (then no group has an id).
  std::vector<DuplicateGroup> Duplicates(std::span<const AStation> memory);
  SoundStats Stats();
  QStringList Sources();  // every distinct source, sorted

 signals:
  // A Record kept something new or saw a known sound again.
  void soundsChanged();
  // The database failed; the store is inert from now on. Emitted once (a failure while opening
  // is emitted before anyone listens: read status() after constructing).
  void unavailable(const QString& reason);

 private:
  bool OpenDatabase();
  // Makes or migrates the schema `found` under the write lock, and ends the transaction.
  bool OpenedUnderLock(int found);
  bool Migrate(int fromVersion);
  bool MigrateToVersion2();
  // Keeps `programs` inside the caller's transaction; the id of each, and whether it is new, in
  // `kept`. False when it failed (rolled back, the store stopped).
  bool RecordInTransaction(std::span<const AStation> programs, const QString& source, qint64 now,
                           RecordResult& result, std::vector<std::pair<SoundId, bool>>& kept);
  bool Exec(const QString& sql);
  // Runs a statement that takes a lock, waiting while another program holds it (see
  // SoundLockWait); false when it failed, with the store stopped.
  bool ExecWaiting(QSqlQuery& query, const QString& sql);
  bool BeginWrite();
  // next() is false at the end of the rows and on a failed read alike: a damaged page met halfway
  // must not read as the end. True when the rows ended; else the store stops.
  bool RowsEnded(const QSqlQuery& query);
  bool Fail(const QSqlError& error);
  void FailWith(std::string reason);
  bool RefreshSearchText(SoundId id);
  std::vector<SoundSummary> Select(const QString& where, const QVariantList& values);
  static QString Where(const SoundQuery& query, QVariantList& values);

  QString path_;
  QString connection_;
  QSqlDatabase db_;
  Status status_;
  SoundLockWait wait_;
  bool toldWaiting_ = false;
};

}  // namespace ws
