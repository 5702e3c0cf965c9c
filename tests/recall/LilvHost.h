/*
 * Plays the host's side of an LV2 session in a single thread, so a test decides exactly what each
 * cycle sees. One world object holds the loaded plugin description and the URID map, and must
 * outlive the instances made from it. Queued events are forged into the input buffer, Run() hands
 * them to the plugin, copies its MIDI output, empties the input and then works through the
 * scheduled jobs and their answers. Control values live in a map whose floats the plugin reads
 * directly, so setting a port, restoring a state and saving one all touch the same memory.
 */
#pragma once
// A small LV2 host on lilv for the Recall plugin: loads the bundle from the build tree, gives the
// plugin a URID map and a worker, runs process cycles with MIDI and transport on the input and
// reads back what the plugin wrote on its output. The worker runs the jobs a cycle scheduled once
// the cycle returned and hands the answers back before the next, as a host's worker thread would
// between two cycles.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "recall/RecallStatus.h"

namespace ws::recall::testing {

using MidiBytes = std::vector<std::uint8_t>;

// One world with the bundle loaded, shared by every instance of a test program.
class RecallWorld {
 public:
  RecallWorld() : world_(lilv_world_new()) {
    // The slash appended to the macro matters: lilv expects a bundle URI to end in one.
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, WAYSTATION_RECALL_BUNDLE "/");
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world_, kPluginUri);
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    if (!plugin_) throw std::runtime_error("the Recall bundle is not in " WAYSTATION_RECALL_BUNDLE);
    // The C callbacks carry no object of their own, so the handle brings them back to this one.
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle h, const char* u) { return static_cast<RecallWorld*>(h)->Map(u); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<RecallWorld*>(h)->Unmap(id); };
  }
  ~RecallWorld() { lilv_world_free(world_); }
  // A copy would free the same lilv world twice, and its map handles would still point at the
  // first object.
  RecallWorld(const RecallWorld&) = delete;
  RecallWorld& operator=(const RecallWorld&) = delete;

  // IDs count up from 1 because LV2 reserves 0 for "no URID". The first URI gets 1 and sits at
  // uris_[0], the second gets 2 and sits at uris_[1]; a URI seen before keeps its ID.
  LV2_URID Map(const char* uri) {
    auto [it, added] = ids_.try_emplace(uri, static_cast<LV2_URID>(uris_.size() + 1));
    if (added) uris_.push_back(uri);
    return it->second;
  }
  // An ID of 0 or one past the last given out yields null.
  const char* Unmap(LV2_URID id) const { return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr; }

  LilvWorld* world() const { return world_; }
  const LilvPlugin* plugin() const { return plugin_; }
  LV2_URID_Map* map() { return &map_; }
  LV2_URID_Unmap* unmap() { return &unmap_; }

  // A state as Turtle text, parsed as a host parses a saved song.
  LilvState* StateFromText(const std::string& turtle) { return lilv_state_new_from_string(world_, &map_, turtle.c_str()); }

 private:
  LilvWorld* world_;
  const LilvPlugin* plugin_ = nullptr;
  std::map<std::string, LV2_URID> ids_;
  std::vector<std::string> uris_;
  LV2_URID_Map map_{};
  LV2_URID_Unmap unmap_{};
};

