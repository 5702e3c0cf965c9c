#include "model/Flavour.h"

namespace ws {
namespace {
std::optional<Flavour> g_flavour;

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

std::optional<Flavour> EditorFlavour() { return g_flavour; }

void SetEditorFlavour(std::optional<Flavour> flavour) { g_flavour = flavour; }

Flavour EngineFlavour() { return g_flavour.value_or(Flavour::AStation); }

std::optional<Flavour> ParseFlavour(std::string_view text) {
  const std::string_view t = Trimmed(text);
  if (t == "a" || t == "A") return Flavour::AStation;
  if (t == "k" || t == "K") return Flavour::KStation;
  return std::nullopt;
}

char FlavourLetter(Flavour flavour) { return flavour == Flavour::KStation ? 'k' : 'a'; }

std::string FullProgramName(std::optional<Flavour> flavour) {
  if (!flavour) return "Invalid Full Program Name";
  return *flavour == Flavour::KStation ? "Waystation for K-Station" : "Waystation for A-Station";
}

std::string FullProgramName() { return FullProgramName(g_flavour); }

unsigned char DeviceByte(Flavour flavour) { return flavour == Flavour::KStation ? 0x41 : 0x40; }

}  // namespace ws
