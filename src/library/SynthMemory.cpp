/*
 * Tracks what is known of one synthesizer's programs, global settings and current sound, and keeps
 * all but the current sound in a JSON record. Open chooses the record and reads it; after that the
 * reporting methods store what was received, written or verified, emit a signal and, through
 * Changed, start a delayed save. An empty file_ means that nothing is saved. PairsToWrite and
 * ChangedOnSynth compare this knowledge with PC memory, and TakeRecordOf exchanges records when a
 * different synthesizer turns out to answer on the same port.
 */
#include "library/SynthMemory.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#include "library/DataFolders.h"
#include "library/PathText.h"
#include "model/PathUtf8.h"
#include "platform/FileAccess.h"

namespace ws {
namespace {

constexpr auto kFormat = "Waystation synthesizer memory";
constexpr int kVersion = 1;
// A record is about 110 kB; anything much larger is not one.
constexpr std::size_t kReadLimit = 4 << 20;
constexpr int kSaveDelayMs = 1000;

// Program returns a reference, so the answer for an invalid slot needs an object that outlives the
// call.
const KnownProgram kUnknownProgram{};

// Reads back the words of KnownByName. Unknown is not among them, as such entries are not saved;
// Read treats any other word as damage.
std::optional<KnownBy> ParseKnownBy(const QString& text) {
  for (KnownBy how : {KnownBy::Received, KnownBy::Written, KnownBy::Verified}) {
    if (text == KnownByName(how)) return how;
  }
  return std::nullopt;
}

template <std::size_t N>
bool ParseBytes(const QJsonValue& value, std::array<Byte, N>& out) {
  // fromHex skips characters that are not hex digits, so the length decides: N bytes need 2 * N
  // digits. On failure out is untouched.
  const QByteArray bytes = QByteArray::fromHex(value.toString().toLatin1());
  if (static_cast<std::size_t>(bytes.size()) != N) return false;
  std::copy_n(reinterpret_cast<const Byte*>(bytes.constData()), N, out.begin());
  return true;
}

template <std::size_t N>
QString HexOf(const std::array<Byte, N>& bytes) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), N).toHex());
}

}  // namespace

// These words are stored in the record files. Changing one makes Read take existing records for
// damaged.
QString KnownByName(KnownBy how) {
  switch (how) {
    case KnownBy::Unknown: break;
    case KnownBy::Received: return QStringLiteral("received");
    case KnownBy::Written: return QStringLiteral("written");
    case KnownBy::Verified: return QStringLiteral("verified");
  }
  return {};
}

// Programs go in pairs of an even slot and the next one, and the result holds the even slots: if
// only slot 5 differs, the list is {4}. A program not known counts as different. kProgramCount
// must be even, since slot + 1 is read as well.
std::vector<int> PairsToWrite(std::span<const AStation, kProgramCount> memory, const KnownPrograms& known) {
  std::vector<int> pairs;
  for (int slot = 0; slot < kProgramCount; slot += 2) {
    const auto differs = [&](int s) {
      const KnownProgram& k = known[static_cast<std::size_t>(s)];
      return !k.Known() || k.params != memory[static_cast<std::size_t>(s)].params;
    };
    if (differs(slot) || differs(slot + 1)) pairs.push_back(slot);
  }
  return pairs;
}

std::vector<int> ChangedOnSynth(const KnownPrograms& before, const KnownPrograms& now,
                                std::span<const AStation, kProgramCount> memory) {
  std::vector<int> changed;
  for (std::size_t slot = 0; slot < before.size(); ++slot) {
    const KnownProgram& was = before[slot];
    const KnownProgram& is = now[slot];
    // Three conditions: known both times, changed in between, and not equal to PC memory now. With
    // A before and B now, the slot is reported while PC memory holds A, but not when it already
    // holds B.
    if (was.Known() && is.Known() && was.params != is.params && is.params != memory[slot].params) {
      changed.push_back(static_cast<int>(slot));
    }
  }
  return changed;
}

std::filesystem::path SynthMemoryFolder() { return DataFolder() / "synthesizers"; }

