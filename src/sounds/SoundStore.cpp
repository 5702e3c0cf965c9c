/*
 * Keeps a catalogue of synthesizer programs in an SQLite file, in which the parameter bytes alone
 * decide whether two programs are the same sound. Record and RecordMade take the write lock, pass
 * their programs through RecordInTransaction, commit, and then announce the change; the setters
 * each run a short transaction of their own. Reads take no write lock and mostly go through Where
 * and Select, which rely on name, mode and search text copied into the sound's row, so
 * RefreshSearchText must follow a change to names, tags or note. Database errors end in Fail,
 * which closes the connection; later calls then find the store closed and return empty results or
 * false, though Duplicates still groups the programs it is handed.
 */
#include "sounds/SoundStore.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <map>
#include <optional>

#include "library/DataFolders.h"
#include "library/PathText.h"
#include "library/ProgramRow.h"
#include "platform/FileAccess.h"

namespace ws {
namespace {

// Separates the names, tags and sources that one query row carries.
constexpr char16_t kListSeparator = u'\x1f';
// SQLite waits this long for a lock at a time; the store tries again until its own wait is over.
constexpr const char* kConnectOptions = "QSQLITE_BUSY_TIMEOUT=250";
constexpr int kBusy = 5;    // SQLITE_BUSY
constexpr int kLocked = 6;  // SQLITE_LOCKED

// The key is the raw parameter bytes without name or category, so a renamed copy of a program
// finds the same row. The QByteArray holds its own copy and does not depend on the program's
// lifetime.
QByteArray ParamsKey(const AStation& program) {
  return QByteArray(reinterpret_cast<const char*>(program.params.data()),
                    static_cast<qsizetype>(program.params.size()));
}

// These letters are stored in the row when a sound is inserted or migrated to version 2. If
// RowTexts came to give other letters, rows already kept would hold the old ones until a migration
// rewrote them.
QString ModeLetters(const AStation& program) {
  return QString::fromStdString(RowTexts(program).mode);
}

// What a text search looks through: every name, tag and the note, lowered.
QString SearchText(const QStringList& names, const QStringList& tags, const QString& note) {
  // The newline keeps neighbouring entries apart: the name "Deep" with the tag "bass" and no note
  // gives "deep\nbass\n", which a search for "deep bass" does not match.
  return (names + tags + QStringList{note}).join(QLatin1Char('\n')).toLower();
}

QStringList SplitList(const QVariant& value) {
  // group_concat over no rows gives NULL, so a sound without names, tags or sources arrives here
  // as a null value and becomes an empty list.
  if (value.isNull()) return {};
  return value.toString().split(QChar(kListSeparator), Qt::SkipEmptyParts);
}

// Qt binds a null QString as NULL; the text columns are NOT NULL.
QVariant Text(const QString& text) { return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text); }

QString QuotedPath(const QString& path) { return QDir::toNativeSeparators(path); }

// SQLite's primary result code from Qt's error (its native code may carry an extended code).
int SqliteCode(const QSqlError& error) {
  // The low byte is the primary code: the extended code 261 is 5 + 256, and 261 & 0xff gives 5,
  // which is kBusy. An error without a numeric code gives -1, which matches no case in Fail and
  // takes its default branch.
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok ? code & 0xff : -1;
}

// Databases already made do not run this list again, so a change to it would reach new files
// alone; a layout change needs a further list, a step in Migrate and a higher kSoundSchemaVersion.
// UNIQUE on params is what makes the bytes a sound's identity and indexes the lookups by them. The
// cascades work only while foreign_keys is on for the connection.
constexpr const char* kSchemaVersion1[] = {
    "CREATE TABLE sounds (id INTEGER PRIMARY KEY, params BLOB NOT NULL UNIQUE,"
    " category INTEGER NOT NULL DEFAULT 0, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL,"
    " seen_count INTEGER NOT NULL DEFAULT 0, favourite INTEGER NOT NULL DEFAULT 0,"
    " note TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE names (sound_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, UNIQUE (sound_id, name))",
    "CREATE TABLE sources (sound_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE,"
    " source TEXT NOT NULL, first_seen INTEGER NOT NULL, UNIQUE (sound_id, source))",
    "CREATE TABLE tags (sound_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE,"
    " tag TEXT NOT NULL, UNIQUE (sound_id, tag))",
};

// Version 2 keeps the shown name, the Mode letters and the lowered search text in the sound's
// own row, so a search reads one table; a text search scans the narrow index of that text
// instead of the rows with their parameters.
constexpr const char* kSchemaVersion2[] = {
    "ALTER TABLE sounds ADD COLUMN name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE sounds ADD COLUMN mode TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE sounds ADD COLUMN search TEXT NOT NULL DEFAULT ''",
    "CREATE INDEX sounds_by_search ON sounds (search)",
};

// Version 3 lists in the Sounds window's first order from one index that holds every column but
// the parameters: a filter, the text search included, reads neither the rows with their
// parameters nor sorts; another order sorts only this index. It replaces the text's own index.
constexpr const char* kSchemaVersion3[] = {
    "DROP INDEX sounds_by_search",
    "CREATE INDEX sounds_by_name ON sounds (name COLLATE NOCASE, id, category, mode, favourite,"
    " first_seen, last_seen, seen_count, note, search)",
};

// Version 4 keeps a sound's family: each row one parent of a sound made from others, with the
// operation, the amount on that parent and the seed; `place` orders a sound's parents, the first
// being the one it is a variation of. A parent always has the smaller id, so no line loops.
constexpr const char* kSchemaVersion4[] = {
    "CREATE TABLE parents (sound_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE,"
    " parent_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE, place INTEGER NOT NULL,"
    " operation TEXT NOT NULL, amount REAL, seed INTEGER, UNIQUE (sound_id, parent_id))",
    "CREATE INDEX parents_by_parent ON parents (parent_id, sound_id)",
};

// Select reads these twelve columns by position, 0 to 11, so both must change together. char(31)
// is the 0x1f of kListSeparator. The inner queries fix the order within each list: names and
// sources as they were inserted, tags by their text.
constexpr const char* kSummaryColumns =
    "SELECT s.id, s.name, s.category, s.mode, s.favourite, s.note, s.first_seen, s.last_seen,"
    " s.seen_count,"
    " (SELECT group_concat(name, char(31)) FROM"
    "   (SELECT name FROM names WHERE sound_id = s.id ORDER BY rowid)),"
    " (SELECT group_concat(tag, char(31)) FROM"
    "   (SELECT tag FROM tags WHERE sound_id = s.id ORDER BY tag)),"
    " (SELECT group_concat(source, char(31)) FROM"
    "   (SELECT source FROM sources WHERE sound_id = s.id ORDER BY rowid))"
    " FROM sounds s";

// Qt keeps connections in one table by name, and adding a second under the same name replaces the
// first. The counter gives each store in the process its own name, and being atomic it also holds
// when stores are made on several threads.
QAtomicInt nextConnection;

}  // namespace

