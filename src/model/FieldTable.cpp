/*
 * Turns a shown value into its list item, or into decimal digits without one.
 */
#include "model/FieldTable.h"

namespace ws {

std::string ShownText(const Field& f, int shown) {
  if (!f.items.empty() && shown >= 0 && shown < static_cast<int>(f.items.size())) {
    return std::string(f.items[static_cast<std::size_t>(shown)]);
  }
  return std::to_string(shown);
}

}  // namespace ws