std::filesystem::path SynthMemoryFile(const std::filesystem::path& folder, Flavour flavour, const QString& outputPort) {
  // ALSA lists a port as "Client:Port 128:0", and the numbers change as devices come and go;
  // JACK names a second client of a name "Client-01:Port", PipeWire "Client-<id>:Port", and
  // which one gets the number depends on who started first.
  static const QRegularExpression alsaNumbers(QStringLiteral("\\s+\\d+:\\d+$"));
  static const QRegularExpression clientNumber(QStringLiteral("-\\d+(?=:)"));
  // The changing numbers are removed before both the readable part and the hash are made:
  // "Synth-01:MIDI 1" and "Synth:MIDI 1 20:0" both become "Synth:MIDI 1" and share one record.
  QString port = outputPort;
  port.remove(alsaNumbers);
  port.remove(clientNumber);
  QString readable;
  for (QChar c : port) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                       c == u'-' || c == u'_' || c == u' ';
    readable += plain ? c : u'_';
  }
  // Trimmed after the cut, which can leave a space at the end. The hash is taken from the uncut
  // port, so names that differ only further on still get different files.
  readable = readable.left(60).trimmed();
  // Two ports whose names differ only in replaced characters must not share a record.
  const QByteArray hash = QCryptographicHash::hash(port.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
  const QString name = QStringLiteral("%1-station %2 %3.json")
                           .arg(QChar::fromLatin1(FlavourLetter(flavour)), readable, QString::fromLatin1(hash));
  return folder / PathOfText(name);
}

SynthMemory::SynthMemory(QObject* parent)
    : QObject(parent), now_([] { return QDateTime::currentSecsSinceEpoch(); }) {
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, [this] { SaveAndSay(); });
}

// The timer can no longer fire after this, so changes still waiting for it are written now.
SynthMemory::~SynthMemory() { SaveAndSay(); }

void SynthMemory::SaveAndSay() {
  // A failure is said through troubled.
  static_cast<void>(Save());
}

const KnownProgram& SynthMemory::Program(int slot) const {
  return IsValidSlot(slot) ? programs_[static_cast<std::size_t>(slot)] : kUnknownProgram;
}

void SynthMemory::Changed() {
  dirty_ = true;
  // A running timer is not restarted, so the delay counts from the first change and a steady
  // stream of changes cannot put the save off.
  if (!file_.empty() && !saveTimer_.isActive()) saveTimer_.start();
}

// params must point to kParamCount bytes. The time is renewed and the signal emitted even when the
// bytes are the same as before.
void SynthMemory::Set(int slot, KnownBy how, const Byte* params) {
  if (!IsValidSlot(slot)) return;
  KnownProgram& p = programs_[static_cast<std::size_t>(slot)];
  p.how = how;
  p.at = now_();
  std::copy_n(params, kParamCount, p.params.begin());
  Changed();
  emit programChanged(slot);
}

void SynthMemory::Received(int slot, const Byte* params) {
  // Anything heard shows that the synthesizer was there at this moment, whatever the slot; Lost
  // relies on it.
  lastHeard_ = std::chrono::steady_clock::now();
  Set(slot, KnownBy::Received, params);
}

void SynthMemory::Written(int slot, const Byte* params) {
  // Only the write time is noted, not lastHeard_: sending proves nothing about the other end. Lost
  // uses this time to judge whether the write can have arrived.
  if (IsValidSlot(slot)) writtenAt_[static_cast<std::size_t>(slot)] = std::chrono::steady_clock::now();
  Set(slot, KnownBy::Written, params);
}

// Forgets writes that the synthesizer may not have stored before it went away; received and
// verified entries stay. Say it is now 100 s, noticeDelay is 5 s, storeTime 2 s and the last
// message came at 97 s: aliveAt is max(95, 97) - 2 = 95, so a write at 96 is forgotten and one at
// 94 kept.
void SynthMemory::Lost(std::chrono::steady_clock::duration noticeDelay, std::chrono::steady_clock::duration storeTime) {
  const auto aliveAt = std::max(std::chrono::steady_clock::now() - noticeDelay, lastHeard_) - storeTime;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    if (programs_[i].how == KnownBy::Written && writtenAt_[i] > aliveAt) Forget(slot);
  }
  if (globals_.how == KnownBy::Written && globalsWrittenAt_ > aliveAt) ForgetGlobals();
}

