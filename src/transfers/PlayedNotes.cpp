#include "transfers/PlayedNotes.h"

#include <algorithm>

#include "transfers/Session.h"

namespace ws {

PlayedNotes::PlayedNotes(Session& session, std::function<int()> channel, QObject* parent)
    : QObject(parent), session_(session), channel_(std::move(channel)) {
  // A closed output has switched off what this played (Session closes it so).
  connect(&session_, &Session::midiControlsChanged, this, [this] {
    if (!session_.Midi().IsOutputOpen()) Forget();
  });
  // A transfer starting silences what is held rather than leave it sounding through it.
  connect(&session_.Transfers(), &Transfers::stateChanged, this, [this] {
    if (session_.Transfers().Running() != BulkTransfer::None) AllOff();
  });
}

PlayedNotes::~PlayedNotes() { AllOff(); }

bool PlayedNotes::On(int note, int velocity) {
  if (note < 0 || note > 127 || !session_.Midi().IsOutputOpen()) return false;
  if (session_.Transfers().Running() != BulkTransfer::None) return false;
  if (held_.count(note) != 0) return true;  // held already: a repeated key sends nothing
  if (held_.empty()) heldChannel_ = channel_() & 0x0F;
  session_.Queue().Send(Bytes{static_cast<Byte>(0x90 | heldChannel_), static_cast<Byte>(note),
                              static_cast<Byte>(std::clamp(velocity, 1, 127))});
  held_.insert(note);
  emit heldChanged();
  return true;
}

void PlayedNotes::Off(int note) {
  if (held_.erase(note) == 0) return;
  if (session_.Midi().IsOutputOpen()) {
    session_.Queue().Send(Bytes{static_cast<Byte>(0x80 | heldChannel_), static_cast<Byte>(note), 0});
  }
  emit heldChanged();
}

void PlayedNotes::AllOff() {
  while (!held_.empty()) Off(*held_.begin());
}

void PlayedNotes::Forget() {
  if (held_.empty()) return;
  held_.clear();
  emit heldChanged();
}

}  // namespace ws
