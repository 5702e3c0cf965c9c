// sounds add|find|similar|export|stats: the sound database from the command line, the same file
// the window keeps (or the one --db names).

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Json.h"
#include "explore/Similarity.h"
#include "explore/SoundFilter.h"
#include "files/FileKind.h"
#include "files/ProgramFiles.h"
#include "model/Categories.h"
#include "model/Globals.h"
#include "sounds/SoundFiles.h"
#include "sounds/SoundStore.h"
#include "sysex/SysEx.h"

namespace ws::cli {
namespace {
namespace fs = std::filesystem;

// QString holds UTF-16 while the JSON writer and the streams here take bytes; toStdString encodes
// as UTF-8, so accented names survive.
std::string Utf8(const QString& text) { return text.toStdString(); }

// The JSON output uses this form: Qt::UTC makes the text independent of the machine's time zone,
// so 0 becomes 1970-01-01T00:00:00Z.
std::string IsoTime(qint64 secondsSince1970) {
  return Utf8(QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC).toString(Qt::ISODate));
}

// The table uses this form, in the reader's own time zone, so the day can differ from IsoTime's:
// 23:30 UTC on 1 May shows as 2 May two hours east of it.
std::string LocalDay(qint64 secondsSince1970) {
  return Utf8(QDateTime::fromSecsSinceEpoch(secondsSince1970).toString(QStringLiteral("yyyy-MM-dd")));
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, and bytes above 0x7F are
  // negative where char is signed, hence the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The key is the name's index in CategoryNames, so the order of that table decides the result. The
// whole name must match, ignoring case; on a miss the error lists every accepted name.
std::int32_t CategoryKey(const std::string& name) {
  for (std::size_t key = 0; key < CategoryNames.size(); ++key) {
    if (Lower(std::string(CategoryNames[key])) == Lower(name)) return static_cast<std::int32_t>(key);
  }
  std::string known;
  for (std::string_view n : CategoryNames) known += (known.empty() ? "" : ", ") + std::string(n);
  throw UsageError("--category takes one of " + known + ", not '" + name + "'");
}

// A store that closed itself on an error says why.
void CheckOpen(const SoundStore& store) {
  // The store's calls hand back plain results, so the commands run this after them and before
  // using what came back. Otherwise an empty result from a store that had closed would read as
  // "nothing found".
  if (!store.IsOpen()) throw Failed(store.status().error);
}

// The database --db names, or the window's.
std::unique_ptr<SoundStore> OpenStore(const Args& args) {
  const auto db = args.Value("--db");
  // Another command may be writing: this one waits its turn, and says so.
  SoundLockWait wait;
  // The notice goes to stderr, so stdout still holds nothing but the JSON or the table.
  wait.waiting = [](const QString& text) { std::cerr << text.toStdString() << "\n"; };
  // The constructor reports trouble only through the store's state, so CheckOpen follows at once
  // and callers receive a store that opened.
  auto store = std::make_unique<SoundStore>(db ? QString::fromStdString(*db) : SoundStore::DefaultPath(), wait);
  CheckOpen(*store);
  return store;
}

// Elements of an array have no key, so each is written with an empty one. An empty list still
// gives an empty array, which keeps the field present in every object.
void StringArray(JsonWriter& json, std::string_view key, const QStringList& items) {
  json.BeginArray(key);
  for (const QString& item : items) json.String({}, Utf8(item));
  json.EndArray();
}

// positional[0] is the word "add" itself, so files start at index 1 and fewer than two entries
// means no file was named. An unreadable file is only noted, but a store that closes ends the
// whole run.
void Add(const Args& args) {
  if (args.positional.size() < 2) throw UsageError("sounds add takes one or more files");
  const auto opened = OpenStore(args);
  SoundStore& store = *opened;
  // A file that cannot be read is named and the others are still added.
  std::vector<std::string> unread;
  for (std::size_t i = 1; i < args.positional.size(); ++i) {
    const fs::path path = args.positional[i];
    std::vector<AStation> programs;
    if (Status s = ProgramsOfFile(path, programs); !s) {
      unread.push_back(s.error);
      continue;
    }
    std::error_code ec;
    // The source is recorded as an absolute path so that it doesn't depend on the working
    // directory. With the error_code overload a failed lookup sets ec instead of throwing a
    // filesystem error, and the path as typed is used.
    const fs::path absolute = fs::absolute(path, ec);
    const RecordResult r =
        store.Record(programs, QString::fromStdString((ec ? path : absolute).string()));
    // This comes before the counts are printed, so a recording that closed the store is never
    // reported as done.
    CheckOpen(store);
    std::cout << path.filename().string() << ": " << r.programs << " programs, " << r.newSounds
              << " new sounds, " << r.newNames << " new names\n";
  }
  // Thrown only after the loop, so the command still ends as failed although the readable files
  // were recorded.
  if (!unread.empty()) throw Failed(std::move(unread));
}

// The store does the text, category and favourites search; --where then narrows that result in
// memory. The category and the expression are checked before OpenStore, so a typing mistake is
// reported without waiting for the database.
void Find(const Args& args) {
  SoundQuery query;
  for (std::size_t i = 1; i < args.positional.size(); ++i) {
    // Separate words become one query: find warm pad searches for "warm pad". With no words the
    // text stays empty and only the options restrict the search.
    if (i > 1) query.text += QLatin1Char(' ');
    query.text += QString::fromStdString(args.positional[i]);
  }
  if (const auto category = args.Value("--category")) query.category = CategoryKey(*category);
  query.favouritesOnly = args.Has("--favourites");
  std::optional<explore::SoundFilter> where;
  if (const auto expression = args.Value("--where")) {
    auto compiled = explore::SoundFilter::Compile(*expression);
    if (!compiled) throw UsageError("--where: " + compiled.error());
    where = std::move(*compiled);
  }
  const auto opened = OpenStore(args);
  SoundStore& store = *opened;
  std::vector<SoundSummary> found = store.Find(query);
  CheckOpen(store);
  // The filter needs parameters, which are fetched separately from the summaries, so the two are
  // joined by id. If Find gave 3, 5 and 9 and the filter matches 5, 9 and 12, then 5 and 9 remain,
  // in Find's order; 12 isn't added.
  if (where) {
    std::set<SoundId> matching;
    for (const SoundParameters& sound : store.AllParameters()) {
      if (where->Matches(sound.params)) matching.insert(sound.id);
    }
    // Without this check, a read that failed would leave the set empty and erase every result,
    // ending in "No sound matches".
    CheckOpen(store);
    std::erase_if(found, [&](const SoundSummary& s) { return matching.count(s.id) == 0; });
  }

  // This branch comes before the test for an empty result, so a script gets an empty array rather
  // than a sentence.
  if (args.Has("--json")) {
    JsonWriter json;
    json.BeginArray();
    for (const SoundSummary& s : found) {
      json.BeginObject();
      json.Number("id", s.id);
      json.String("name", Utf8(s.name));
      StringArray(json, "names", s.names);
      json.String("category", std::string(CategoryName(s.category)));
      json.String("mode", Utf8(s.mode));
      json.Bool("favourite", s.favourite);
      StringArray(json, "tags", s.tags);
      json.String("note", Utf8(s.note));
      json.Number("seen", s.seenCount);
      json.String("first_seen", IsoTime(s.firstSeen));
      json.String("last_seen", IsoTime(s.lastSeen));
      StringArray(json, "sources", s.sources);
      json.EndObject();
    }
    json.EndArray();
    std::cout << json.Text() << "\n";
    return;
  }
  if (found.empty()) {
    std::cout << "No sound matches\n";
    return;
  }
  // The widths here must match those of the row format below. They are minimums counted in bytes,
  // so a long name pushes its row to the right and one with accented letters is padded a little
  // short.
  std::printf("%-6s %-1s %-24s %-13s %-4s %4s  %-10s  %s\n", "ID", "*", "Name", "Category", "Mode",
              "Seen", "First seen", "Tags");
  for (const SoundSummary& s : found) {
    // The cast matches %lld whatever integer type SoundId is. The temporary strings behind c_str()
    // live until the end of the full expression, so they are still valid while printf runs.
    std::printf("%-6lld %-1s %-24s %-13s %-4s %4d  %-10s  %s\n", static_cast<long long>(s.id),
                s.favourite ? "*" : "", Utf8(s.name).c_str(),
                std::string(CategoryName(s.category)).c_str(), Utf8(s.mode).c_str(), s.seenCount,
                LocalDay(s.firstSeen).c_str(), Utf8(s.tags.join(QStringLiteral(", "))).c_str());
  }
}

// A positive whole number as the whole text, or 0.
long long PositiveNumber(const std::string& text) {
  // stoll stops at the first character that isn't part of the number, so used tells whether all of
  // the text was read: "12" gives used 2 of 2 and returns 12, "12a" gives 2 of 3 and returns 0.
  // Text without digits or too large for long long throws and also returns 0.
  std::size_t used = 0;
  long long number = 0;
  try {
    number = std::stoll(text, &used);
  } catch (const std::exception&) {
    return 0;
  }
  return used == text.size() && number > 0 ? number : 0;
}

// The sounds nearest to a program file or to a sound of the database, the sound itself left out.
void Similar(const Args& args) {
  if (args.positional.size() != 2) throw UsageError("sounds similar takes one .syx or .vxp file or one sound id");
  const std::string& query = args.positional[1];
  // The argument is taken as an id only when it isn't one of the two file kinds. PositiveNumber
  // never returns a valid id of 0, so 0 can stand for "no id".
  const FileKind kind = KindOfFile(query);
  const bool isFile = kind == FileKind::SysEx || kind == FileKind::NativeProgram;
  const SoundId queryId = isFile ? 0 : PositiveNumber(query);
  if (!isFile && queryId == 0) throw UsageError("'" + query + "' is neither a .syx or .vxp file nor a sound id");
  std::size_t count = 20;
  if (const auto text = args.Value("--count")) {
    count = static_cast<std::size_t>(PositiveNumber(*text));
    if (count == 0) throw UsageError("--count takes a whole number from 1, not '" + *text + "'");
  }
  AStation program;
  // The file is loaded before the database is opened, so a bad file fails without waiting for the
  // lock.
  if (isFile) {
    Check(kind == FileKind::SysEx ? LoadSysExProgramFile(query, program) : LoadNativeProgramFile(query, program));
  }
  const auto opened = OpenStore(args);
  SoundStore& store = *opened;
  if (!isFile) {
    const auto sound = store.Program(queryId);
    // Checked before the test for an empty result, so a store error isn't reported as an unknown
    // id.
    CheckOpen(store);
    if (!sound) throw Failed("no sound with id " + std::to_string(queryId));
    program = *sound;
  }
  const std::vector<SoundParameters> sounds = store.AllParameters();
  CheckOpen(store);

  // ids and prints grow together, so the same index means the same sound in both. Skipping a sound
  // must skip both, or the neighbours would be given the wrong ids.
  std::vector<SoundId> ids;
  std::vector<explore::SoundPrint> prints;
  AStation candidate;
  for (const SoundParameters& sound : sounds) {
    // The sound itself is recognised by equal parameters, not by id. That also works for a file,
    // which has no id, and leaves out its sound if the database already holds it under another
    // name.
    if (sound.params == program.params) continue;
    candidate.params = sound.params;
    ids.push_back(sound.id);
    prints.push_back(explore::PrintOf(candidate));
  }
  const std::vector<explore::Neighbour> nearest = explore::Nearest(explore::PrintOf(program), prints, count);
  std::vector<SoundId> nearestIds;
  // A neighbour's index counts into prints, so ids turns it back into a sound: index 2 is ids[2],
  // whatever was skipped before it.
  for (const explore::Neighbour& n : nearest) nearestIds.push_back(ids[n.index]);
  const std::vector<SoundSummary> summaries = store.Summaries(nearestIds);
  CheckOpen(store);
  // Summaries leaves out a sound gone meanwhile, so each row finds its distance by id.
  const auto distanceOf = [&](SoundId id) {
    // nearestIds and nearest share their order, so the position of the id is the position of its
    // distance. The id must come from nearestIds, as those of the summaries do; for another one
    // the position would lie past the end.
    const auto at = std::find(nearestIds.begin(), nearestIds.end(), id) - nearestIds.begin();
    return nearest[static_cast<std::size_t>(at)].distance;
  };

  if (args.Has("--json")) {
    JsonWriter json;
    json.BeginArray();
    for (const SoundSummary& s : summaries) {
      json.BeginObject();
      json.Number("id", s.id);
      json.Decimal("distance", distanceOf(s.id));
      json.String("name", Utf8(s.name));
      json.String("category", std::string(CategoryName(s.category)));
      json.String("mode", Utf8(s.mode));
      json.EndObject();
    }
    json.EndArray();
    std::cout << json.Text() << "\n";
    return;
  }
  // Also reached when the database holds only sounds with the same parameters as the query.
  if (summaries.empty()) {
    std::cout << "No other sound\n";
    return;
  }
  std::printf("%-6s %-8s %-24s %-13s %s\n", "ID", "Distance", "Name", "Category", "Mode");
  for (const SoundSummary& s : summaries) {
    std::printf("%-6lld %-8.4f %-24s %-13s %s\n", static_cast<long long>(s.id), distanceOf(s.id),
                Utf8(s.name).c_str(), std::string(CategoryName(s.category)).c_str(), Utf8(s.mode).c_str());
  }
}

// The options and ids are checked first, then all sounds are fetched, and only then is anything
// written. An unknown id therefore leaves no partial export behind.
void Export(const Args& args) {
  const auto out = args.Value("-o");
  if (!out) throw UsageError("sounds export needs -o FILE");
  const FileKind kind = KindOfFile(*out);
  if (kind != FileKind::SysEx && kind != FileKind::Library) throw UsageError("sounds export writes a .syx or .asa file");
  if (args.positional.size() < 2) throw UsageError("sounds export takes one or more sound ids");
  // One entry is the word "export", hence the minus 1. The limit also protects the copy into the
  // library below, which has exactly kProgramCount slots.
  if (args.positional.size() - 1 > kProgramCount) {
    throw UsageError("sounds export takes at most 400 sounds");
  }
  // Only the SysEx branch uses the flavour, but it is read here so that a bad choice is reported
  // before the database is opened.
  const Flavour flavour = args.ChosenFlavour();
  std::vector<SoundId> ids;
  for (std::size_t i = 1; i < args.positional.size(); ++i) {
    const std::string& text = args.positional[i];
    std::size_t used = 0;
    long long id = 0;
    try {
      id = std::stoll(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // Both tests are needed: for empty text used and size are both 0, and only the id, still 0,
    // refuses it. "7x" fails the first test, with used 1 of 2.
    if (used != text.size() || id <= 0) throw UsageError("'" + text + "' is not a sound id");
    ids.push_back(id);
  }
  const auto opened = OpenStore(args);
  SoundStore& store = *opened;
  std::vector<AStation> programs;
  // Programs keep the order of the ids on the command line, which decides their slots; an id given
  // twice is exported twice.
  for (SoundId id : ids) {
    const auto program = store.Program(id);
    CheckOpen(store);
    if (!program) throw Failed("no sound with id " + std::to_string(id));
    programs.push_back(*program);
  }

  if (kind == FileKind::SysEx) {
    std::string bytes;
    // The file is the dump messages one after another, each addressed to the program number of its
    // slot, so the sounds fill consecutive programs from the first.
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const Bytes m = ProgramDumpMessage(programs[i], ProgramOfSlot(static_cast<int>(i)), flavour);
      bytes.append(reinterpret_cast<const char*>(m.data()), m.size());
    }
    Check(WriteFileAtomically(*out, bytes));
  } else {
    GlobalsRecord globals;
    SetGlobalsDefaults(globals);
    std::vector<AStation> library(kProgramCount);
    // A library is saved with all its slots, so every one is initialised first and those after the
    // last exported sound stay initial programs.
    for (AStation& slot : library) InitProgram(slot);
    std::copy(programs.begin(), programs.end(), library.begin());
    Check(SaveLibrary(*out, globals, ConstProgramMemorySpan(library.data(), kProgramCount)));
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(*out, ec);
  // At least one id was required, so size() - 1 can't be negative. Three sounds occupy slots 0 to
  // 2 and are reported as a range from ProgramOfSlot(0) to ProgramOfSlot(2); a single one is
  // reported by its number alone.
  const int last = ProgramOfSlot(static_cast<int>(programs.size()) - 1);
  std::cout << programs.size() << (programs.size() == 1 ? " sound" : " sounds") << " written to "
            << (ec ? fs::path(*out) : absolute).string() << " as program"
            << (programs.size() == 1 ? " " + std::to_string(last)
                                     : "s " + std::to_string(ProgramOfSlot(0)) + "-" + std::to_string(last))
            << "\n";
}

// The one positional allowed is the word "stats" itself.
void Stats(const Args& args) {
  if (args.positional.size() != 1) throw UsageError("sounds stats takes no arguments");
  const auto opened = OpenStore(args);
  SoundStore& store = *opened;
  const SoundStats stats = store.Stats();
  CheckOpen(store);
  if (args.Has("--json")) {
    JsonWriter json;
    json.BeginObject();
    json.String("database", Utf8(store.Path()));
    json.Number("sounds", stats.sounds);
    json.Number("names", stats.names);
    json.Number("favourites", stats.favourites);
    json.Number("tagged", stats.tagged);
    json.Number("sources", stats.sources);
    json.Number("programs_seen", stats.arrivals);
    json.BeginObject("categories");
    // byCategory holds numeric keys, which become the names that --category accepts only through
    // CategoryName.
    for (const auto& [key, count] : stats.byCategory) json.Number(CategoryName(key), count);
    json.EndObject();
    json.EndObject();
    std::cout << json.Text() << "\n";
    return;
  }
  // The path comes from the store rather than from --db, so the default location is shown too.
  std::cout << "Database: " << Utf8(store.Path()) << "\n"
            << "Sounds: " << stats.sounds << "\n"
            << "Names: " << stats.names << "\n"
            << "Favourites: " << stats.favourites << "\n"
            << "Tagged: " << stats.tagged << "\n"
            << "Sources: " << stats.sources << "\n"
            << "Programs seen: " << stats.arrivals << "\n";
  for (const auto& [key, count] : stats.byCategory) {
    std::cout << "  " << CategoryName(key) << ": " << count << "\n";
  }
}

}  // namespace

void RunSounds(const Args& args) {
  if (args.positional.empty()) throw UsageError("sounds needs add, find, similar, export or stats");
  const std::string& what = args.positional[0];
  using Run = void (*)(const Args&);
  // Choosing the command before Qt is set up lets an unknown word fail early. The last else
  // throws, so run is never null when it is called.
  Run run = nullptr;
  if (what == "add") run = Add;
  else if (what == "find") run = Find;
  else if (what == "similar") run = Similar;
  else if (what == "export") run = Export;
  else if (what == "stats") run = Stats;
  else throw UsageError("unknown sounds command '" + what + "'");

  // Qt loads its SQL driver as a plugin, which takes an application object; the name places
  // the default database where the window keeps it.
  static int argc = 1;
  // QCoreApplication keeps references to argc and argv for its whole life, so both are static. The
  // name is an array because argv needs writable char pointers, which a string literal doesn't
  // give.
  static char name[] = "waystation-cli";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> application;
  // Qt allows one application object at a time, so an existing one is used. One created here lives
  // until this function returns, after the command has closed its store.
  if (QCoreApplication::instance() == nullptr) {
    application = std::make_unique<QCoreApplication>(argc, argv);
  }
  // This must come before run, because OpenStore asks for the default path, and it stands outside
  // the if so that an already existing application gets the name too.
  QCoreApplication::setApplicationName(QStringLiteral("Waystation"));
  run(args);
}

}  // namespace ws::cli
