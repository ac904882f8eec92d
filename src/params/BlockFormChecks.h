#pragma once
#include <QString>

// The input checks shared by the block parameter forms. Pure functions; thread-safe.
namespace BlockFormChecks {

// Key filters: whether a typed character passes.
// Numbers: backspace (8), Enter (13), "-", "0"–"9", DEL (127).
bool CheckImportNumber(char16_t c);
// Bluetooth name: backspace, Enter, codes 33–127 (printable ASCII without the space).
bool CheckImportBTN(char16_t c);
// Bluetooth PIN: backspace, Enter, "0"–"9", DEL.
bool CheckImportBTP(char16_t c);

// Numbers of the GB5 forms: as CheckImportNumber without "-".
bool CheckImportDigits(char16_t c);
// GB51's device class name: backspace, Enter, DEL, "0"–"9", "A"–"F", "a"–"f".
bool CheckImportHex(char16_t c);
// An IP address part: "0"–"9" and backspace ("." moves on, in the dialog).
bool CheckIPNumber(char16_t c);

// Checks of Set, over the whole text of an edited field (pasted text included).
// A Bluetooth name: at most maxLength characters, each one CheckImportBTN passes as typed (33–127).
bool BTNameValid(const QString& text, int maxLength);
// A Bluetooth PIN: exactly 4 digits after trimming.
bool BTPinValid(const QString& text);
// A PIN of minLength to maxLength digits after trimming.
bool BTPinValid(const QString& text, int minLength, int maxLength);

// The text a numeric edit holds after it lost focus: empty (after trimming) becomes "0"; a value above
// max becomes max, then one below min becomes min; a text that is no number counts as 0.
QString CheckValue(const QString& text, int min, int max);

} // namespace BlockFormChecks
