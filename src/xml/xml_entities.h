#pragma once

// The character entity references that UnescapeMarkup resolves by name.

#include <string_view>

namespace kelvane {

// The code point of the entity `name` (HTML 4.01's 252 names and "apos"), compared ignoring
// ASCII letter case; 0 for an unknown name.
int LookUpEntity(std::string_view name);

// The table itself, for checking its layout: kEntityBucketCount buckets, each a zero-ended
// run of entries of the name's length (one digit), the code point (four digits) and the name.
constexpr int kEntityBucketCount = 130;
const char* EntityBucket(int index);

}  // namespace kelvane