// Confirms the bytes already stored, without changing them, and so needs a known program.
// Afterwards Lost no longer drops the entry.
void SynthMemory::Verified(int slot) {
  if (!IsValidSlot(slot) || !Program(slot).Known()) return;
  lastHeard_ = std::chrono::steady_clock::now();
  KnownProgram& p = programs_[static_cast<std::size_t>(slot)];
  p.how = KnownBy::Verified;
  p.at = now_();
  Changed();
  emit programChanged(slot);
}

void SynthMemory::Forget(int slot) {
  // A program that is already unknown causes neither a save nor a signal.
  if (!IsValidSlot(slot) || !Program(slot).Known()) return;
  programs_[static_cast<std::size_t>(slot)] = KnownProgram{};
  Changed();
  emit programChanged(slot);
}

// There is no call to Changed here or in the next two methods, because WriteTo leaves the current
// sound out of the record.
void SynthMemory::ReceivedCurrentSound(const Byte* params) {
  lastHeard_ = std::chrono::steady_clock::now();
  current_.how = KnownBy::Received;
  current_.at = now_();
  std::copy_n(params, kParamCount, current_.params.begin());
  emit currentSoundChanged();
}

void SynthMemory::WrittenCurrentSound(const Byte* params) {
  current_.how = KnownBy::Written;
  current_.at = now_();
  std::copy_n(params, kParamCount, current_.params.begin());
  emit currentSoundChanged();
}

void SynthMemory::ForgetCurrentSound() {
  if (!current_.Known()) return;
  current_ = {};
  emit currentSoundChanged();
}

void SynthMemory::ForgetGlobals() {
  if (globals_.how == KnownBy::Unknown) return;
  globals_ = {};
  Changed();
  emit globalsChanged();
}

void SynthMemory::ReceivedGlobals(const GlobalsRecord& globals) {
  lastHeard_ = std::chrono::steady_clock::now();
  globals_ = {KnownBy::Received, now_(), globals};
  Changed();
  emit globalsChanged();
}

void SynthMemory::WrittenGlobals(const GlobalsRecord& globals) {
  // Kept apart from globals_.at, which is in whole seconds of wall-clock time; Lost needs the
  // steady clock.
  globalsWrittenAt_ = std::chrono::steady_clock::now();
  globals_ = {KnownBy::Written, now_(), globals};
  Changed();
  emit globalsChanged();
}

// Goes through Changed, so the saved record is emptied too. The one reset signal stands in for a
// signal per program.
void SynthMemory::Clear() {
  programs_.fill({});
  globals_ = {};
  current_ = {};
  Changed();
  emit reset();
}

Status SynthMemory::Open(const QString& synth, const std::filesystem::path& file) {
  // Opening the same record again must not read it, or changes not saved yet would be lost.
  if (synth == synth_ && file == file_) return Status::Ok();
  // Has to run while file_ still names the old record; later the old changes would have nowhere to
  // go.
  SaveAndSay();
  synth_ = synth;
  saveTimer_.stop();
  programs_.fill({});
  globals_ = {};
  current_ = {};
  // The write and hearing times belong to the connection before and must not affect what Lost does
  // with the new record.
  writtenAt_.fill({});
  globalsWrittenAt_ = {};
  lastHeard_ = {};
  file_ = file;
  dirty_ = false;
  saveFailing_ = false;
  Status read = Status::Ok();
  std::error_code ec;
  // A file that does not exist is no error: the synthesizer just starts with nothing known.
  if (!file.empty() && std::filesystem::exists(file, ec)) read = Read(file);
  emit reset();
  if (!read) emit troubled(QString::fromStdString(read.error));
  return read;
}

