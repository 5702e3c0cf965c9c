// The longest of 10,000 run() calls of the Recall plugin in a lilv host, with a restored song:
// cycles that send the dump (Send now), that send a request and assemble the reply over several
// events, that follow the transport, and cycles with nothing to do. Prints the figures.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "LilvHost.h"
#include "model/AStation.h"
#include "sysex/SysEx.h"

using namespace ws;
using namespace ws::recall;
using namespace ws::recall::testing;

int main() {
  constexpr int kCalls = 10000;
  constexpr std::uint32_t kFrames = 256;
  RecallWorld world;
  RecallInstance plugin(world);
  AStation record;
  for (std::size_t i = 0; i < kParamCount; ++i) record.params[i] = static_cast<Byte>(i & 0x7F);
  const MidiBytes reply = CurrentSoundDumpMessage(record, Flavour::AStation);

  // The song's state, as the plugin itself saves it after a take.
  plugin.Activate();
  plugin.Run(kFrames);
  plugin.Set(kTakeSymbol, 1);
  plugin.Run(kFrames);
  plugin.QueueMidi(reply);
  plugin.Run(kFrames);
  plugin.Set(kTakeSymbol, 0);
  const std::string song = plugin.SaveText();

  RecallInstance measured(world);
  LilvState* state = world.StateFromText(song);
  measured.Restore(state);
  lilv_state_free(state);
  measured.Activate();

  std::vector<double> micros;
  micros.reserve(kCalls);
  std::size_t dumps = 0;
  for (int call = 0; call < kCalls; ++call) {
    switch (call % 100) {
      case 10: measured.Set(kSendNowSymbol, 1); break;
      case 11: measured.Set(kSendNowSymbol, 0); break;
      case 40: measured.Set(kTakeSymbol, 1); break;
      case 41: measured.Set(kTakeSymbol, 0); break;
      case 42: measured.QueueMidi(MidiBytes(reply.begin(), reply.begin() + 70)); break;
      case 43: measured.QueueMidi(MidiBytes(reply.begin() + 70, reply.end())); break;
      case 60: measured.QueueTransport(1); break;
      case 90: measured.QueueTransport(0); break;
      default: break;
    }
    dumps += measured.Run(kFrames).size();
    micros.push_back(std::chrono::duration<double, std::micro>(measured.lastRunTime()).count());
  }
  std::vector<double> sorted = micros;
  std::sort(sorted.begin(), sorted.end());
  std::printf("recall run(): %d calls of %u frames, %zu messages written\n", kCalls, kFrames, dumps);
  std::printf("  longest %.2f us, 99.9th percentile %.2f us, median %.2f us\n", sorted.back(),
              sorted[static_cast<std::size_t>(kCalls * 0.999)], sorted[kCalls / 2]);
  std::printf("  a cycle of %u frames at 48 kHz lasts %.0f us\n", kFrames, kFrames / 48.0 * 1000);
  return 0;
}
