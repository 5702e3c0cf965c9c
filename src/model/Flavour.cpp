/*
 * Holds the flavour in one process-wide variable, which stays unset until SetEditorFlavour stores
 * 0 or 1. Only the FullProgramName without an argument reads it here; DeviceByte depends solely on
 * the flavour passed in.
 */
#include "model/Flavour.h"

namespace ws {
namespace {
int g_flavour = kFlavourUnset;
}

int EditorFlavour() { return g_flavour; }

void SetEditorFlavour(int flavour) {
  g_flavour = (flavour == kFlavourAStation || flavour == kFlavourKStation) ? flavour : kFlavourUnset;
}

std::string FullProgramName(int flavour) {
  switch (flavour) {
    case kFlavourAStation: return "Waystation for A-Station";
    case kFlavourKStation: return "Waystation for K-Station";
    default: return "Invalid Full Program Name";
  }
}

std::string FullProgramName() { return FullProgramName(g_flavour); }

unsigned char DeviceByte(int flavour) { return flavour == kFlavourKStation ? 0x41 : 0x40; }

}  // namespace ws
