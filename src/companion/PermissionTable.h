#pragma once
#include <map>
#include <string>

// The permission table of our companion command library: an INI text with one section per model name
// and keys that are ten-digit permission numbers with integer values. Plain C++ (the library links no
// part of the program). Section and key names compare without regard to ASCII case; the first section
// and the first key of a name win; ';' starts a comment line; values are trimmed.
namespace PermissionTable {

using Section = std::map<std::string, std::string>; // lower-cased key -> raw value

// The keys of section `model` in `iniText` (UTF-8); empty when the section is missing.
Section parseSection(const std::string& iniText, const std::string& model);
// The value of `number` in `section` as an integer: 0 when missing, not a decimal integer (an optional
// sign and digits only) or outside the range of int.
int valueOf(const Section& section, const std::string& number);

} // namespace PermissionTable
