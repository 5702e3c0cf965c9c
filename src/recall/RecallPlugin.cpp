// Waystation Recall: an LV2 plugin that keeps one sound in the song's state and writes it to the
// synthesizer as a current-sound dump on its MIDI output, or takes the synthesizer's current sound
// from its MIDI input.
//
// run() neither allocates, locks nor does I/O: the dump and the request are encoded outside it
// (instantiate, restore, the worker) into fixed buffers, and a reply assembled in run() is parsed
// by the worker. The sound as the state holds it is guarded by a mutex that only the non-realtime
// calls (save, restore, the worker) take.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "model/AStation.h"
#include "model/Flavour.h"
#include "recall/RecallStatus.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"

namespace ws::recall {
namespace {

enum Port : uint32_t {
  MidiIn = 0,
  MidiOut = 1,
  SendNow = 2,
  SendOnOpen = 3,
  SendBeforePlay = 4,
  Take = 5,
  StatusOut = 6,
};

struct Urids {
  LV2_URID atomChunk, atomInt, atomString, atomFloat, atomDouble, atomObject, atomBlank, atomSequence;
  LV2_URID midiEvent, timePosition, timeSpeed;
  LV2_URID program, name, category, flavour, stateVersion;
};

// The sound the state keeps.
struct Sound {
  AStation record;
  Flavour flavour = Flavour::AStation;
};

using Dump = std::array<Byte, kProgramDumpSize>;

// What run() hands the worker: the job's kind, then its bytes.
enum class Job : Byte {
  ParseReply = 1,  // a reply to the current-sound request, F0 .. F7
};

struct ReplyJob {
  Job kind = Job::ParseReply;
  Byte reply[kProgramDumpSize];
};

// What the worker answers for an assembled reply.
struct TakeAnswer {
  bool taken = false;
  Flavour flavour = Flavour::AStation;
  Dump dump{};
};

struct Recall {
  const LV2_Worker_Schedule* schedule = nullptr;
  Urids urids{};
  double sampleRate = 48000;

  const LV2_Atom_Sequence* midiIn = nullptr;
  LV2_Atom_Sequence* midiOut = nullptr;
  const float* sendNow = nullptr;
  const float* sendOnOpen = nullptr;
  const float* sendBeforePlay = nullptr;
  const float* take = nullptr;
  float* statusOut = nullptr;

  // Held by save, restore and the worker only.
  std::mutex soundLock;
  bool hasStoredSound = false;
  Sound stored;

