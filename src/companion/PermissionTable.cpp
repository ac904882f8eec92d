/*
 * Reads one named section of an INI text into a map and parses integer values from it.
 * parseSection trims and lower-cases section and key names as it scans line by line, and stops at
 * the first header after the matching section. valueOf normalizes its lookup key the same way, so
 * callers may pass any case or surrounding blanks, then parses the value strictly.
 */
#include "companion/PermissionTable.h"

#include <cctype>
#include <climits>
#include <sstream>

namespace PermissionTable {
namespace {
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

Section parseSection(const std::string& iniText, const std::string& model) {
    std::istringstream in(iniText);
    std::string line;
    const std::string wanted = lower(trim(model));
    bool inSection = false, seen = false;
    Section section;
    bool first = true;
    while (std::getline(in, line)) {
        // A three-byte marker at the very start of the text is dropped from the first line only,
        // so a first header still begins with '['.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            const auto close = t.find(']');
            const std::string name =
                lower(trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            // Any header met while inside the wanted section ends the scan, so a later section of
            // the same name is never read.
            if (inSection) break; // only the first section of the name counts
            inSection = !seen && name == wanted;
            seen = seen || inSection;
            continue;
        }
        if (!inSection) continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        section.emplace(lower(trim(t.substr(0, eq))), trim(t.substr(eq + 1)));
    }
    return section;
}

int valueOf(const Section& section, const std::string& number) {
    const auto it = section.find(lower(trim(number)));
    if (it == section.end()) return 0;
    const std::string& v = it->second;
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    if (i == v.size()) return 0;
    long long n = 0;
    for (; i < v.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) return 0;
        n = n * 10 + (v[i] - '0');
        // The bound is INT_MAX + 1 so that INT_MIN survives: "-2147483648" gives n = 2147483648,
        // which is negated to INT_MIN, while "2147483648" passes here and returns 0 at the range
        // test below.
        if (n > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (negative) n = -n;
    if (n < INT_MIN || n > INT_MAX) return 0;
    return static_cast<int>(n);
}

} // namespace PermissionTable