QString SoundStore::DefaultPath() {
  return PathText(SoundDatabasePath());
}

SoundStore::SoundStore(const QString& path, SoundLockWait wait, QObject* parent)
    : QObject(parent),
      path_(path),
      connection_(QStringLiteral("waystation-sounds-%1").arg(nextConnection.fetchAndAddRelaxed(1))),
      wait_(std::move(wait)) {
  // A failure here emits its signal before anyone can be connected to the new object, so whoever
  // constructs a store has to ask it afterwards whether it is open.
  OpenDatabase();
}

SoundStore::~SoundStore() {
  if (db_.isValid()) db_.close();
  // The handle must be let go before removeDatabase, since Qt warns about a connection that is
  // removed while a QSqlDatabase still refers to it.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

// Gets from a path to a usable connection: folder, write permission, driver, connection settings,
// then the schema. A step that fails has already recorded its reason through FailWith, so the
// callers need nothing but the false.
bool SoundStore::OpenDatabase() {
  const QFileInfo file(path_);
  if (!QDir().mkpath(file.absolutePath())) {
    FailWith("cannot create the folder of the sound database " +
             QuotedPath(file.absolutePath()).toStdString());
    return false;
  }
  // SQLite would open a file it may not write read-only and fail only at the first write; the
  // same permission check here says so at once, without writing anything at each start. As for
  // every file the program saves, the mode bits count even for root, who may write anything.
  constexpr QFile::Permissions kWriteBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (file.exists() && (!file.isWritable() || !(file.permissions() & kWriteBits))) {
    FailWith("the sound database " + QuotedPath(path_).toStdString() + " is read-only");
    return false;
  }
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  if (!db_.isValid()) {
    FailWith("Qt's SQLite driver (QSQLITE) is missing: the sound database is off");
    return false;
  }
  db_.setDatabaseName(path_);
  // Qt reads the connection options when the database is opened, so they have to be set before
  // open().
  db_.setConnectOptions(QString::fromLatin1(kConnectOptions));
  if (!db_.open()) return Fail(db_.lastError());

  // A new database becomes a write-ahead log once, under a lock of its own that others making it
  // at the same moment wait for.
  QSqlQuery journal(db_);
  if (!ExecWaiting(journal, QStringLiteral("PRAGMA journal_mode=WAL"))) return false;
  journal.finish();
  // These settings belong to the connection, not the file, so they are made at each opening. They
  // must come before BeginWrite: SQLite ignores a change of foreign_keys inside a transaction.
  // With a write-ahead log, NORMAL syncs less often; a power cut may lose the latest commits but
  // does not damage the file.
  if (!Exec(QStringLiteral("PRAGMA synchronous=NORMAL")) ||
      !Exec(QStringLiteral("PRAGMA foreign_keys=ON")) ||
      !Exec(QStringLiteral("PRAGMA cache_size=-16000"))) {  // 16 MB: a search of 100,000 sounds stays in memory
    return false;
  }
  // An empty result means the failure has already been reported and the store closed; callers just
  // return false.
  const auto schemaVersion = [this]() -> std::optional<int> {
    QSqlQuery version(db_);
    if (!ExecWaiting(version, QStringLiteral("PRAGMA user_version"))) return std::nullopt;
    if (!version.next()) {
      Fail(version.lastError());
      return std::nullopt;
    }
    return version.value(0).toInt();
  };
  // A database of this schema is read without a lock, so a search never waits for a writer; one
  // to make or migrate is looked at again under the write lock, since another program may be
  // making it at the same moment.
  std::optional<int> found = schemaVersion();
  if (!found) return false;
  if (*found == kSoundSchemaVersion) return true;
  // The version is read a second time because the first answer may be out of date once the lock is
  // granted. If another program finished the migration meanwhile, found now equals
  // kSoundSchemaVersion and OpenedUnderLock has nothing to do but commit.
  if (!BeginWrite() || !(found = schemaVersion())) return false;
  return OpenedUnderLock(*found);
}

// Expects the write lock to be held and ends that transaction on each path: by COMMIT, by
// ROLLBACK, or by the closing of the connection after an error.
bool SoundStore::OpenedUnderLock(int found) {
  if (found > kSoundSchemaVersion) {
    // The rollback goes first because FailWith closes the connection. A newer schema is left as it
    // is, since this code cannot know what its columns mean.
    Exec(QStringLiteral("ROLLBACK"));
    FailWith("the sound database " + QuotedPath(path_).toStdString() +
             " was written by a newer Waystation (schema " + std::to_string(found) + ")");
    return false;
  }
  if (found < kSoundSchemaVersion && !Migrate(found)) {
    // An error inside Migrate has normally closed the connection already, and SQLite drops an
    // uncommitted transaction with it; the ROLLBACK is for a store that is still open.
    if (IsOpen()) Exec(QStringLiteral("ROLLBACK"));
    return false;
  }
  // The version number is written in the same transaction as the tables, so other programs see
  // either the old schema with its old number or the new one with its new number. An interrupted
  // migration starts again from the old state.
  if (found < kSoundSchemaVersion &&
      !Exec(QStringLiteral("PRAGMA user_version=%1").arg(kSoundSchemaVersion))) {
    return false;
  }
  return Exec(QStringLiteral("COMMIT"));
}

// Runs each step above fromVersion in ascending order, inside the caller's transaction. A database
// at version 2 skips the first two steps and gets the statements of versions 3 and 4; a new file,
// at 0, runs them all, since the later lists alter what the earlier ones made.
bool SoundStore::Migrate(int fromVersion) {
  if (fromVersion == 0) {
    QSqlQuery tables(db_);
    // SQLite reports user_version 0 for a new file and also for any database whose maker never set
    // the number. An empty sqlite_master tells them apart: one table or index there means that the
    // file belongs to something else, and no tables are added to it.
    if (!tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !tables.next()) {
      return Fail(tables.lastError());
    }
    if (tables.value(0).toInt() != 0) {
      FailWith(QuotedPath(path_).toStdString() + " is an SQLite database but not a sound database");
      return false;
    }
    for (const char* sql : kSchemaVersion1) {
      if (!Exec(QString::fromLatin1(sql))) return false;
    }
  }
  if (fromVersion < 2 && !MigrateToVersion2()) return false;
  const auto run = [this](const auto& statements) {
    for (const char* sql : statements) {
      if (!Exec(QString::fromLatin1(sql))) return false;
    }
    return true;
  };
  if (fromVersion < 3 && !run(kSchemaVersion3)) return false;
  return fromVersion >= 4 || run(kSchemaVersion4);
}

// Adds the derived columns, then fills them for each sound already kept. The indexes of a later
// version must not be needed here, as this step runs before them.
bool SoundStore::MigrateToVersion2() {
  for (const char* sql : kSchemaVersion2) {
    if (!Exec(QString::fromLatin1(sql))) return false;
  }
  QSqlQuery sounds(db_);
  sounds.setForwardOnly(true);
  // The rows are updated while this SELECT is still open. That works because the updates touch
  // mode, name and search but neither id nor params, the columns being read.
  if (!sounds.exec(QStringLiteral("SELECT id, params FROM sounds"))) return Fail(sounds.lastError());
  QSqlQuery setMode(db_);
  setMode.prepare(QStringLiteral("UPDATE sounds SET mode = ? WHERE id = ?"));
  while (sounds.next()) {
    AStation program;
    const QByteArray params = sounds.value(1).toByteArray();
    // The smaller of the two lengths bounds the copy: a shorter blob leaves the remaining
    // parameters as AStation made them, and a longer one is cut at kParamCount.
    std::copy_n(params.constData(), std::min<qsizetype>(params.size(), kParamCount),
                program.params.begin());
    setMode.addBindValue(Text(ModeLetters(program)));
    setMode.addBindValue(sounds.value(0));
    if (!setMode.exec()) return Fail(setMode.lastError());
    if (!RefreshSearchText(sounds.value(0).toLongLong())) return false;
  }
  // The loop ends in the same way at the last row and at a read error; without this check a
  // half-read table would be committed as fully migrated.
  return RowsEnded(sounds);
}

bool SoundStore::Exec(const QString& sql) {
  QSqlQuery query(db_);
  if (query.exec(sql)) return true;
  return Fail(query.lastError());
}

// Runs one statement, trying again while another connection holds a lock. Each attempt may itself
// wait 250 ms in SQLite, so the limit is checked between attempts and can be overrun by about one
// of them: with a limit of 1000 ms, attempts end near 250, 505, 760 and 1015 ms, and the last
// gives up. A limit of 0 means a single attempt. Errors other than busy or locked fail at once.
bool SoundStore::ExecWaiting(QSqlQuery& query, const QString& sql) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    if (query.exec(sql)) return true;
    const int code = SqliteCode(query.lastError());
    if ((code != kBusy && code != kLocked) || waited.elapsed() >= wait_.limit.count()) return Fail(query.lastError());
    // The flag is set before the callback runs and stays set, so later attempts of this wait and
    // later waits do not repeat the message.
    if (!toldWaiting_ && wait_.waiting) {
      toldWaiting_ = true;
      // The limit is in milliseconds and is rounded up to whole seconds for the message: 1500
      // gives (1500 + 999) / 1000 = 2, 2000 also gives 2, and a limit of 1 ms shows 1 rather than
      // 0.
      wait_.waiting(QStringLiteral("The sound database %1 is in use by another program; waiting for it (at most %2 s)")
                        .arg(QuotedPath(path_))
                        .arg((wait_.limit.count() + 999) / 1000));
    }
    // SQLite gives up at once when waiting could not help it; a short pause keeps that from spinning.
    QThread::msleep(5);
  }
}

