#include "ModelProfile.h"

#include <array>

namespace {
const std::array<ModelProfile, 6> kProfiles{{
    {QStringLiteral("KV-PX40"), 1, 256},
    {QStringLiteral("KV-PX41"), 1, 256},
    {QStringLiteral("KV-VN10"), 0, 512},
    {QStringLiteral("GB5-II"), 0, 256},
    {QStringLiteral("KV-RK20"), 3, 512},
    {QStringLiteral("KV-PX60"), 3, 256},
}};
} // namespace

const ModelProfile* findProfile(const QString& name) {
    for (const ModelProfile& p : kProfiles)
        if (p.name == name) return &p;
    return nullptr;
}

QStringList profileNames() {
    QStringList names;
    for (const ModelProfile& p : kProfiles) names << p.name;
    return names;
}
