#pragma once
#include <QString>
#include <optional>

// The font of all forms for the current language: "_FontName", "_FontSize", "_FontCharset".
// A size or character set that is empty, not a decimal integer or not positive (size) is absent: the
// forms then keep the platform's value for it instead of guessing one.
struct LanguageFont {
    QString name;
    std::optional<int> size;
    std::optional<int> charset;
};

LanguageFont ReadLanguageFont();
// Parses one of the numeric font keys; absent unless it is a decimal integer in range.
std::optional<int> ParseFontNumber(const QString& text, int minimum);
