// The sound database: repeats become one sound with every name, files added twice add nothing,
// searches and filters, edits, duplicates, a sound's family, the migration from the first and
// the third schema, and databases that cannot be used (damaged, foreign, newer, read-only, locked
// by another process).

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "files/ProgramFiles.h"
#include "model/Flavour.h"
#include "model/Globals.h"
#include "sounds/SoundFiles.h"
#include "sounds/SoundStore.h"
#include "sounds/SoundStoreSupport.h"
#include "support/TempDir.h"
#include "sysex/SysEx.h"

using namespace ws;
using namespace ws::test;

namespace {

// Builds a filter inside an expression, so a table row can state the fields it sets. Fields left
// alone do not narrow the search: a default query finds every sound.
template <typename Set>
SoundQuery With(Set set) {
  SoundQuery query;
  set(query);
  return query;
}
SoundQuery ByText(const QString& text) {
  // The lambda runs before With returns, so holding the text by reference is enough.
  return With([&](SoundQuery& q) { q.text = text; });
}
SoundQuery BySource(const QString& source) {
  return With([&](SoundQuery& q) { q.source = source; });
}

TEST_F(SoundStoreTest, RepeatsBecomeOneSoundThatKeepsEveryName) {
  // 400 memory: 300 different sounds, the last 100 repeat the first 100 under other names.
  std::vector<AStation> memory;
  // The number alone decides the parameters, seven bits to a byte: 299 is stored as 43 and 2. The
  // name is not part of them.
  for (int i = 0; i < 300; ++i) memory.push_back(MakeProgram(i, "Pad " + std::to_string(i), 4));
  // The same numbers as the first 100, hence the same parameters, so each of these is a repeat
  // with a second name.
  for (int i = 0; i < 100; ++i) memory.push_back(MakeProgram(i, "Echo " + std::to_string(i), 4));
  SoundStore store(DbPath());
  ASSERT_TRUE(store.IsOpen()) << store.status().error;
  QSignalSpy changed(&store, &SoundStore::soundsChanged);

  const RecordResult result = store.Record(memory, Q("Get All"));
  EXPECT_EQ(result.programs, 400);
  EXPECT_EQ(result.newSounds, 300);
  // Names count per sound: 300 first names and 100 second ones.
  EXPECT_EQ(result.newNames, 400);
  // One signal for the whole call, not one for each sound.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(store.Find({}).size(), 300u);
  const SoundStats stats = store.Stats();
  EXPECT_EQ(stats.sounds, 300);
  // Arrivals count every program recorded, repeats included: 300 + 100.
  EXPECT_EQ(stats.arrivals, 400);
  EXPECT_EQ(stats.names, 400);

  // A repeat's name finds the sound, in any case; the first name stays the one shown.
  const auto found = store.Find(ByText(Q("eCHO 42")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, Q("Pad 42"));
  EXPECT_EQ(found[0].names, (QStringList{Q("Pad 42"), Q("Echo 42")}));
  EXPECT_EQ(found[0].seenCount, 2);
  EXPECT_EQ(found[0].sources, QStringList{Q("Get All")});
  EXPECT_EQ(store.Find(ByText(Q("echo 1"))).size(), 11u);  // Echo 1, Echo 10..19
  EXPECT_EQ(store.Find(ByText(Q("pad 299"))).size(), 1u);
  // The echoes end at 99, so this name was never stored.
  EXPECT_TRUE(store.Find(ByText(Q("echo 100"))).empty());
}

TEST_F(SoundStoreTest, AddingTheSameFileTwiceAddsNothing) {
  std::vector<AStation> memory(kProgramCount);
  // Numbers wrap at 250, so slots 250 to 399 repeat the sounds of slots 0 to 149, each under a
  // name of its own.
  for (int i = 0; i < 400; ++i) memory[static_cast<std::size_t>(i)] = MakeProgram(i % 250, "Lib " + std::to_string(i));
  GlobalsRecord globals;
  SetGlobalsDefaults(globals);
  const auto file = dir / "Set.asa";
  // Through a real library file, so the sounds are compared after being written and read back.
  ASSERT_TRUE(SaveLibraryFile(file, globals, ConstProgramMemorySpan(memory.data(), kProgramCount)));
  std::vector<AStation> programs;
  ASSERT_TRUE(ProgramsOfFile(file, programs));
  ASSERT_EQ(programs.size(), 400u);

  SoundStore store(DbPath());
  const QString source = QString::fromStdString(file.string());
  const RecordResult first = store.Record(programs, source);
  EXPECT_EQ(first.newSounds, 250);
  // A source is kept once per sound, so 400 programs from one file give 250 entries.
  EXPECT_EQ(first.newSources, 250);
  const auto before = store.Find({});
  const RecordResult second = store.Record(programs, source);
  // The count of programs tells what was handed in, not what was new.
  EXPECT_EQ(second.programs, 400);
  EXPECT_EQ(second.newSounds, 0);
  EXPECT_EQ(second.newNames, 0);
  EXPECT_EQ(second.newSources, 0);
  const auto after = store.Find({});
  ASSERT_EQ(after.size(), before.size());
  // Compared by position, which also requires both searches to give the sounds in the same order.
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].names, before[i].names);
    EXPECT_EQ(after[i].sources, before[i].sources);
  }
}

