#pragma once

// The character entity references that UnescapeMarkup resolves by name.

#include <string_view>

namespace kelvane {

// The code point of the entity `name` (HTML 4.01's 252 names and "apos"), compared ignoring
// ASCII letter case; where two names differ only in letter case, the one with a capital
// wins. 0 for an unknown name.
int LookUpEntity(std::string_view name);

}  // namespace kelvane