// IMMEDIATE takes the write lock at the start. All waiting for other writers therefore happens
// here, before anything is read or changed, and not in the middle of a transaction that would have
// to be undone and repeated.
bool SoundStore::BeginWrite() {
  QSqlQuery begin(db_);
  return ExecWaiting(begin, QStringLiteral("BEGIN IMMEDIATE"));
}

// QSqlQuery::next() returns false both after the last row and on an error. Calling this after a
// loop tells the two apart, and on an error it reports it and closes the store.
bool SoundStore::RowsEnded(const QSqlQuery& query) {
  return !query.lastError().isValid() || Fail(query.lastError());
}

// Turns an SQLite error into a sentence for the user and closes the store through FailWith. It
// returns false in every case so that callers can write "return Fail(...)". A transaction that is
// still open is lost with the connection.
bool SoundStore::Fail(const QSqlError& error) {
  const std::string where = "the sound database " + QuotedPath(path_).toStdString();
  const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
  switch (SqliteCode(error)) {
    case kBusy:
    case kLocked:
      FailWith(where + " is locked by another program");
      break;
    case 8:  // SQLITE_READONLY
      FailWith(where + " is read-only");
      break;
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
      FailWith(where + " is damaged (" + text.toStdString() + ")");
      break;
    case 10:  // SQLITE_IOERR: a write that met a full disk on its way (the write-ahead log growing)
      FailWith(NoRoomLeftAt(PathOfText(QFileInfo(path_).absolutePath()))
                   ? where + ": the disk is full"
                   : where + " failed: " + text.simplified().toStdString());
      break;
    case 13:  // SQLITE_FULL
      FailWith(where + ": the disk is full");
      break;
    case 14:  // SQLITE_CANTOPEN
      FailWith("cannot open " + where);
      break;
    default:
      FailWith(where + " failed: " + text.simplified().toStdString());
  }
  return false;
}