TEST_F(SoundStoreTest, EachEntryPathIsKeptAsASourceInArrivalOrder) {
  const QStringList sources = {Q("Get All"), Q("Get Curr Sound"), Q("Get Program 150"),
                               Q("Load Single"), Q("Import"), Q("/home/me/Bank.syx")};
  SoundStore store(DbPath());
  const AStation pad = MakeProgram(1, "Pad");
  for (const QString& source : sources) store.Record(std::span(&pad, 1), source);
  // A source already known adds no entry but still counts as an arrival: six sources, seen seven
  // times.
  store.Record(std::span(&pad, 1), Q("Get All"));
  const auto sound = store.Get(*store.IdOf(pad));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->sources, sources);
  EXPECT_EQ(sound->seenCount, 7);
  EXPECT_EQ(store.Sources().size(), sources.size());
  // Part of a source is enough to match; here it finds "Get Program 150".
  EXPECT_EQ(store.Find(BySource(Q("Program 150"))).size(), 1u);
  EXPECT_TRUE(store.Find(BySource(Q("Get Program 151"))).empty());
}

TEST_F(SoundStoreTest, FiltersCombine) {
  SoundStore store(DbPath());
  // Voice modes: 0 M, 1 G, 2 P, 3 p; waves two bits per oscillator: 0 S, 1 T, 2 w, 3 P.
  const std::vector<AStation> programs = {
      MakeProgram(1, "Fat Bass", 1, 0, 0b000000),  // MSSS
      MakeProgram(2, "Saw Lead", 2, 0, 0b100010),  // MwSw
      MakeProgram(3, "Warm Pad", 4, 2, 0b010101),  // PTTT
      MakeProgram(4, "Glass Pad", 4, 3, 0b001100),  // pSPS
  };
  // Recorded in one call, in this order; the expected lists below rely on it.
  store.Record(programs, Q("Get All"));
  // Gives the last sound a second source, so the source filter has something that sets it apart.
  store.Record(std::span(&programs[3], 1), Q("Glass.syx"));
  // The filters for favourites need exactly one marked sound.
  const SoundId warm = *store.IdOf(programs[2]);
  store.SetFavourite(warm, true);

  // The mode is one letter for the voice mode and three for the waves. Voice 2 is P, and 0b010101
  // splits into 01, 01, 01, three times T.
  EXPECT_EQ(store.Get(warm)->mode, Q("PTTT"));
  struct Case {
    const char* what;
    SoundQuery query;
    std::vector<QString> names;
  };
  // The spaces around " pad " must be ignored, as neither name found ends in one. The letter "a"
  // occurs in all four names, so in the combined case the category does the narrowing. The "seen
  // since" time lies an hour ahead, which no sound can meet.
  const std::vector<Case> cases = {
      {"everything", {}, {Q("Fat Bass"), Q("Saw Lead"), Q("Warm Pad"), Q("Glass Pad")}},
      {"text", ByText(Q(" pad ")), {Q("Warm Pad"), Q("Glass Pad")}},
      {"category", With([](SoundQuery& q) { q.category = 4; }), {Q("Warm Pad"), Q("Glass Pad")}},
      {"voice mode", With([](SoundQuery& q) { q.voiceMode = QChar(u'M'); }), {Q("Fat Bass"), Q("Saw Lead")}},
      {"small p is not big P", With([](SoundQuery& q) { q.voiceMode = QChar(u'p'); }), {Q("Glass Pad")}},
      {"wave on any oscillator", With([](SoundQuery& q) { q.wave = QChar(u'w'); }), {Q("Saw Lead")}},
      {"pulse wave is not the poly letter", With([](SoundQuery& q) { q.wave = QChar(u'P'); }), {Q("Glass Pad")}},
      {"favourites", With([](SoundQuery& q) { q.favouritesOnly = true; }), {Q("Warm Pad")}},
      {"source", BySource(Q("Glass")), {Q("Glass Pad")}},
      {"text and category", With([](SoundQuery& q) { q.text = Q("a"); q.category = 1; }), {Q("Fat Bass")}},
      {"seen since", With([](SoundQuery& q) { q.seenSince = QDateTime::currentSecsSinceEpoch() + 3600; }), {}},
      {"nothing matches", ByText(Q("organ")), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(store.Find(c.query)), c.names) << c.what;
}

TEST_F(SoundStoreTest, IdListsAreOrderedAndTheirRowsReadInTheOrderGiven) {
  SoundStore store(DbPath());
  const std::vector<AStation> programs = {MakeProgram(1, "beta", 4), MakeProgram(2, "Alpha", 1),
                                          MakeProgram(3, "gamma", 4), MakeProgram(4, "Beta", 2)};
  store.Record(programs, Q("Get All"));
  // Another arrival of gamma puts id 3 first when the order is by Seen, newest first; the other
  // three came in together and follow by falling id.
  store.Record(std::span(&programs[2], 1), Q("Get All"));
  using Ids = std::vector<SoundId>;
  EXPECT_EQ(store.FindIds({}), (Ids{1, 2, 3, 4}));
  // Ignoring case gives Alpha, beta, Beta, gamma. The two betas are equal, so id 1 stands before
  // id 4.
  EXPECT_EQ(store.FindIds({}, SoundOrder::Name), (Ids{2, 1, 4, 3}));  // any case; ties by id
  // Descending turns the ties round too, so it is the exact reverse of the list above.
  EXPECT_EQ(store.FindIds({}, SoundOrder::Name, true), (Ids{3, 4, 1, 2}));
  EXPECT_EQ(store.FindIds({}, SoundOrder::Seen, true), (Ids{3, 4, 2, 1}));
  EXPECT_EQ(store.FindIds(With([](SoundQuery& q) { q.category = 4; }), SoundOrder::Category), (Ids{1, 3}));
  EXPECT_EQ(store.FindIds(ByText(Q("ETA")), SoundOrder::Id, true), (Ids{4, 1}));

  // An id that does not exist leaves no gap: the rows for 4 and 1 come back side by side, in the
  // order asked for and not by id.
  const Ids wanted = {4, 99, 1};
  const auto rows = store.Summaries(wanted);
  EXPECT_EQ(Names(rows), (std::vector<QString>{Q("Beta"), Q("beta")}));
}

TEST_F(SoundStoreTest, FavouriteTagsAndNoteAreKeptAndSearchable) {
  SoundStore store(DbPath());
  const AStation pad = MakeProgram(1, "Pad");
  store.Record(std::span(&pad, 1), Q("Get All"));
  const SoundId id = *store.IdOf(pad);

  // Covers the tidying of tags: outer spaces go, an inner run of spaces becomes one, an empty tag
  // and a repeat are dropped.
  EXPECT_TRUE(store.SetTags(id, {Q(" warm "), Q("Évolving"), Q(""), Q("warm"), Q("live  set")}));
  EXPECT_TRUE(store.SetNote(id, Q("Used on the second record")));
  EXPECT_TRUE(store.SetFavourite(id, true));
  const auto sound = store.Get(id);
  // Tags come back sorted and not in the order given, with the accented letter after the plain
  // ones.
  EXPECT_EQ(sound->tags, (QStringList{Q("live set"), Q("warm"), Q("Évolving")}));
  EXPECT_EQ(sound->note, Q("Used on the second record"));
  EXPECT_TRUE(sound->favourite);
  // The lower-case "évolving" must find "Évolving". SQLite's built-in case folding covers ASCII
  // only, so the search cannot rest on that alone.
  for (const char* text : {"WARM", "évolving", "live set", "SECOND RECORD", "pad"}) {
    EXPECT_EQ(store.Find(ByText(Q(text))).size(), 1u) << text;
  }
  // Tags replaced: the old ones no longer match.
  EXPECT_TRUE(store.SetTags(id, {Q("cold")}));
  // Replacing the tags must also renew what the text search looks in, or the old tag would still
  // find the sound.
  EXPECT_TRUE(store.Find(ByText(Q("warm"))).empty());
  EXPECT_EQ(store.Stats().tagged, 1);
  // A sound that does not exist is not edited.
  EXPECT_FALSE(store.SetTags(id + 1, {Q("x")}));
  EXPECT_FALSE(store.SetNote(id + 1, Q("x")));
  EXPECT_FALSE(store.SetFavourite(id + 1, true));
  // An edit that finds no sound returns false but does not count as a failure of the database.
  EXPECT_TRUE(store.IsOpen());
}

TEST_F(SoundStoreTest, ProgramGivesBackParametersShownNameAndCategory) {
  SoundStore store(DbPath());
  AStation nameless = MakeProgram(9, "", 0);
  // A parameter that MakeProgram leaves at its default, so the round trip covers more than the
  // bytes the helper sets.
  nameless.params[100] = 77;
  // Copied after that change, so both programs have the same parameters and are one sound to the
  // store.
  AStation named = nameless;
  SetProgramName(named, "Café Keys");
  named.category = 5;
  store.Record(std::span(&nameless, 1), Q("Get Curr Sound"));
  store.Record(std::span(&named, 1), Q("Get Program 101"));
  const auto program = store.Program(*store.IdOf(nameless));
  ASSERT_TRUE(program);
  EXPECT_EQ(program->params, nameless.params);
  EXPECT_EQ(ProgramName(*program), "Café Keys");  // the first non-empty name
  EXPECT_EQ(program->category, 5);                // an unknown category learns the later one
  // An id that is not in the database gives no program, which differs from a program without a
  // name.
  EXPECT_FALSE(store.Program(12345));
  const std::vector<SoundParameters> all = store.AllParameters();
  // Two records of the same parameters leave a single row.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].id, *store.IdOf(nameless));
  EXPECT_EQ(all[0].params, nameless.params);
}

TEST_F(SoundStoreTest, DuplicatesGroupSlotsWithTheSameParameters) {
  std::vector<AStation> memory(kProgramCount);
  // Every slot starts with parameters of its own, so the only groups are those made by the three
  // lines that follow.
  for (int i = 0; i < 400; ++i) memory[static_cast<std::size_t>(i)] = MakeProgram(i, "P" + std::to_string(i));
  memory[250] = MakeProgram(7, "Copy of P7");
  memory[399] = MakeProgram(7, "Another P7");
  // A copy without a name: the group must take its name from elsewhere.
  memory[12] = MakeProgram(3, "");
  SoundStore store(DbPath());
  // Covers the originals in slots 3 and 7, so both groups have an id to find in the store.
  store.Record(std::span(memory.data(), 10), Q("Get All"));  // knows P0..P9 only

  const auto groups = store.Duplicates(memory);
  // Slots without a double are left out. Groups come by their first slot, 3 before 7, and the
  // slots inside a group rise.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].slotIndexes, (std::vector<int>{3, 12}));
  EXPECT_EQ(groups[0].name, Q("P3"));
  EXPECT_EQ(groups[0].id, *store.IdOf(memory[3]));
  EXPECT_EQ(groups[1].slotIndexes, (std::vector<int>{7, 250, 399}));
  EXPECT_EQ(groups[1].name, Q("P7"));

  // Sounds not kept still group, with the first slot's name.
  SoundStore empty(QString::fromStdString((dir / "other.sqlite").string()));
  // The second store has recorded nothing, so id 0 marks a group whose sound it does not hold.
  const auto unknown = empty.Duplicates(memory);
  ASSERT_EQ(unknown.size(), 2u);
  EXPECT_EQ(unknown[0].id, 0);
  EXPECT_EQ(unknown[1].name, Q("P7"));
}

// The first schema, as the first release wrote it.
void WriteVersion1Database(const QString& path) {
  {
    // The connection lives in an inner block because Qt wants the database and query objects gone
    // before removeDatabase is called on their name.
    QSqlDatabase db = QSqlDatabase::addDatabase(Q("QSQLITE"), Q("v1"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // The order counts: sounds comes before the tables that refer to it. The version number is
    // what tells the store which schema it finds.
    for (const char* sql : {
             "PRAGMA journal_mode=WAL",
             "CREATE TABLE sounds (id INTEGER PRIMARY KEY, params BLOB NOT NULL UNIQUE,"
             " category INTEGER NOT NULL DEFAULT 0, first_seen INTEGER NOT NULL,"
             " last_seen INTEGER NOT NULL, seen_count INTEGER NOT NULL DEFAULT 0,"
             " favourite INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '')",
             "CREATE TABLE names (sound_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE,"
             " name TEXT NOT NULL, UNIQUE (sound_id, name))",
             "CREATE TABLE sources (sound_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE,"
             " source TEXT NOT NULL, first_seen INTEGER NOT NULL, UNIQUE (sound_id, source))",
             "CREATE TABLE tags (sound_id INTEGER NOT NULL REFERENCES sounds(id) ON DELETE CASCADE,"
             " tag TEXT NOT NULL, UNIQUE (sound_id, tag))",
             "PRAGMA user_version=1"}) {
      ASSERT_TRUE(q.exec(Q(sql))) << q.lastError().text().toStdString();
    }
    // Voice 1 is G, and 0b101010 gives w for each oscillator. This schema has no column for the
    // mode, so the store must work it out from the parameters.
    const AStation strings = MakeProgram(5, "", 6, 1, 0b101010);  // Gwww
    // In column order: id 7, the parameters, category 6, first seen 1000, last seen 2000, seen 3
    // times, a favourite, and the note. The migration test looks for these values.
    q.prepare(Q("INSERT INTO sounds VALUES (7, ?, 6, 1000, 2000, 3, 1, 'from the old days')"));
    // The length is given because the parameters contain zero bytes, which would end a C string
    // early.
    q.addBindValue(QByteArray(reinterpret_cast<const char*>(strings.params.data()), 128));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    for (const char* sql : {"INSERT INTO names VALUES (7, 'Strings A')",
                            "INSERT INTO names VALUES (7, 'Old Strings')",
                            "INSERT INTO sources VALUES (7, 'Get All', 1000)",
                            "INSERT INTO tags VALUES (7, 'lush')"}) {
      ASSERT_TRUE(q.exec(Q(sql))) << q.lastError().text().toStdString();
    }
  }
  QSqlDatabase::removeDatabase(Q("v1"));
}

TEST_F(SoundStoreTest, FirstSchemaIsMigrated) {
  WriteVersion1Database(DbPath());
  {
    SoundStore store(DbPath());
    ASSERT_TRUE(store.IsOpen()) << store.status().error;
    // Searches for the second name, while the name shown must stay the first one stored.
    const auto found = store.Find(ByText(Q("old strings")));
    ASSERT_EQ(found.size(), 1u);
    const SoundSummary& s = found[0];
    // Ids must survive the migration, since names, sources and tags refer to them.
    EXPECT_EQ(s.id, 7);
    EXPECT_EQ(s.name, Q("Strings A"));
    EXPECT_EQ(s.mode, Q("Gwww"));
    EXPECT_EQ(s.tags, QStringList{Q("lush")});
    EXPECT_TRUE(s.favourite);
    EXPECT_EQ(s.seenCount, 3);
    EXPECT_EQ(s.firstSeen, 1000);
    // A tag and a note written under the old schema must be found by text search, in any case.
    EXPECT_EQ(store.Find(ByText(Q("LUSH"))).size(), 1u);
    EXPECT_EQ(store.Find(ByText(Q("old days"))).size(), 1u);
    // The first schema stored neither letter, so this passes only if the migration filled in what
    // the two filters read.
    EXPECT_EQ(store.Find(With([](SoundQuery& q) { q.voiceMode = QChar(u'G'); q.wave = QChar(u'w'); })).size(), 1u);

    // The same parameters as the migrated sound under a third name: it must be recognised, and the
    // name joins the end of the list.
    const AStation again = MakeProgram(5, "Strings B", 6, 1, 0b101010);
    const RecordResult r = store.Record(std::span(&again, 1), Q("Get All"));
    EXPECT_EQ(r.newSounds, 0);
    EXPECT_EQ(store.Get(7)->names, (QStringList{Q("Strings A"), Q("Old Strings"), Q("Strings B")}));
  }
  {
    // The store is closed by now, so this reads what really reached the file, over a connection of
    // its own.
    QSqlDatabase db = QSqlDatabase::addDatabase(Q("QSQLITE"), Q("check"));
    db.setDatabaseName(DbPath());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(Q("PRAGMA user_version")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), kSoundSchemaVersion);
    ASSERT_TRUE(q.exec(Q("PRAGMA journal_mode")) && q.next());
    // The write-ahead log set up in the old file must still be in use after the migration.
    EXPECT_EQ(q.value(0).toString(), Q("wal"));
  }
  QSqlDatabase::removeDatabase(Q("check"));
}



// A made sound names its parents in order, with the operation, each parent's amount and the seed
// (all 64 bits); a parent the database did not know is kept first, under the same source; a made
// sound that is one the database knew gains no parents.
TEST_F(SoundStoreTest, AMadeSoundRemembersItsParentsAndHowItWasMade) {
  SoundStore store(DbPath());
  const AStation bass = MakeProgram(1, "Fat Saw Bass"), pad = MakeProgram(2, "Pad");
  store.Record(std::span(&bass, 1), Q("Get All"));
  const SoundId bassId = *store.IdOf(bass);
  const AStation edited = MakeProgram(3, "Fat Saw Bass");  // the editor's, never kept before
  // Different numbers but one name throughout, so it is the name rule for children that is tested
  // and not the parameters.
  const AStation mutated = MakeProgram(4, "Fat Saw Bass"), blended = MakeProgram(5, "Fat Saw Bass");
  // The top bit is set, which makes the value too large for a signed 64-bit integer, the kind
  // SQLite stores. It must come back unchanged all the same.
  const std::uint64_t seed = 0xfedcba9876543210ull;
  const std::vector<MadeSound> made = {
      {.program = mutated, .operation = Q("Mutate"), .parents = {{edited, 0.2}}, .seed = seed},
      {.program = blended, .operation = Q("Blend"), .parents = {{mutated, 0.7}, {pad, 0.3}}, .seed = {}},
      // Blend at 100 % gives B back: B was not made by the blend.
      {.program = bass, .operation = Q("Blend"), .parents = {{pad, 0.0}, {bass, 1.0}}, .seed = {}},
  };
  const RecordResult r = store.RecordMade(made, Q("Mutate"));
  // Counts the made sounds handed in; parents kept along the way are not among them.
  EXPECT_EQ(r.programs, 3);
  EXPECT_EQ(r.newSounds, 4);  // edited, mutated, pad, blended

  const SoundId editedId = *store.IdOf(edited), mutatedId = *store.IdOf(mutated), padId = *store.IdOf(pad),
                blendedId = *store.IdOf(blended);
  // The edited sound entered the database only as a parent, so its one source is that of the call.
  EXPECT_EQ(store.Get(editedId)->sources, QStringList{Q("Mutate")});
  EXPECT_EQ(store.Get(editedId)->name, Q("Fat Saw Bass"));
  // A child carries its first parent's name, which is not its own.
  EXPECT_EQ(store.Get(mutatedId)->name, QString());
  EXPECT_TRUE(store.Get(mutatedId)->names.isEmpty());

  const auto mutatedParents = store.Parents(mutatedId);
  ASSERT_EQ(mutatedParents.size(), 1u);
  EXPECT_EQ(mutatedParents[0].id, editedId);
  EXPECT_EQ(mutatedParents[0].operation, Q("Mutate"));
  EXPECT_EQ(mutatedParents[0].amount, std::optional<double>(0.2));
  EXPECT_EQ(mutatedParents[0].seed, std::optional<std::uint64_t>(seed));

  const auto blendedParents = store.Parents(blendedId);
  // Parents keep the order they were given in, so the first amount belongs to the first parent:
  // 0.7 for the mutated sound, 0.3 for the pad.
  ASSERT_EQ(blendedParents.size(), 2u);
  EXPECT_EQ(blendedParents[0].id, mutatedId);
  EXPECT_EQ(blendedParents[0].amount, std::optional<double>(0.7));
  EXPECT_EQ(blendedParents[1].id, padId);
  EXPECT_EQ(blendedParents[1].operation, Q("Blend"));
  // A blend was made without a seed, and that must read back as no value and not as zero.
  EXPECT_FALSE(blendedParents[1].seed.has_value());

  // The last blend gave the bass itself, already known, so no parents were noted for it.
  EXPECT_TRUE(store.Parents(bassId).empty());
  EXPECT_EQ(store.Get(bassId)->seenCount, 2);  // made again is seen again; being a parent is not
  // The pad was named as a parent twice and still counts one arrival, the one that first stored
  // it.
  EXPECT_EQ(store.Get(padId)->seenCount, 1);

  // Children in the order they were made, each with how it was made from this parent.
  const AStation second = MakeProgram(6, "Second");
  // Here the amount is missing and the seed present, the reverse of the blends, so each must be
  // optional by itself.
  const MadeSound again{.program = second, .operation = Q("Randomise"), .parents = {{edited, std::nullopt}}, .seed = 7};
  store.RecordMade(std::span(&again, 1), Q("Randomise"));
  const auto children = store.Children(editedId);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].id, mutatedId);
  EXPECT_EQ(children[1].id, *store.IdOf(second));
  EXPECT_EQ(children[1].operation, Q("Randomise"));
  EXPECT_FALSE(children[1].amount.has_value());
  EXPECT_EQ(store.Get(children[1].id)->name, Q("Second"));  // a name of its own stays
  // Only the blended sound: the blend that gave back the bass left no link to the pad.
  EXPECT_EQ(store.Children(padId).size(), 1u);
}

