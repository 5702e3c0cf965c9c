/*
 * Looks up category texts with a bounds check, so a negative or too large key yields empty text,
 * which CategoryLabel replaces.
 */
#include "model/Categories.h"

namespace ws {

std::string_view CategoryName(std::int32_t key) {
  if (key < 0 || key >= static_cast<std::int32_t>(CategoryNames.size())) return {};
  return CategoryNames[static_cast<std::size_t>(key)];
}

std::string CategoryLabel(std::int32_t key) {
  const std::string_view name = CategoryName(key);
  return name.empty() ? std::to_string(key) + " (no name)" : std::string(name);
}

}  // namespace ws
