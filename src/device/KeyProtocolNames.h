#pragma once
#include <QString>
#include <array>

// The names the tool knows for the text commands, in their fixed order: the first
// kDoCommandNameCount are command names for do, the others value names for getval and setval. Stored
// without quotes (the wire adds them, see quotedName). Pure data, thread-safe.
namespace KeyProtocol {
inline constexpr int kNameCount = 163;
inline constexpr int kDoCommandNameCount = 25;
const std::array<const char*, kNameCount>& names();
// The name in double quotes, as it goes on the wire: "\"paper_learn\"".
QString quotedName(const char* name);
} // namespace KeyProtocol