void SoundStore::FailWith(std::string reason) {
  // A store that is already closed keeps its first reason, and the signal is not sent again for
  // errors that follow from the first.
  if (!IsOpen()) return;
  status_ = Status::Fail(std::move(reason));
  if (db_.isValid()) db_.close();
  // Sent last, so that a slot which calls back into the store finds it closed and its status
  // filled in.
  emit unavailable(QString::fromStdString(status_.error));
}

// Rebuilds the name and search columns from the names, tags and note. It must run inside the
// caller's transaction, after the change, or the row would disagree with the tables it copies. The
// sound has to exist: a missing row counts as a failure at the note's query and closes the store.
bool SoundStore::RefreshSearchText(SoundId id) {
  QStringList names, tags;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("SELECT name FROM names WHERE sound_id = ? ORDER BY rowid"));
  query.addBindValue(id);
  if (!query.exec()) return Fail(query.lastError());
  while (query.next()) names << query.value(0).toString();
  if (!RowsEnded(query)) return false;
  query.prepare(QStringLiteral("SELECT tag FROM tags WHERE sound_id = ? ORDER BY tag"));
  query.addBindValue(id);
  if (!query.exec()) return Fail(query.lastError());
  while (query.next()) tags << query.value(0).toString();
  if (!RowsEnded(query)) return false;
  query.prepare(QStringLiteral("SELECT note FROM sounds WHERE id = ?"));
  query.addBindValue(id);
  if (!query.exec() || !query.next()) return Fail(query.lastError());
  const QString note = query.value(0).toString();
  query.prepare(QStringLiteral("UPDATE sounds SET name = ?, search = ? WHERE id = ?"));
  // The name shown is the one inserted first, so names gathered later add to the search text
  // without renaming the sound. A sound without names gets an empty string.
  query.addBindValue(Text(names.isEmpty() ? QString() : names.first()));
  query.addBindValue(Text(SearchText(names, tags, note)));
  query.addBindValue(id);
  if (!query.exec()) return Fail(query.lastError());
  return true;
}

// Stores all the programs or none: a failure at any point gives back an empty result, not the
// counts reached so far. An empty batch returns before the lock is taken and sends no signal.
RecordResult SoundStore::Record(std::span<const AStation> programs, const QString& source) {
  RecordResult result;
  if (!IsOpen() || programs.empty()) return result;
  if (!BeginWrite()) return {};
  std::vector<std::pair<SoundId, bool>> kept;
  if (!RecordInTransaction(programs, source, QDateTime::currentSecsSinceEpoch(), result, kept)) return {};
  if (!Exec(QStringLiteral("COMMIT"))) return {};
  // Emitted after the commit, so that listeners who query at once, or through another connection,
  // see the new rows.
  emit soundsChanged();
  return result;
}

// Needs an open transaction and leaves the commit to its caller; on failure the transaction is
// gone and the store closed. `kept` gains one entry per program, in their order, with the sound's
// id and whether it was new. Example: a batch holds one sound named A, the same sound named B, and
// another named C, none known. It counts 3 programs, 2 new sounds and 3 new names, and the first
// sound ends with a seen_count of 2.
bool SoundStore::RecordInTransaction(std::span<const AStation> programs, const QString& source, qint64 now,
                                     RecordResult& result, std::vector<std::pair<SoundId, bool>>& kept) {
  QSqlQuery findSound(db_), insertSound(db_), seenAgain(db_), insertName(db_), insertSource(db_);
  findSound.prepare(QStringLiteral("SELECT id, category FROM sounds WHERE params = ?"));
  insertSound.prepare(QStringLiteral(
      "INSERT INTO sounds (params, category, first_seen, last_seen, seen_count, name, mode, search)"
      " VALUES (?, ?, ?, ?, 1, ?, ?, ?)"));
  // A category once set stays: a sound kept with category 0 takes 5 from the next arrival, and a
  // later arrival with 3 leaves it at 5.
  seenAgain.prepare(QStringLiteral(
      "UPDATE sounds SET last_seen = ?, seen_count = seen_count + 1,"
      " category = CASE WHEN category = 0 THEN ? ELSE category END WHERE id = ?"));
  insertName.prepare(QStringLiteral("INSERT OR IGNORE INTO names (sound_id, name) VALUES (?, ?)"));
  insertSource.prepare(QStringLiteral(
      "INSERT OR IGNORE INTO sources (sound_id, source, first_seen) VALUES (?, ?, ?)"));

  const auto failed = [this](const QSqlQuery& query) {
    const QSqlError error = query.lastError();
    // The rollback has to come before Fail, which closes the connection.
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    return Fail(error);
  };
  // Sounds known before this command or added by it; a repeat within the batch is found here.
  QHash<QByteArray, SoundId> seen;
  for (const AStation& program : programs) {
    ++result.programs;
    const QByteArray key = ParamsKey(program);
    const QString name = QString::fromStdString(ProgramName(program)).trimmed();
    // 0 can stand for "not seen yet" because SQLite numbers rows it assigns itself from 1.
    SoundId id = seen.value(key, 0);
    bool known = id != 0;
    if (!known) {
      findSound.addBindValue(key);
      if (!findSound.exec()) return failed(findSound);
      if (findSound.next()) {
        id = findSound.value(0).toLongLong();
        known = true;
      } else if (findSound.lastError().isValid()) {
        return failed(findSound);
      }
      findSound.finish();
    }
    if (!known) {
      const QStringList names = name.isEmpty() ? QStringList() : QStringList{name};
      insertSound.addBindValue(key);
      insertSound.addBindValue(program.category);
      insertSound.addBindValue(now);
      insertSound.addBindValue(now);
      insertSound.addBindValue(Text(name));
      insertSound.addBindValue(Text(ModeLetters(program)));
      insertSound.addBindValue(Text(SearchText(names, {}, {})));
      if (!insertSound.exec()) return failed(insertSound);
      id = insertSound.lastInsertId().toLongLong();
      ++result.newSounds;
    } else {
      seenAgain.addBindValue(now);
      seenAgain.addBindValue(program.category);
      seenAgain.addBindValue(id);
      if (!seenAgain.exec()) return failed(seenAgain);
    }
    seen.insert(key, id);
    kept.emplace_back(id, !known);
    if (!name.isEmpty()) {
      insertName.addBindValue(id);
      insertName.addBindValue(name);
      if (!insertName.exec()) return failed(insertName);
      // INSERT OR IGNORE succeeds without adding a row when the sound already has this name, so
      // the row count, not the success, tells whether the name is new. The sources below are
      // counted in the same way.
      if (insertName.numRowsAffected() == 1) {
        ++result.newNames;
        // A new sound's row already holds its first name; a known one gathers another.
        if (known && !RefreshSearchText(id)) return false;
      }
    }
    if (!source.isEmpty()) {
      insertSource.addBindValue(id);
      insertSource.addBindValue(source);
      insertSource.addBindValue(now);
      if (!insertSource.exec()) return failed(insertSource);
      if (insertSource.numRowsAffected() == 1) ++result.newSources;
    }
  }
  return true;
}

