#pragma once
#include <cctype>
#include <string>

// A readable, unique name for a parameterised case: the case's words with every character that a
// test name cannot hold turned into '_', behind the case's index (values may repeat across cases).
inline std::string CaseName(size_t index, std::string words) {
    for (char& ch : words)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return std::to_string(index) + (words.empty() ? "" : "_" + words);
}