  // The realtime side. restore() writes these too: a host never restores while run() runs.
  bool hasSound = false;
  Dump dump{};
  Flavour dumpFlavour = Flavour::AStation;
  Status status = Status::Empty;
  bool openSendArmed = false;  // a restored sound waits for the first run() after activation
  bool firstRunDone = false;
  bool sentSinceStored = false;
  bool lastSendNow = false;
  bool lastTake = false;
  bool rolling = false;
  // The request each flavour's device answers, encoded at instantiate.
  std::array<Byte, kRequestSize> requestA{};
  std::array<Byte, kRequestSize> requestK{};
  // A take: whether it waits for the reply, for how many frames more, and the reply so far.
  bool taking = false;
  uint64_t takeFramesLeft = 0;
  bool collecting = false;
  std::size_t replyLength = 0;
  ReplyJob job{};  // the reply, assembled across input events, as the worker gets it
};

bool IsOn(const float* control) { return control && *control > 0.5f; }

template <std::size_t N>
std::array<Byte, N> Encoded(const Bytes& message) {
  std::array<Byte, N> out{};
  std::copy_n(message.begin(), N, out.begin());
  return out;
}

Dump EncodeDump(const Sound& sound) {
  return Encoded<kProgramDumpSize>(CurrentSoundDumpMessage(sound.record, sound.flavour));
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
  const LV2_URID_Map* map = nullptr;
  const LV2_Worker_Schedule* schedule = nullptr;
  for (int i = 0; features && features[i]; ++i) {
    if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>(features[i]->data);
    if (std::strcmp(features[i]->URI, LV2_WORKER__schedule) == 0)
      schedule = static_cast<const LV2_Worker_Schedule*>(features[i]->data);
  }
  if (!map || !schedule) return nullptr;
  auto* self = new (std::nothrow) Recall;
  if (!self) return nullptr;
  self->schedule = schedule;
  self->sampleRate = rate > 0 ? rate : 48000;
  auto id = [map](const char* uri) { return map->map(map->handle, uri); };
  self->urids = Urids{id(LV2_ATOM__Chunk), id(LV2_ATOM__Int), id(LV2_ATOM__String), id(LV2_ATOM__Float),
                      id(LV2_ATOM__Double), id(LV2_ATOM__Object), id(LV2_ATOM__Blank), id(LV2_ATOM__Sequence),
                      id(LV2_MIDI__MidiEvent), id(LV2_TIME__Position), id(LV2_TIME__speed),
                      id(kProgramKey), id(kNameKey), id(kCategoryKey), id(kFlavourKey), id(kStateVersionKey)};
  self->requestA = Encoded<kRequestSize>(CurrentSoundRequestMessage(Flavour::AStation));
  self->requestK = Encoded<kRequestSize>(CurrentSoundRequestMessage(Flavour::KStation));
  return self;
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
  auto* self = static_cast<Recall*>(handle);
  switch (port) {
    case MidiIn: self->midiIn = static_cast<const LV2_Atom_Sequence*>(data); break;
    case MidiOut: self->midiOut = static_cast<LV2_Atom_Sequence*>(data); break;
    case SendNow: self->sendNow = static_cast<const float*>(data); break;
    case SendOnOpen: self->sendOnOpen = static_cast<const float*>(data); break;
    case SendBeforePlay: self->sendBeforePlay = static_cast<const float*>(data); break;
    case Take: self->take = static_cast<const float*>(data); break;
    case StatusOut: self->statusOut = static_cast<float*>(data); break;
    default: break;
  }
}

void Activate(LV2_Handle handle) {
  auto* self = static_cast<Recall*>(handle);
  self->firstRunDone = false;
  self->rolling = false;
}

// Appends one whole MIDI message at frame 0, or nothing when the buffer cannot hold all of it.
bool Append(Recall& self, uint32_t capacity, const Byte* bytes, uint32_t size) {
  // The capacity is read as the whole buffer, header included: the stricter of the readings hosts use.
  if (capacity < sizeof(LV2_Atom)) return false;
  struct {
    LV2_Atom_Event event;
    Byte body[kProgramDumpSize];
  } message{};
  message.event.time.frames = 0;
  message.event.body.type = self.urids.midiEvent;
  message.event.body.size = size;
  std::memcpy(message.body, bytes, size);
  return lv2_atom_sequence_append_event(self.midiOut, capacity - static_cast<uint32_t>(sizeof(LV2_Atom)),
                                        &message.event) != nullptr;
}

void Listen(Recall& self, const LV2_Atom_Event& event) {
  if (event.body.type != self.urids.midiEvent || !self.taking) return;
  const auto* bytes = static_cast<const Byte*>(LV2_ATOM_BODY_CONST(&event.body));
  for (uint32_t i = 0; i < event.body.size; ++i) {
    const Byte b = bytes[i];
    if (b >= 0xF8) continue;  // realtime bytes may sit inside a SysEx message
    if (b == kSysExStart) {
      self.collecting = true;
      self.replyLength = 0;
    } else if (!self.collecting) {
      continue;
    } else if (b > 0x7F && b != kSysExEnd) {
      self.collecting = false;  // a status byte ends the message unfinished
      continue;
    }
    if (self.replyLength == kProgramDumpSize) {
      self.collecting = false;  // longer than a current-sound dump: not the reply
      continue;
    }
    self.job.reply[self.replyLength++] = b;
    if (b != kSysExEnd) continue;
    self.collecting = false;
    // Only a current-sound dump answers; the worker checks the rest.
    if (self.replyLength == kProgramDumpSize && self.job.reply[kSysExHeaderSize] == CurrentSoundDump) {
      if (self.schedule->schedule_work(self.schedule->handle, sizeof self.job, &self.job) == LV2_WORKER_SUCCESS) {
        self.taking = false;
      }
    }
  }
}

void FollowTransport(Recall& self, const LV2_Atom_Event& event, bool& started) {
  const LV2_Atom& body = event.body;
  if (body.type != self.urids.atomObject && body.type != self.urids.atomBlank) return;
  const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&body);
  if (object->body.otype != self.urids.timePosition) return;
  const LV2_Atom* speed = nullptr;
  lv2_atom_object_get(object, self.urids.timeSpeed, &speed, 0);
  if (!speed) return;
  double value = 0;
  if (speed->type == self.urids.atomFloat) value = reinterpret_cast<const LV2_Atom_Float*>(speed)->body;
  else if (speed->type == self.urids.atomDouble) value = reinterpret_cast<const LV2_Atom_Double*>(speed)->body;
  else return;
  const bool nowRolling = value != 0;
  if (nowRolling && !self.rolling) started = true;
  self.rolling = nowRolling;
}

void SendDump(Recall& self, uint32_t capacity) {
  if (!self.hasSound) {
    self.status = Status::Failed;
    return;
  }
  if (!Append(self, capacity, self.dump.data(), static_cast<uint32_t>(self.dump.size()))) {
    self.status = Status::Failed;  // never a cut message
    return;
  }
  self.status = Status::Sent;
  self.sentSinceStored = true;
}

void StartTake(Recall& self, uint32_t capacity) {
  const auto& request = self.dumpFlavour == Flavour::KStation ? self.requestK : self.requestA;
  if (!Append(self, capacity, request.data(), static_cast<uint32_t>(request.size()))) {
    self.status = Status::Failed;
    return;
  }
  self.taking = true;
  self.collecting = false;
  self.replyLength = 0;
  self.takeFramesLeft = static_cast<uint64_t>(self.sampleRate * kTakeReplySeconds);
  self.status = Status::Sending;
}

void Run(LV2_Handle handle, uint32_t frames) {
  auto* self = static_cast<Recall*>(handle);
  if (!self->midiOut) return;
  const uint32_t capacity = self->midiOut->atom.size;
  self->midiOut->atom.type = self->urids.atomSequence;
  self->midiOut->atom.size = sizeof(LV2_Atom_Sequence_Body);
  self->midiOut->body.unit = 0;
  self->midiOut->body.pad = 0;

  bool transportStarted = false;
  if (self->midiIn) {
    LV2_ATOM_SEQUENCE_FOREACH(self->midiIn, event) {
      Listen(*self, *event);
      FollowTransport(*self, *event, transportStarted);
    }
  }

  const bool sendNow = IsOn(self->sendNow);
  const bool take = IsOn(self->take);
  bool openSend = false;
  if (!self->firstRunDone) {
    // A trigger the song saved as pressed is no press: only a rise after the first cycle counts.
    self->firstRunDone = true;
    self->lastSendNow = sendNow;
    self->lastTake = take;
    openSend = self->openSendArmed && IsOn(self->sendOnOpen);
    self->openSendArmed = false;
  }
  const bool sendNowRose = sendNow && !self->lastSendNow;
  self->lastSendNow = sendNow;
  const bool takeRose = take && !self->lastTake;
  self->lastTake = take;
  const bool playSend = transportStarted && IsOn(self->sendBeforePlay) && self->hasSound && !self->sentSinceStored;

  if (takeRose) {
    StartTake(*self, capacity);
  } else if (openSend || sendNowRose || playSend) {
    SendDump(*self, capacity);
  }

  if (self->taking) {
    if (self->takeFramesLeft <= frames) {
      self->taking = false;
      self->status = Status::NoSynthesizer;
    } else {
      self->takeFramesLeft -= frames;
    }
  }
  if (self->statusOut) *self->statusOut = static_cast<float>(static_cast<int>(self->status));
}

void Cleanup(LV2_Handle handle) { delete static_cast<Recall*>(handle); }

// The worker: parses an assembled reply and makes it the stored sound.
LV2_Worker_Status Work(LV2_Handle handle, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle target,
                       uint32_t size, const void* data) {
  auto* self = static_cast<Recall*>(handle);
  if (size != sizeof(ReplyJob) || static_cast<const Byte*>(data)[0] != static_cast<Byte>(Job::ParseReply)) {
    return LV2_WORKER_ERR_UNKNOWN;
  }
  ReplyJob job;
  std::memcpy(&job, data, sizeof job);
  TakeAnswer answer;
  const auto parsed = ParseMessage(std::span<const Byte>(job.reply, sizeof job.reply));
  if (parsed && parsed->kind == MessageKind::CurrentSoundDump) {
    Sound sound;
    SetParams(sound.record, parsed->Params());  // a dump carries no name or category
    sound.flavour = parsed->flavour;
    answer.taken = true;
    answer.flavour = sound.flavour;
    answer.dump = EncodeDump(sound);
    std::lock_guard lock(self->soundLock);
    self->stored = sound;
    self->hasStoredSound = true;
  }
  return respond(target, sizeof answer, &answer);
}

LV2_Worker_Status WorkResponse(LV2_Handle handle, uint32_t size, const void* data) {
  auto* self = static_cast<Recall*>(handle);
  if (size != sizeof(TakeAnswer)) return LV2_WORKER_ERR_UNKNOWN;
  TakeAnswer answer;
  std::memcpy(&answer, data, sizeof answer);
  if (!answer.taken) {
    self->status = Status::Failed;
    return LV2_WORKER_SUCCESS;
  }
  self->dump = answer.dump;
  self->dumpFlavour = answer.flavour;
  self->hasSound = true;
  self->sentSinceStored = true;  // it came from the synthesizer: no need to send it before play
  self->status = Status::Stored;
  return LV2_WORKER_SUCCESS;
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle target, uint32_t,
                      const LV2_Feature* const*) {
  auto* self = static_cast<Recall*>(handle);
  const Urids& u = self->urids;
  const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
  const int32_t version = kStateVersion;
  LV2_State_Status status = store(target, u.stateVersion, &version, sizeof version, u.atomInt, flags);
  std::lock_guard lock(self->soundLock);
  if (status != LV2_STATE_SUCCESS || !self->hasStoredSound) return status;
  const Sound& sound = self->stored;
  const std::string name = ProgramName(sound.record);
  const int32_t category = sound.record.category;
  const char flavour[2] = {FlavourLetter(sound.flavour), 0};
  if ((status = store(target, u.program, sound.record.params.data(), kParamCount, u.atomChunk, flags)) ||
      (status = store(target, u.name, name.c_str(), name.size() + 1, u.atomString, flags)) ||
      (status = store(target, u.category, &category, sizeof category, u.atomInt, flags)) ||
      (status = store(target, u.flavour, flavour, sizeof flavour, u.atomString, flags))) {
    return status;
  }
  return LV2_STATE_SUCCESS;
}

// Takes the whole state or nothing: a state the plugin cannot read leaves the sound it held.
LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle source, uint32_t,
                         const LV2_Feature* const*) {
  auto* self = static_cast<Recall*>(handle);
  const Urids& u = self->urids;
  std::size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  const void* value = retrieve(source, u.stateVersion, &size, &type, &flags);
  if (!value) return LV2_STATE_ERR_NO_PROPERTY;
  if (type != u.atomInt || size != sizeof(int32_t)) return LV2_STATE_ERR_BAD_TYPE;
  int32_t version = 0;
  std::memcpy(&version, value, sizeof version);
  if (version < 1 || version > kStateVersion) return LV2_STATE_ERR_UNKNOWN;

  Sound sound;
  const void* program = retrieve(source, u.program, &size, &type, &flags);
  const bool hasProgram = program != nullptr;
  if (hasProgram) {
    if (type != u.atomChunk || size != kParamCount) return LV2_STATE_ERR_BAD_TYPE;
    SetParams(sound.record, static_cast<const Byte*>(program));
    if (const void* name = retrieve(source, u.name, &size, &type, &flags)) {
      if (type != u.atomString) return LV2_STATE_ERR_BAD_TYPE;
      SetProgramName(sound.record, std::string(static_cast<const char*>(name), strnlen(static_cast<const char*>(name), size)));
    }
    if (const void* category = retrieve(source, u.category, &size, &type, &flags)) {
      if (type != u.atomInt || size != sizeof(int32_t)) return LV2_STATE_ERR_BAD_TYPE;
      std::memcpy(&sound.record.category, category, sizeof(int32_t));
    }
    if (const void* flavour = retrieve(source, u.flavour, &size, &type, &flags)) {
      if (type != u.atomString) return LV2_STATE_ERR_BAD_TYPE;
      const auto parsed = ParseFlavour(std::string(static_cast<const char*>(flavour), strnlen(static_cast<const char*>(flavour), size)));
      if (!parsed) return LV2_STATE_ERR_BAD_TYPE;
      sound.flavour = *parsed;
    }
  }

  {
    std::lock_guard lock(self->soundLock);
    self->stored = sound;
    self->hasStoredSound = hasProgram;
  }
  self->hasSound = hasProgram;
  if (hasProgram) self->dump = EncodeDump(sound);
  self->dumpFlavour = sound.flavour;
  self->status = hasProgram ? Status::Stored : Status::Empty;
  self->sentSinceStored = false;
  self->openSendArmed = hasProgram;
  self->taking = false;
  return LV2_STATE_SUCCESS;
}

const void* ExtensionData(const char* uri) {
  static const LV2_State_Interface state{Save, Restore};
  static const LV2_Worker_Interface worker{Work, WorkResponse, nullptr};
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
  if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
  return nullptr;
}

const LV2_Descriptor kDescriptor{kPluginUri, Instantiate, ConnectPort, Activate, Run, nullptr, Cleanup, ExtensionData};

}  // namespace
}  // namespace ws::recall

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &ws::recall::kDescriptor : nullptr;
}