// Records sounds made from others together with their parents and the links between them, all in
// one transaction. For each made sound the parents come first, since the links need their ids and
// a parent must get the smaller one.
RecordResult SoundStore::RecordMade(std::span<const MadeSound> sounds, const QString& source) {
  RecordResult result;
  if (!IsOpen() || sounds.empty()) return result;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  if (!BeginWrite()) return {};
  QSqlQuery link(db_);
  link.prepare(QStringLiteral(
      "INSERT OR IGNORE INTO parents (sound_id, parent_id, place, operation, amount, seed) VALUES (?, ?, ?, ?, ?, ?)"));
  QSqlQuery findSound(db_);
  findSound.prepare(QStringLiteral("SELECT id FROM sounds WHERE params = ?"));
  const auto failed = [this](const QSqlQuery& query) {
    const QSqlError error = query.lastError();
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    Fail(error);
    return RecordResult{};
  };
  for (const MadeSound& made : sounds) {
    // A parent the database knows is only looked up: being a parent is not being seen again.
    std::vector<SoundId> parentIds;
    for (const MadeFrom& parent : made.parents) {
      findSound.addBindValue(ParamsKey(parent.program));
      if (!findSound.exec()) return failed(findSound);
      if (findSound.next()) {
        parentIds.push_back(findSound.value(0).toLongLong());
      } else if (findSound.lastError().isValid()) {
        return failed(findSound);
      } else {
        std::vector<std::pair<SoundId, bool>> kept;
        // A separate result keeps the parent out of result.programs, while the rows it added still
        // count. For one made sound with one unknown parent, programs is 1 and newSounds is 2 if
        // the made sound is new as well.
        RecordResult parentKept;  // the command's programs are the made sounds
        if (!RecordInTransaction(std::span(&parent.program, 1), source, now, parentKept, kept)) return {};
        result.newSounds += parentKept.newSounds;
        result.newNames += parentKept.newNames;
        result.newSources += parentKept.newSources;
        parentIds.push_back(kept.front().first);
      }
      findSound.finish();
    }
    // A made sound carries the name of the sound it is a variation of: not a name of its own.
    AStation program = made.program;
    // Clearing the inherited name makes RecordInTransaction add no names row, so the sound is kept
    // unnamed. A made sound whose name differs from its first parent's keeps it.
    if (!made.parents.empty() && ProgramName(program) == ProgramName(made.parents.front().program)) {
      SetProgramName(program, {});
    }
    std::vector<std::pair<SoundId, bool>> childId;
    if (!RecordInTransaction(std::span(&program, 1), source, now, result, childId)) return {};
    const auto [id, isNew] = childId.front();
    // A sound that was already known gets no parents from this command. Besides leaving its family
    // as it was, this upholds the rule of the smaller parent id: if the result turned out to be
    // the known sound 5 and a parent had id 9, a link would break it and could close a loop.
    if (!isNew) continue;
    // A new sound is none of its parents, which were kept before it.
    for (std::size_t i = 0; i < parentIds.size(); ++i) {
      link.addBindValue(id);
      link.addBindValue(parentIds[i]);
      // The position in the list becomes `place`, with 0 for the sound this is a variation of. If
      // two parents are the same sound, the UNIQUE pair keeps the first link and ignores the
      // other: for A, A, B the places stored are 0 and 2.
      link.addBindValue(static_cast<int>(i));
      link.addBindValue(made.operation);
      // A missing amount or seed is stored as NULL, which Parents reads back as an unset value; 0
      // remains a real amount or seed.
      link.addBindValue(made.parents[i].amount ? QVariant(*made.parents[i].amount) : QVariant(QMetaType(QMetaType::Double)));
      // SQLite's integers are signed: the seed's 64 bits are kept as they are.
      link.addBindValue(made.seed ? QVariant(static_cast<qint64>(*made.seed)) : QVariant(QMetaType(QMetaType::LongLong)));
      if (!link.exec()) return failed(link);
    }
  }
  if (!Exec(QStringLiteral("COMMIT"))) return {};
  emit soundsChanged();
  return result;
}