// Runs statements on a database file behind the store's back. No store should have the file open
// meanwhile; the inner block lets go of the connection before its name is removed.
void RunSql(const QString& path, const std::vector<const char*>& statements) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(Q("QSQLITE"), Q("setup"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    for (const char* sql : statements) ASSERT_TRUE(q.exec(Q(sql))) << sql;
  }
  QSqlDatabase::removeDatabase(Q("setup"));
}


// The third schema, as it was before families: a database made now with the family table taken out.
void MakeVersion3Database(const QString& path, std::span<const AStation> programs) {
  {
    // The inner block closes the store before its tables are changed from outside.
    SoundStore store(path);
    ASSERT_TRUE(store.IsOpen()) << store.status().error;
    store.Record(programs, Q("Get All"));
    // A tag on the first sound gives the migration something beyond the sounds themselves to lose.
    ASSERT_TRUE(store.SetTags(*store.IdOf(programs[0]), {Q("warm")}));
  }
  // Setting the version back makes the next store treat the file as the older schema and migrate
  // it.
  RunSql(path, {"DROP TABLE parents", "PRAGMA user_version=3"});
}

TEST_F(SoundStoreTest, ThirdSchemaGainsTheFamilyAndLosesNothing) {
  const std::vector<AStation> programs = {MakeProgram(1, "Warm Pad", 6), MakeProgram(2, "Bass", 1)};
  MakeVersion3Database(DbPath(), programs);
  {
    SoundStore store(DbPath());
    ASSERT_TRUE(store.IsOpen()) << store.status().error;
    EXPECT_EQ(Names(store.Find({})), (std::vector<QString>{Q("Warm Pad"), Q("Bass")}));
    // Both the name and the tag of this sound contain the word, so the checks on the row show
    // whether tag and category came through.
    EXPECT_EQ(store.Find(ByText(Q("warm")))[0].tags, QStringList{Q("warm")});
    EXPECT_EQ(store.Find(ByText(Q("warm")))[0].category, 6);
    const MadeSound child{.program = MakeProgram(3, "Warm Pad"), .operation = Q("Mutate"),
                          .parents = {{programs[0], 0.2}}, .seed = 1};
    // Recording a child writes to the family table, so it proves that the migration created a
    // working one.
    store.RecordMade(std::span(&child, 1), Q("Mutate"));
    ASSERT_EQ(store.Parents(*store.IdOf(child.program)).size(), 1u);
  }
  {
    // Opened again at the schema it now has, nothing is migrated twice.
    SoundStore store(DbPath());
    ASSERT_TRUE(store.IsOpen()) << store.status().error;
    // The two sounds from before and the child.
    EXPECT_EQ(store.Find({}).size(), 3u);
    EXPECT_EQ(store.Children(*store.IdOf(programs[0])).size(), 1u);
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(Q("QSQLITE"), Q("check3"));
    db.setDatabaseName(DbPath());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(Q("PRAGMA user_version")) && q.next());
    // The version must have been raised, or the next start would migrate the file again.
    EXPECT_EQ(q.value(0).toInt(), kSoundSchemaVersion);
  }
  QSqlDatabase::removeDatabase(Q("check3"));
}