class RecallInstance {
 public:
  // outputCapacity: the MIDI output buffer's size in bytes, its atom header included.
  explicit RecallInstance(RecallWorld& world, std::uint32_t outputCapacity = 4096, double rate = 48000)
      : world_(world), in_(4096 / 8), out_(outputCapacity / 8 + 1), outputCapacity_(outputCapacity) {
    schedule_.handle = this;
    schedule_.schedule_work = [](LV2_Worker_Schedule_Handle h, std::uint32_t size, const void* data) {
      return static_cast<RecallInstance*>(h)->Schedule(size, data);
    };
    mapFeature_ = {LV2_URID__map, world.map()};
    unmapFeature_ = {LV2_URID__unmap, world.unmap()};
    scheduleFeature_ = {LV2_WORKER__schedule, &schedule_};
    // LV2 wants the feature list closed by a null pointer. The entries point at members of this
    // object, which is one reason it cannot be copied; Restore() and SaveText() pass the same list
    // again.
    features_ = {&mapFeature_, &unmapFeature_, &scheduleFeature_, nullptr};
    instance_ = lilv_plugin_instantiate(world.plugin(), rate, features_.data());
    if (!instance_) throw std::runtime_error("the Recall plugin did not instantiate");
    worker_ = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    // The four entries must exist before the loop below connects them. Their addresses go to the
    // plugin, and a std::map leaves its elements where they are.
    controls_[kSendOnOpenSymbol] = 1;
    controls_[kSendBeforePlaySymbol] = 1;
    controls_[kSendNowSymbol] = 0;
    controls_[kTakeSymbol] = 0;
    for (auto& [symbol, value] : controls_) Connect(symbol.c_str(), &value);
    Connect(kStatusSymbol, &status_);
    Connect(kMidiInSymbol, in_.data());
    Connect(kMidiOutSymbol, out_.data());
    // Opens an empty event sequence, without which neither the first Run() nor a Queue call would
    // have a valid input.
    ClearInput();
  }
  ~RecallInstance() {
    // LV2 pairs deactivate with an earlier activate, so an instance that was only restored or
    // saved skips it.
    if (active_) lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
  }
  RecallInstance(const RecallInstance&) = delete;
  RecallInstance& operator=(const RecallInstance&) = delete;

  void Activate() {
    lilv_instance_activate(instance_);
    active_ = true;
  }
  // The plugin sees the value at its next cycle. A symbol outside controls_ throws
  // std::out_of_range, so a mistyped port fails the test.
  void Set(const char* symbol, float value) { controls_.at(symbol) = value; }
  Status status() const { return static_cast<Status>(static_cast<int>(status_)); }