// Gives the parents by place, so the first is the sound this one is a variation of. An empty list
// can mean a sound without recorded parents, an unknown id or a closed store.
std::vector<SoundParent> SoundStore::Parents(SoundId id) {
  std::vector<SoundParent> out;
  if (!IsOpen()) return out;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("SELECT parent_id, operation, amount, seed FROM parents WHERE sound_id = ? ORDER BY place"));
  query.addBindValue(id);
  if (!query.exec()) {
    Fail(query.lastError());
    return out;
  }
  while (query.next()) {
    SoundParent& parent = out.emplace_back();
    parent.id = query.value(0).toLongLong();
    parent.operation = query.value(1).toString();
    if (!query.value(2).isNull()) parent.amount = query.value(2).toDouble();
    // Undoes the cast made when the link was stored: a seed with all 64 bits set is kept as -1 and
    // comes back as 18446744073709551615.
    if (!query.value(3).isNull()) parent.seed = static_cast<std::uint64_t>(query.value(3).toLongLong());
  }
  if (!RowsEnded(query)) return {};
  return out;
}

// Looks up the same links from the other end, using the parents_by_parent index, and lists the
// children by ascending id.
std::vector<SoundChild> SoundStore::Children(SoundId id) {
  std::vector<SoundChild> out;
  if (!IsOpen()) return out;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("SELECT sound_id, operation, amount FROM parents WHERE parent_id = ? ORDER BY sound_id"));
  query.addBindValue(id);
  if (!query.exec()) {
    Fail(query.lastError());
    return out;
  }
  while (query.next()) {
    SoundChild& child = out.emplace_back();
    child.id = query.value(0).toLongLong();
    child.operation = query.value(1).toString();
    if (!query.value(2).isNull()) child.amount = query.value(2).toDouble();
  }
  if (!RowsEnded(query)) return {};
  return out;
}

// `where` is either empty or a whole clause with its leading " WHERE ", and `values` must hold one
// entry for each "?" in it, in the same order. Results come by ascending id; callers that need
// another order rearrange them.
std::vector<SoundSummary> SoundStore::Select(const QString& where, const QVariantList& values) {
  std::vector<SoundSummary> out;
  if (!IsOpen()) return out;
  QSqlQuery query(db_);
  query.setForwardOnly(true);
  // "+s.id" sorts what the narrow index gives rather than walk the table with its parameters.
  query.prepare(QString::fromLatin1(kSummaryColumns) + where + QStringLiteral(" ORDER BY +s.id"));
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) {
    Fail(query.lastError());
    return out;
  }
  while (query.next()) {
    SoundSummary s;
    s.id = query.value(0).toLongLong();
    s.name = query.value(1).toString();
    s.category = query.value(2).toInt();
    s.mode = query.value(3).toString();
    s.favourite = query.value(4).toBool();
    s.note = query.value(5).toString();
    s.firstSeen = query.value(6).toLongLong();
    s.lastSeen = query.value(7).toLongLong();
    s.seenCount = query.value(8).toInt();
    s.names = SplitList(query.value(9));
    s.tags = SplitList(query.value(10));
    s.sources = SplitList(query.value(11));
    out.push_back(std::move(s));
  }
  // An error halfway drops the rows already read, so a caller does not mistake a partial list for
  // the full answer.
  if (!RowsEnded(query)) return {};
  return out;
}