TEST_F(SoundStoreTest, DamagedForeignOrNewerDatabasesAreRefused) {
  std::string garbage(8192, '\0');
  // A fixed pattern beginning 11, 48, 85, which is not the text an SQLite file starts with. The
  // same bytes on each run keep the result repeatable.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 37 + 11);
  ws::test::WriteAll(dir / "damaged.sqlite", garbage);
  SoundStore damaged(QString::fromStdString((dir / "damaged.sqlite").string()));
  ExpectInert(damaged, "is damaged");

  const QString foreign = QString::fromStdString((dir / "foreign.sqlite").string());
  // A sound SQLite file with somebody else's table: it opens without error, so the store has to
  // look at the contents to refuse it.
  RunSql(foreign, {"CREATE TABLE invoices (id INTEGER)"});
  SoundStore foreignStore(foreign);
  ExpectInert(foreignStore, "not a sound database");

  const QString newer = QString::fromStdString((dir / "newer.sqlite").string());
  // Has a table named sounds, so the refusal must come from the version number, and the message
  // names that number.
  RunSql(newer, {"CREATE TABLE sounds (id INTEGER)", "PRAGMA user_version=99"});
  SoundStore newerStore(newer);
  ExpectInert(newerStore, "newer Waystation (schema 99)");

  // A plain file stands where the database's folder should be, so the folder cannot be made
  // whoever runs the test.
  const auto blocker = dir / "file-not-folder";
  ws::test::WriteAll(blocker, "x");
  SoundStore noFolder(QString::fromStdString((blocker / "sounds.sqlite").string()));
  ExpectInert(noFolder, "cannot create the folder");
}