Status SynthMemory::Read(const std::filesystem::path& file) {
  // A FIFO or a device in its place is refused without waiting on it, and never written over.
  std::string read;
  std::uintmax_t size = 0;
  // One byte more than the limit is asked for, so that a file that is too large shows up as such
  // in the size test below.
  if (const Status readable = ReadFilePrefix(file, kReadLimit + 1, read, size); !readable) {
    file_.clear();
    return Status::Fail("the record of the synthesizer's memory is left alone: " + readable.error);
  }
  const QByteArray bytes = QByteArray::fromStdString(read);
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  const QJsonObject root = doc.object();
  // Clears the entries read before the bad one, so that no half-read record is used. file_ stays
  // set, so the next save starts a new record under the old name. The added ".damaged" also keeps
  // OtherSynthFiles from finding the file, as its extension is no longer ".json".
  const auto damaged = [&](const std::string& why) {
    programs_.fill({});
    globals_ = {};
    // Set aside, not deleted: it may still tell someone what the synthesizer held.
    std::filesystem::path aside = file;
    aside += ".damaged";
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    return Status::Fail("the record of the synthesizer's memory was damaged (" + why + ") and is set aside as " +
                        Utf8Path(aside.filename()) + "; every program counts as unknown");
  };
  if (static_cast<std::size_t>(bytes.size()) > kReadLimit || !doc.isObject() || root.value(QStringLiteral("format")).toString() != kFormat) {
    return damaged("not a record");
  }
  if (root.value(QStringLiteral("version")).toInt() > kVersion) {
    // A newer build's record: leave it be, and do not write over it.
    file_.clear();
    return Status::Fail("the record of the synthesizer's memory was written by a newer Waystation; it is left alone");
  }
  // A record without this array yields no programs and no error; if a number occurs twice, the
  // later entry counts.
  for (const QJsonValue& v : root.value(QStringLiteral("programs")).toArray()) {
    const QJsonObject o = v.toObject();
    const int slot = SlotOfProgram(o.value(QStringLiteral("number")).toInt());
    const auto how = ParseKnownBy(o.value(QStringLiteral("how")).toString());
    KnownProgram p;
    if (!IsValidSlot(slot) || !how || !ParseBytes(o.value(QStringLiteral("params")), p.params)) {
      return damaged("a program entry is not readable");
    }
    p.how = *how;
    p.at = static_cast<qint64>(o.value(QStringLiteral("at")).toDouble());
    programs_[static_cast<std::size_t>(slot)] = p;
  }
  const QJsonObject g = root.value(QStringLiteral("globals")).toObject();
  // Missing globals are normal, as WriteTo leaves them out while they are unknown.
  if (!g.isEmpty()) {
    const auto how = ParseKnownBy(g.value(QStringLiteral("how")).toString());
    if (!how || !ParseBytes(g.value(QStringLiteral("bytes")), globals_.globals.bytes)) {
      return damaged("the global settings are not readable");
    }
    globals_.how = *how;
    globals_.at = static_cast<qint64>(g.value(QStringLiteral("at")).toDouble());
  }
  return Status::Ok();
}

// Takes the file as a parameter because it serves both Save, for file_, and TakeRecordOf, which
// puts the record under another name.
Status SynthMemory::WriteTo(const std::filesystem::path& file) const {
  QJsonArray programs;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    const KnownProgram& p = Program(slot);
    if (!p.Known()) continue;
    programs.append(QJsonObject{{QStringLiteral("number"), ProgramOfSlot(slot)},
                                {QStringLiteral("how"), KnownByName(p.how)},
                                {QStringLiteral("at"), static_cast<double>(p.at)},
                                {QStringLiteral("params"), HexOf(p.params)}});
  }
  QJsonObject root{{QStringLiteral("format"), QString::fromLatin1(kFormat)},
                   {QStringLiteral("version"), kVersion},
                   {QStringLiteral("programs"), programs}};
  if (globals_.Known()) {
    root.insert(QStringLiteral("globals"), QJsonObject{{QStringLiteral("how"), KnownByName(globals_.how)},
                                                       {QStringLiteral("at"), static_cast<double>(globals_.at)},
                                                       {QStringLiteral("bytes"), HexOf(globals_.globals.bytes)}});
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // QSaveFile replaces the old record only on commit, so a write that fails partway leaves that
  // record as it was.
  QSaveFile out(PathText(file));
  const bool saved = out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) >= 0 &&
                     out.commit();
  if (!saved) return Status::Fail("the record of the synthesizer's memory could not be saved: " + out.errorString().toStdString());
  return Status::Ok();
}

