#pragma once
#include <QString>
#include <QStringList>
#include <array>

// The 38 permission values of the selected model, asked from the companion command library at every
// selection ("Cmds_GetPermissionByNo"); 0 when the library or its entry point is absent, and all 0
// before the first selection. Not thread-safe: GUI thread.
class PermissionValues {
public:
    static constexpr int kCount = 38;
    // The ten-digit numbers, in the order they are asked.
    static const std::array<const char*, kCount>& numbers();

    // Asks the library for every number (through app().companion when it is set), then calls
    // "Cmds_DoAfterInitPara_SetPermission".
    void refresh();
    // The value of `number`; 0 for a number outside the table.
    int value(const QString& number) const;
    // Every value back to 0.
    void clear() { values_.fill(0); }
    // Sets one value (diagnostics and tests); a number outside the table is ignored.
    void setValue(const QString& number, int value);

private:
    std::array<int, kCount> values_{};
};