  // Events for the next cycle's input, at frame 0.
  void QueueMidi(const MidiBytes& bytes) {
    // An event is a time stamp, an atom header and the body, padded to 8 bytes. A three-byte note
    // takes 8 + 8 + 3 + 5 = 24 bytes of the input buffer.
    lv2_atom_forge_frame_time(&forge_, 0);
    lv2_atom_forge_atom(&forge_, static_cast<std::uint32_t>(bytes.size()), world_.Map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge_, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  void QueueTransport(float speed) {
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time(&forge_, 0);
    lv2_atom_forge_object(&forge_, &frame, 0, world_.Map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge_, world_.Map(LV2_TIME__speed));
    lv2_atom_forge_float(&forge_, speed);
    // Closes the object; otherwise the forge would count the next queued event as part of this
    // one.
    lv2_atom_forge_pop(&forge_, &frame);
  }

  // One process cycle; returns the MIDI messages the plugin wrote.
  std::vector<MidiBytes> Run(std::uint32_t frames = 256) {
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(out_.data());
    // Tells the plugin how much room it has, as LV2 asks for atom outputs. The plugin must replace
    // this with the size it wrote, since the loop after the run walks the buffer by that number.
    out->atom.size = outputCapacity_;
    out->atom.type = 0;
    const auto start = std::chrono::steady_clock::now();
    lilv_instance_run(instance_, frames);
    lastRunTime_ = std::chrono::steady_clock::now() - start;
    std::vector<MidiBytes> written;
    LV2_ATOM_SEQUENCE_FOREACH(out, event) {
      if (event->body.type != world_.Map(LV2_MIDI__MidiEvent)) continue;
      const auto* body = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
      // Copied out, because the next cycle overwrites the buffer.
      written.emplace_back(body, body + event->body.size);
    }
    // Queued events thus reach one cycle only.
    ClearInput();
    // Taking the list first lets a job scheduled from here on wait for the next Run() instead of
    // changing the list being walked.
    auto jobs = std::move(jobs_);
    jobs_.clear();
    for (const auto& job : jobs) DoWork(job);
    auto answers = std::move(answers_);
    answers_.clear();
    // Answers arrive after the cycle's output was collected, so what they change shows in a later
    // cycle.
    for (const auto& answer : answers) {
      worker_->work_response(lilv_instance_get_handle(instance_), static_cast<std::uint32_t>(answer.size()), answer.data());
    }
    return written;
  }
  // Runs `cycles` cycles; returns every message written in them.
  std::vector<MidiBytes> RunCycles(int cycles, std::uint32_t frames = 256) {
    std::vector<MidiBytes> all;
    for (int i = 0; i < cycles; ++i) {
      // Events queued beforehand go to the first cycle; the others get an empty input.
      for (auto& m : Run(frames)) all.push_back(std::move(m));
    }
    return all;
  }

  void Restore(LilvState* state) {
    // Brings back the plugin's own state and, through SetPortValue, the control ports. The caller
    // still owns the state.
    lilv_state_restore(state, instance_, SetPortValue, this, 0, features_.data());
  }
  // The state as a host writes it into the song.
  std::string SaveText() {
    LilvState* state = lilv_state_new_from_instance(world_.plugin(), instance_, world_.map(), nullptr, nullptr,
                                                     nullptr, nullptr, GetPortValue, this,
                                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data());
    // The fixed URI keeps two saves of an equal state equal as text.
    char* text = lilv_state_to_string(world_.world(), world_.map(), world_.unmap(), state, "urn:waystation:test:song", nullptr);
    std::string result = text ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
  }

  // How long the plugin's run() took in the last cycle, host work left out.
  std::chrono::nanoseconds lastRunTime() const { return lastRunTime_; }

 private:
  void Connect(const char* symbol, void* data) {
    LilvNode* node = lilv_new_string(world_.world(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(world_.plugin(), node);
    lilv_node_free(node);
    if (!port) throw std::runtime_error(std::string("no port ") + symbol);
    lilv_instance_connect_port(instance_, lilv_port_get_index(world_.plugin(), port), data);
  }
  void ClearInput() {
    lv2_atom_forge_init(&forge_, world_.map());
    // The input holds 512 words of 8 bytes, 4096 bytes in all.
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(in_.data()), in_.size() * 8);
    // The sequence stays open on purpose: each event forged later adds its size to this header.
    lv2_atom_forge_sequence_head(&forge_, &inFrame_, 0);
  }
  LV2_Worker_Status Schedule(std::uint32_t size, const void* data) {
    const auto* b = static_cast<const std::uint8_t*>(data);
    // The plugin's data need only last for the call, so the job is copied.
    jobs_.emplace_back(b, b + size);
    return LV2_WORKER_SUCCESS;
  }
  void DoWork(const MidiBytes& job) {
    auto respond = [](LV2_Worker_Respond_Handle h, std::uint32_t n, const void* bytes) {
      auto* self = static_cast<RecallInstance*>(h);
      const auto* b = static_cast<const std::uint8_t*>(bytes);
      self->answers_.emplace_back(b, b + n);
      return LV2_WORKER_SUCCESS;
    };
    worker_->work(lilv_instance_get_handle(instance_), respond, this, static_cast<std::uint32_t>(job.size()), job.data());
  }
  static const void* GetPortValue(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) {
    auto* self = static_cast<RecallInstance*>(user);
    auto it = self->controls_.find(symbol);
    // Null means this host has no value for the port, as for the status output.
    if (it == self->controls_.end()) return nullptr;
    *size = sizeof(float);
    *type = self->world_.Map(LV2_ATOM__Float);
    return &it->second;
  }
  static void SetPortValue(const char* symbol, void* user, const void* value, std::uint32_t size, std::uint32_t) {
    auto* self = static_cast<RecallInstance*>(user);
    auto it = self->controls_.find(symbol);
    // Written in place, so the plugin's connected address stays good. Other symbols and sizes are
    // ignored.
    if (it != self->controls_.end() && size == sizeof(float)) std::memcpy(&it->second, value, sizeof(float));
  }

  RecallWorld& world_;
  std::vector<std::uint64_t> in_;   // 8-byte aligned, as atoms want
  // One word more than the capacity divided by 8: for 128 bytes that is 17 words, room for the
  // 8-byte atom header and 128 bytes after it.
  std::vector<std::uint64_t> out_;
  std::uint32_t outputCapacity_;
  LV2_Atom_Forge forge_{};
  // A member and not a local, since forge_ keeps a pointer to it while the sequence is open.
  LV2_Atom_Forge_Frame inFrame_{};
  std::map<std::string, float> controls_;
  float status_ = -1;
  LV2_Worker_Schedule schedule_{};
  LV2_Feature mapFeature_{}, unmapFeature_{}, scheduleFeature_{};
  std::vector<const LV2_Feature*> features_;
  LilvInstance* instance_ = nullptr;
  const LV2_Worker_Interface* worker_ = nullptr;
  std::vector<MidiBytes> jobs_;
  std::vector<MidiBytes> answers_;
  std::chrono::nanoseconds lastRunTime_{};
  bool active_ = false;
};

}  // namespace ws::recall::testing
