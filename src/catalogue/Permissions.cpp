/*
 * Keeps one integer per fixed permission number, filled from the companion library in table order
 * and looked up by a linear search over the same table.
 */
#include "catalogue/Permissions.h"

#include "base/AppContext.h"
#include "base/CompanionLibraries.h"

// Index i of values_ holds the value of the number at index i, so both arrays share this order.
const std::array<const char*, PermissionValues::kCount>& PermissionValues::numbers() {
    static const std::array<const char*, kCount> kNumbers = {
        "0102010001", "0102020001", "0101000001", "0302000001", "0121000001", "0123000053", "0125000001",
        "0135000001", "0135000051", "0135000052", "0140000001", "0142030002", "0301000001", "0304000001",
        "9902010002", "0121000050", "0121000052", "0127000051", "0127000053", "0128000051", "0142020002",
        "0142031001", "0142031002", "0142031003", "0142031004", "0142031005", "0142031006", "0102090001",
        "0103130002", "0103160002", "0103230002", "0103250002", "0103510001", "0103510004", "0303000004",
        "9999010201", "9999010301", "9999010401"};
    return kNumbers;
}

void PermissionValues::refresh() {
    // Without a companion, every value becomes 0 and the after-init call is skipped.
    CompanionLibraries* companion = app().companion;
    const auto& nums = numbers();
    for (int i = 0; i < kCount; ++i)
        values_[i] = companion ? companion->getPermissionByNo(QString::fromLatin1(nums[i])) : 0;
    // Runs only after all 38 values are stored.
    if (companion) companion->doAfterInitParaSetPermission();
}

int PermissionValues::value(const QString& number) const {
    const auto& nums = numbers();
    for (int i = 0; i < kCount; ++i)
        if (number == QLatin1String(nums[i])) return values_[i];
    // A stored 0 and an unknown number look the same to the caller.
    return 0;
}

void PermissionValues::setValue(const QString& number, int value) {
    const auto& nums = numbers();
    for (int i = 0; i < kCount; ++i)
        if (number == QLatin1String(nums[i])) values_[i] = value;
}