Status SynthMemory::Save() {
  saveTimer_.stop();
  if (!dirty_ || file_.empty()) return Status::Ok();
  if (Status saved = WriteTo(file_); !saved) {
    // Only the first of a row of failures is announced; a success ends the row. dirty_ stays true,
    // so the next change, Open or the destructor tries again.
    if (!std::exchange(saveFailing_, true)) emit troubled(QString::fromStdString(saved.error));
    return saved;
  }
  dirty_ = false;
  saveFailing_ = false;
  return Status::Ok();
}

std::vector<std::filesystem::path> SynthMemory::OtherSynthFiles() const {
  std::vector<std::filesystem::path> files;
  if (file_.empty()) return files;
  // For "x.json" the prefix is "x ~", which matches "x ~2.json" but not "x.json" itself.
  const std::string prefix = file_.stem().string() + " ~";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Sorted as text, so "~10" comes before "~2"; TakeRecordOf takes the first match in this order.
  std::sort(files.begin(), files.end());
  return files;
}

// For the case that another synthesizer answers on this port. The held values are what was known
// before its answer; globals and params are what it sent. The former record is put aside, and the
// one matching both the globals and the program in slot takes its place, or a new one is started.
SynthMemory::OtherRecord SynthMemory::TakeRecordOf(const KnownGlobals& heldGlobals, int slot, const KnownProgram& heldProgram,
                                                  const GlobalsRecord& globals, const ProgramParams& params) {
  if (!IsValidSlot(slot)) return OtherRecord::NotKept;
  // The record as it was before the synthesizer connected now answered.
  globals_ = heldGlobals;
  programs_[static_cast<std::size_t>(slot)] = heldProgram;
  std::filesystem::path found;
  KnownPrograms foundPrograms{};
  KnownGlobals foundGlobals;
  for (const std::filesystem::path& other : OtherSynthFiles()) {
    // A separate object reads each candidate, so this one's state is untouched until a match is
    // found. Nothing changes in it after Open, so its destructor saves nothing.
    SynthMemory candidate;
    // One that cannot be read is set aside by the read and skipped.
    if (!candidate.Open(synth_, other)) continue;
    const KnownProgram& p = candidate.Program(slot);
    if (candidate.globals_.Known() && candidate.globals_.globals == globals && p.Known() && p.params == params) {
      found = other;
      foundPrograms = candidate.programs_;
      foundGlobals = candidate.globals_;
      break;
    }
  }
  const bool knowsSomething =
      globals_.Known() || std::any_of(programs_.begin(), programs_.end(), [](const KnownProgram& p) { return p.Known(); });
  if (knowsSomething && !file_.empty()) {
    // Written where the one taken was, else under the first free name: no record is lost.
    std::filesystem::path aside = found;
    // Runs only when no record matched. Numbering starts at 2: with "x ~2.json" there, the next is
    // "x ~3.json".
    for (int n = 2; aside.empty(); ++n) {
      std::filesystem::path next = file_;
      next.replace_filename(file_.stem().string() + " ~" + std::to_string(n) + ".json");
      std::error_code ec;
      if (!std::filesystem::exists(next, ec)) aside = next;
    }
    if (Status kept = WriteTo(aside); !kept) {
      emit troubled(QString::fromStdString(kept.error));
      // Leaves before the state is replaced, so the former synthesizer's entries are still held
      // here.
      return OtherRecord::NotKept;
    }
  } else if (!found.empty()) {
    std::error_code ec;
    std::filesystem::remove(found, ec);
  }
  programs_ = foundPrograms;
  globals_ = foundGlobals;
  // These times describe writes to the former synthesizer and would mislead Lost about the entries
  // just taken over.
  writtenAt_.fill({});
  globalsWrittenAt_ = {};
  if (found.empty()) {
    // What it just sent is all that is known of this one.
    globals_ = {KnownBy::Received, now_(), globals};
    KnownProgram& p = programs_[static_cast<std::size_t>(slot)];
    p = {KnownBy::Received, now_(), params};
  }
  // Marks the exchanged contents for saving, as file_ still holds the former record.
  Changed();
  emit reset();
  return found.empty() ? OtherRecord::Started : OtherRecord::Found;
}

}  // namespace ws
