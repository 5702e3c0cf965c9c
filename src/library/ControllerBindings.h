#pragma once
// Which hardware controller moves which control of the editor: a control change number (0..119)
// on a MIDI channel, bound to a parameter by the name of its control ("udFilterFreq"). One
// controller moves one control and a control answers to one controller; binding either again
// replaces the old binding. Kept as a small JSON text, in the settings per flavour and in files
// the musician saves and loads. QtCore only.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/Status.h"

namespace ws {

inline constexpr int kLastBindableController = 119;  // 120..127 are channel mode messages

struct ControllerBinding {
  int channel = 0;  // 0..15
  int controller = 0;  // 0..119
  QString control;
  friend bool operator==(const ControllerBinding&, const ControllerBinding&) = default;
};

class ControllerBindings {
 public:
  const std::vector<ControllerBinding>& All() const { return bindings_; }
  std::optional<QString> ControlOf(int channel, int controller) const;
  std::optional<ControllerBinding> BindingOf(const QString& control) const;
  // Replaces any binding of the controller and any of the control.
  void Bind(int channel, int controller, const QString& control);
  void Forget(const QString& control);
  void Clear() { bindings_.clear(); }

  QByteArray ToJson() const;
  // Refuses anything but a list of bindings with channels 0..15, controllers 0..119 and a name.
  static Result<ControllerBindings> FromJson(const QByteArray& json);
  // What the settings keep, read as far as it can be: a binding that cannot be read (a channel or
  // controller out of range, no control, a control the editor does not have) is left out and
  // described in `dropped`, one entry each; a text that is no list of bindings gives none and one
  // entry that says why. An empty text is no bindings, and nothing dropped.
  struct Kept;
  static Kept ReadKept(const QByteArray& json);

  // The file the musician saves and loads: written atomically, read whole. A file larger than
  // any list of bindings could be is refused unread, like one FromJson refuses.
  Status SaveTo(const std::filesystem::path& path) const;
  static Result<ControllerBindings> LoadFrom(const std::filesystem::path& path);

 private:
  std::vector<ControllerBinding> bindings_;
};

struct ControllerBindings::Kept {
  ControllerBindings bindings;
  std::vector<std::string> dropped;
};

// A controller value 0..127 spread over minimum..maximum: the ends map to the ends; a list of
// items (maximum - minimum + 1 of them) in equal segments.
int ControlValueFor(int value, int minimum, int maximum);

}  // namespace ws