// A database with one damaged page opens (its schema is on the first page) and fails only when a
// read reaches that page. Whichever page it is, each read gives every row or says the database is
// damaged and stops the store: never part of the rows as if that were all.
TEST_F(SoundStoreTest, AReadThatReachesADamagedPageStopsTheStoreInsteadOfFindingPart) {
  const auto file = dir / "damaged.sqlite";
  const QString path = QString::fromStdString(file.string());
  {
    SoundStore store(path);
    std::vector<AStation> programs;
    for (int i = 0; i < 400; ++i) programs.push_back(MakeProgram(i, "Sound " + std::to_string(i), i % 18));
    store.Record(programs, Q("Get All"));
  }
  // Read after the block above closed the store; each round starts again from these bytes.
  const std::string intact = ws::test::ReadAll(file);
  constexpr std::size_t kPage = 4096;
  std::vector<SoundId> all;
  // The ids the 400 sounds received, counted from 1 in the order of recording.
  for (SoundId id = 1; id <= 400; ++id) all.push_back(id);
  struct Read {
    const char* what;
    // True when the read gave the full answer. False has to mean that the store stopped and said
    // why.
    std::function<bool(SoundStore&)> complete;
  };
  const std::vector<Read> reads = {
      {"find", [](SoundStore& s) { return s.Find({}).size() == 400; }},
      {"find by text", [](SoundStore& s) { return s.Find(ByText(Q("sound"))).size() == 400; }},
      {"ids by name", [](SoundStore& s) { return s.FindIds({}, SoundOrder::Name).size() == 400; }},
      {"rows of ids", [&all](SoundStore& s) { return s.Summaries(all).size() == 400; }},
      {"stats", [](SoundStore& s) { return s.Stats().sounds == 400; }},
      {"sources", [](SoundStore& s) { return s.Sources() == QStringList{Q("Get All")}; }},
      {"all parameters", [](SoundStore& s) { return s.AllParameters().size() == 400; }},
  };
  for (const Read& read : reads) {
    int refused = 0;
    // Starts after the first page, which holds the file header and the schema; damage there would
    // stop the store from opening.
    for (std::size_t page = 1; page < intact.size() / kPage; ++page) {
      std::string bytes = intact;
      // Overwrites exactly one page: for page 1 these are bytes 4096 to 8191.
      for (std::size_t i = page * kPage; i < (page + 1) * kPage; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
      ws::test::WriteAll(file, bytes);
      SoundStore store(path);
      // Some pages are already needed to open the database. A refusal at that point is not what
      // this test counts.
      if (!store.IsOpen()) continue;
      // A full answer means the read did not need the damaged page, for instance because it
      // belongs to another table or an index.
      if (read.complete(store)) continue;
      ++refused;
      // SQLite numbers its pages from 1, hence the added one in the message.
      EXPECT_NE(store.status().error.find("is damaged"), std::string::npos) << read.what << ", page " << page + 1;
    }
    // Without this the test would also pass if none of the damaged pages had ever been reached by
    // the read.
    EXPECT_GT(refused, 0) << read.what;
  }
}

TEST(SoundDefaultPath, LivesInTheApplicationDataFolder) {
  // The folder contains the application's name, so this depends on main() setting it before the
  // tests run.
  const QString path = SoundStore::DefaultPath();
  EXPECT_TRUE(path.endsWith(Q("/Waystation/sounds.sqlite"))) << path.toStdString();
  EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
}

// Turns a message into a string, so that dumps and junk can be joined with a plus sign into a
// file's contents.
std::string Dump(const Bytes& message) { return std::string(message.begin(), message.end()); }

TEST(SoundFiles, SysExFileGivesEveryDumpInOrder) {
  TempDir dir;
  // Without names, so a name found later can only have come from the file.
  const AStation a = MakeProgram(1, ""), b = MakeProgram(2, ""), c = MakeProgram(3, ""),
                 d = MakeProgram(4, ""), e = MakeProgram(5, "");
  // Two dumps to the same program are two programs; junk and a globals dump are skipped.
  GlobalsRecord globals;
  SetGlobalsDefaults(globals);
  // The pair dump carries two programs, so four program messages give five programs. The first and
  // the fourth are both addressed to program 120, and the later must not replace the earlier.
  const std::string bytes = Dump(ProgramDumpMessage(a, 120, Flavour::AStation)) + "junk" +
                            Dump(ProgramPairDumpMessage(b, c, 10, 2, Flavour::KStation)) +
                            Dump(GlobalsDumpMessage(globals, Flavour::AStation)) +
                            Dump(ProgramDumpMessage(d, 120, Flavour::AStation)) +
                            Dump(CurrentSoundDumpMessage(e, Flavour::AStation));
  // The upper-case ending checks that the file type is recognised in any case.
  ws::test::WriteAll(dir / "Bank.SYX", bytes);
  std::vector<AStation> programs;
  ASSERT_TRUE(ProgramsOfFile(dir / "Bank.SYX", programs));
  ASSERT_EQ(programs.size(), 5u);
  const std::vector<AStation> expected = {a, b, c, d, e};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(programs[i].params, expected[i].params) << i;
  // A file with several dumps does not pass its own name on to its programs.
  EXPECT_EQ(ProgramName(programs[0]), "");

  // One dump alone is a program file: it takes the file's name.
  ws::test::WriteAll(dir / "Warm Pad.syx", Dump(ProgramDumpMessage(a, 100, Flavour::AStation)));
  ASSERT_TRUE(ProgramsOfFile(dir / "Warm Pad.syx", programs));
  // The list held five programs from the call before; reading a file replaces them and does not
  // add to them.
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(ProgramName(programs[0]), "Warm Pad");

  // This format stores the name itself, so the name must survive saving and loading.
  ASSERT_TRUE(SaveNativeProgramFile(dir / "Keys.vxp", MakeProgram(6, "Keys")));
  ASSERT_TRUE(ProgramsOfFile(dir / "Keys.vxp", programs));
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(ProgramName(programs[0]), "Keys");

  ws::test::WriteAll(dir / "Empty.syx", "no sysex here");
  const Status none = ProgramsOfFile(dir / "Empty.syx", programs);
  EXPECT_EQ(none.error, "no A-Station or K-Station program found in Empty.syx");
  // The program left from the previous file must be gone too, so a caller cannot mistake it for
  // something found here.
  EXPECT_TRUE(programs.empty());
  // This file was never written: the ending is judged before the file is opened, or the error
  // would speak of a missing file.
  EXPECT_EQ(ProgramsOfFile(dir / "notes.txt", programs).error, "notes.txt is not a .syx, .vxp or .asa file");
  // A known ending on a file that does not exist is an error as well.
  EXPECT_FALSE(ProgramsOfFile(dir / "missing.vxp", programs));
}

}  // namespace

// Takes the place of the main function that GoogleTest can supply, because Qt has to be set up
// before the first test runs.
int main(int argc, char** argv) {
  // Qt loads its SQL drivers as plugins, which needs an application object.
  QCoreApplication application(argc, argv);
  // Qt builds the application data folder from this name, and the default path of the database
  // lies in that folder.
  QCoreApplication::setApplicationName(QStringLiteral("Waystation"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
