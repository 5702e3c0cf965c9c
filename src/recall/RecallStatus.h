#pragma once
// What the Waystation Recall plugin says on its status port, and the names it is known by: its URI,
// its ports' symbols and its state's keys. Shared by the plugin, its hosts in the tests and any
// client that talks to it later; no LV2 header is needed to read it.

namespace ws::recall {

// The numbers the status output port carries; the plugin's Turtle gives each its label.
enum class Status {
  Stored = 0,         // the song holds a sound that has not been sent since it was restored or taken
  Sending = 1,        // a request is on the MIDI output and the reply is awaited
  Sent = 2,           // the dump went out on the MIDI output: sent through the DAW, not verified
  Verified = 3,       // the synthesizer was read back and holds the sound
  Failed = 4,         // the last send or take did not happen (no room for the dump, a bad reply)
  NoSynthesizer = 5,  // a request got no reply in time
  Empty = 6,          // nothing was restored or taken yet: there is no sound to send
};

inline constexpr const char* kPluginUri = "https://waystation.org/lv2/recall";

// Port symbols, as the Turtle names them.
inline constexpr const char* kMidiInSymbol = "midi_in";
inline constexpr const char* kMidiOutSymbol = "midi_out";
inline constexpr const char* kSendNowSymbol = "send_now";
inline constexpr const char* kSendOnOpenSymbol = "send_on_open";
inline constexpr const char* kSendBeforePlaySymbol = "send_before_play";
inline constexpr const char* kTakeSymbol = "take";
inline constexpr const char* kStatusSymbol = "status";

// State keys. The version rises when the state's layout changes; a state of a newer version than
// the plugin knows is refused whole.
inline constexpr const char* kProgramKey = "https://waystation.org/lv2/recall#program";    // atom:Chunk, 128 bytes
inline constexpr const char* kNameKey = "https://waystation.org/lv2/recall#name";          // atom:String, UTF-8
inline constexpr const char* kCategoryKey = "https://waystation.org/lv2/recall#category";  // atom:Int
inline constexpr const char* kFlavourKey = "https://waystation.org/lv2/recall#flavour";    // atom:String, "a" or "k"
inline constexpr const char* kStateVersionKey = "https://waystation.org/lv2/recall#stateVersion";  // atom:Int
inline constexpr int kStateVersion = 1;

// How long a take waits for the synthesizer's reply before it says "No synthesizer".
inline constexpr double kTakeReplySeconds = 2.0;

}  // namespace ws::recall