// Builds the filter and appends its bound values. Each condition must add its value at the same
// moment as its "?", because they are matched by position. Conditions are joined with AND, and a
// query that sets none gives an empty string, which selects all sounds.
QString SoundStore::Where(const SoundQuery& query, QVariantList& values) {
  QStringList conditions;
  // The stored search text is already lowered, so lowering the words here makes the match ignore
  // case. instr looks for the text as it stands, so "%" and "_" have no special meaning as they
  // would with LIKE.
  if (const QString text = query.text.trimmed().toLower(); !text.isEmpty()) {
    conditions << QStringLiteral("instr(s.search, ?) > 0");
    values << text;
  }
  if (query.category) {
    conditions << QStringLiteral("s.category = ?");
    values << *query.category;
  }
  if (!query.voiceMode.isNull()) {
    conditions << QStringLiteral("substr(s.mode, 1, 1) = ?");
    values << QString(query.voiceMode);
  }
  if (!query.wave.isNull()) {
    // Any of the three letters after the voice mode's.
    conditions << QStringLiteral("s.mode GLOB ?");
    // The leading "?" takes up the voice mode's letter, so the wave is looked for after it. For S
    // the pattern is "?*S*", which matches "ASBB" but not "SABB". GLOB, unlike LIKE, distinguishes
    // upper and lower case.
    values << QStringLiteral("?*%1*").arg(query.wave);
  }
  if (query.favouritesOnly) conditions << QStringLiteral("s.favourite <> 0");
  if (!query.source.isEmpty()) {
    // The unary + keeps the list in the index's order instead of reading each match's row and
    // sorting; the sources are scanned once for the set.
    conditions << QStringLiteral("+s.id IN (SELECT sound_id FROM sources WHERE instr(source, ?) > 0)");
    values << query.source;
  }
  if (query.seenSince > 0) {
    conditions << QStringLiteral("s.first_seen >= ?");
    values << query.seenSince;
  }
  if (conditions.isEmpty()) return {};
  return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

std::vector<SoundSummary> SoundStore::Find(const SoundQuery& query) {
  QVariantList values;
  const QString where = Where(query, values);
  return Select(where, values);
}

// Returns the ids alone, in the wanted order, so that a long list can be sorted without building a
// summary for each sound; Summaries can then fetch the details for some of them.
std::vector<SoundId> SoundStore::FindIds(const SoundQuery& query, SoundOrder order, bool descending) {
  std::vector<SoundId> ids;
  if (!IsOpen()) return ids;
  // As in Select, "+s.id" sorts from the narrow index.
  static constexpr const char* kOrderColumn[] = {
      "+s.id", "s.name COLLATE NOCASE", "s.category", "s.mode", "s.favourite",
      "s.seen_count", "s.first_seen", "s.last_seen", "s.note COLLATE NOCASE"};
  const char* direction = descending ? " DESC" : "";
  QVariantList values;
  QSqlQuery select(db_);
  select.setForwardOnly(true);
  // Where fills `values` while this text is put together, so the binding has to come after it. The
  // order's number picks the column, so kOrderColumn must follow the order of SoundOrder. Sorting
  // by name downwards gives " ORDER BY s.name COLLATE NOCASE DESC, s.id DESC"; the id settles
  // ties, and both parts run the same way so that sounds_by_name can be read backwards without a
  // sort.
  select.prepare(QStringLiteral("SELECT s.id FROM sounds s") + Where(query, values) +
                 QStringLiteral(" ORDER BY %1%2, s.id%2")
                     .arg(QLatin1String(kOrderColumn[static_cast<int>(order)]), QLatin1String(direction)));
  for (const QVariant& value : values) select.addBindValue(value);
  if (!select.exec()) {
    Fail(select.lastError());
    return ids;
  }
  while (select.next()) ids.push_back(select.value(0).toLongLong());
  if (!RowsEnded(select)) return {};
  return ids;
}

// Fetches the sounds with one query and then puts them in the order of `ids`, since Select sorts
// by id. Unknown ids are left out, so the result can be shorter than the request.
std::vector<SoundSummary> SoundStore::Summaries(std::span<const SoundId> ids) {
  if (ids.empty()) return {};
  QStringList marks;
  QVariantList values;
  for (SoundId id : ids) {
    marks << QStringLiteral("?");
    values << id;
  }
  std::vector<SoundSummary> found =
      Select(QStringLiteral(" WHERE s.id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
  QHash<SoundId, std::size_t> at;
  for (std::size_t i = 0; i < found.size(); ++i) at.insert(found[i].id, i);
  std::vector<SoundSummary> ordered;
  ordered.reserve(found.size());
  for (SoundId id : ids) {
    // Copied, not moved, because an id may be asked for twice: for 7, 3, 7 the entry of 7 is
    // needed again at the end.
    if (const auto it = at.constFind(id); it != at.constEnd()) ordered.push_back(found[*it]);
  }
  return ordered;
}

std::optional<SoundSummary> SoundStore::Get(SoundId id) {
  auto found = Select(QStringLiteral(" WHERE s.id = ?"), {id});
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

// Looks the program up by its parameter bytes without recording it as seen. An empty answer stands
// for an unknown sound as well as for an error; the latter also closes the store.
std::optional<SoundId> SoundStore::IdOf(const AStation& program) {
  if (!IsOpen()) return std::nullopt;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("SELECT id FROM sounds WHERE params = ?"));
  query.addBindValue(ParamsKey(program));
  if (!query.exec()) {
    Fail(query.lastError());
    return std::nullopt;
  }
  if (!query.next()) {
    RowsEnded(query);
    return std::nullopt;
  }
  return query.value(0).toLongLong();
}

// Rebuilds a program from the kept parameters, the shown name and the category. Other names the
// sound has gathered are not part of it.
std::optional<AStation> SoundStore::Program(SoundId id) {
  if (!IsOpen()) return std::nullopt;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("SELECT params, name, category FROM sounds WHERE id = ?"));
  query.addBindValue(id);
  if (!query.exec()) {
    Fail(query.lastError());
    return std::nullopt;
  }
  if (!query.next()) {
    RowsEnded(query);
    return std::nullopt;
  }
  AStation program;
  const QByteArray params = query.value(0).toByteArray();
  std::copy_n(params.constData(), std::min<qsizetype>(params.size(), kParamCount),
              program.params.begin());
  SetProgramName(program, query.value(1).toString().toStdString());
  program.category = query.value(2).toInt();
  return program;
}

// Reads the parameter blobs of the whole table, by ascending id, so its cost grows with the number
// of sounds, unlike the searches that the narrow index serves.
std::vector<SoundParameters> SoundStore::AllParameters() {
  std::vector<SoundParameters> sounds;
  if (!IsOpen()) return sounds;
  QSqlQuery select(db_);
  select.setForwardOnly(true);
  if (!select.exec(QStringLiteral("SELECT id, params FROM sounds ORDER BY id"))) {
    Fail(select.lastError());
    return sounds;
  }
  while (select.next()) {
    SoundParameters& sound = sounds.emplace_back();
    sound.id = select.value(0).toLongLong();
    const QByteArray params = select.value(1).toByteArray();
    std::copy_n(params.constData(), std::min<qsizetype>(params.size(), kParamCount), sound.params.begin());
  }
  if (!RowsEnded(select)) return {};
  return sounds;
}

// Returns true only if the sound exists and the commit succeeded; an unknown id changes nothing
// and leaves the store open. The search text does not contain the mark, so no refresh is needed.
bool SoundStore::SetFavourite(SoundId id, bool favourite) {
  if (!IsOpen() || !BeginWrite()) return false;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("UPDATE sounds SET favourite = ? WHERE id = ?"));
  query.addBindValue(favourite ? 1 : 0);
  query.addBindValue(id);
  if (!query.exec()) {
    const QSqlError error = query.lastError();
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    return Fail(error);
  }
  const bool exists = query.numRowsAffected() == 1;
  return Exec(QStringLiteral("COMMIT")) && exists;
}

// Replaces all of the sound's tags, so an empty list removes them. The tags are tidied before the
// lock is taken: " warm  pad ", "warm pad" and "" become the single tag "warm pad", since a repeat
// would break the table's UNIQUE rule. Tags that differ in case stay separate.
bool SoundStore::SetTags(SoundId id, const QStringList& tags) {
  if (!IsOpen()) return false;
  QStringList cleaned;
  for (const QString& tag : tags) {
    const QString t = tag.simplified();
    if (!t.isEmpty() && !cleaned.contains(t)) cleaned << t;
  }
  if (!BeginWrite()) return false;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("SELECT 1 FROM sounds WHERE id = ?"));
  query.addBindValue(id);
  bool done = query.exec();
  const bool exists = done && query.next();
  // No row can mean an unknown sound or a failed read. An unknown sound is no error: the
  // transaction ends normally and the method returns false.
  if (done && !exists) done = !query.lastError().isValid();
  if (done && exists) {
    query.prepare(QStringLiteral("DELETE FROM tags WHERE sound_id = ?"));
    query.addBindValue(id);
    done = query.exec();
    query.prepare(QStringLiteral("INSERT INTO tags (sound_id, tag) VALUES (?, ?)"));
    for (int i = 0; done && i < cleaned.size(); ++i) {
      query.addBindValue(id);
      query.addBindValue(cleaned[i]);
      done = query.exec();
    }
  }
  if (!done) {
    const QSqlError error = query.lastError();
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    return Fail(error);
  }
  // Runs before the commit, so the tags and the text they are searched by change together. If it
  // fails, the store is closed and the uncommitted tags are dropped.
  if (exists && !RefreshSearchText(id)) return false;
  return Exec(QStringLiteral("COMMIT")) && exists;
}

bool SoundStore::SetNote(SoundId id, const QString& note) {
  if (!IsOpen()) return false;
  if (!BeginWrite()) return false;
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("UPDATE sounds SET note = ? WHERE id = ?"));
  query.addBindValue(Text(note.trimmed()));
  query.addBindValue(id);
  if (!query.exec()) {
    const QSqlError error = query.lastError();
    QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    return Fail(error);
  }
  // The UPDATE matches no row for an unknown id. That has to be known before the refresh, which
  // treats a missing sound as a failure and would close the store.
  const bool exists = query.numRowsAffected() == 1;
  if (exists && !RefreshSearchText(id)) return false;
  return Exec(QStringLiteral("COMMIT")) && exists;
}

// Finds slots of `memory` that hold the same parameters, whatever their names or categories; slots
// that occur once are left out. The grouping needs no database, so it works with a closed store,
// which then merely cannot add an id or a kept name.
std::vector<DuplicateGroup> SoundStore::Duplicates(std::span<const AStation> memory) {
  std::map<std::array<Byte, kParamCount>, std::vector<int>> bySound;
  for (std::size_t slot = 0; slot < memory.size(); ++slot) {
    bySound[memory[slot].params].push_back(static_cast<int>(slot));
  }
  std::vector<DuplicateGroup> groups;
  for (auto& [params, group] : bySound) {
    if (group.size() < 2) continue;
    DuplicateGroup g;
    g.slotIndexes = std::move(group);
    const AStation& first = memory[static_cast<std::size_t>(g.slotIndexes.front())];
    // The name the database shows is preferred; an unknown sound, or one kept without a name,
    // falls back to the name in its first slot.
    if (const auto id = IdOf(first)) {
      g.id = *id;
      if (const auto sound = Get(*id)) g.name = sound->name;
    }
    if (g.name.isEmpty()) g.name = QString::fromStdString(ProgramName(first));
    groups.push_back(std::move(g));
  }
  // The map is ordered by parameter bytes, which means nothing to a reader. If slots 1 and 4 match
  // and slots 0 and 5 match, this puts the group 0, 5 before 1, 4. Slots within a group already
  // ascend, as they were added in order.
  std::sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
    return a.slotIndexes.front() < b.slotIndexes.front();
  });
  return groups;
}

// Gathers the totals in one row of subqueries, then the counts by category. `tagged` counts sounds
// with at least one tag, not tags, and `arrivals` adds up how often the sounds were seen, repeats
// included. coalesce turns the NULL that sum gives for an empty table into 0.
SoundStats SoundStore::Stats() {
  SoundStats stats;
  if (!IsOpen()) return stats;
  QSqlQuery query(db_);
  if (!query.exec(QStringLiteral(
          "SELECT (SELECT count(*) FROM sounds), (SELECT count(*) FROM names),"
          " (SELECT count(*) FROM sounds WHERE favourite <> 0),"
          " (SELECT count(DISTINCT sound_id) FROM tags),"
          " (SELECT count(DISTINCT source) FROM sources),"
          " (SELECT coalesce(sum(seen_count), 0) FROM sounds)")) ||
      !query.next()) {
    Fail(query.lastError());
    return {};
  }
  stats.sounds = query.value(0).toLongLong();
  stats.names = query.value(1).toLongLong();
  stats.favourites = query.value(2).toLongLong();
  stats.tagged = query.value(3).toLongLong();
  stats.sources = query.value(4).toLongLong();
  stats.arrivals = query.value(5).toLongLong();
  if (!query.exec(QStringLiteral(
          "SELECT category, count(*) FROM sounds GROUP BY category ORDER BY category"))) {
    Fail(query.lastError());
    return {};
  }
  while (query.next()) {
    stats.byCategory.emplace_back(query.value(0).toInt(), query.value(1).toLongLong());
  }
  if (!RowsEnded(query)) return {};
  return stats;
}

// Lists each source text once, however many sounds came from it, sorted by SQLite's default byte
// order, in which capitals come before small letters.
QStringList SoundStore::Sources() {
  QStringList out;
  if (!IsOpen()) return out;
  QSqlQuery query(db_);
  if (!query.exec(QStringLiteral("SELECT DISTINCT source FROM sources ORDER BY source"))) {
    Fail(query.lastError());
    return out;
  }
  while (query.next()) out << query.value(0).toString();
  if (!RowsEnded(query)) return {};
  return out;
}

}  // namespace ws
