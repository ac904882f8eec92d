#include "device/ImageDecoder.h"

#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace ImageDecoder {
namespace {
using DecodeFn = bool (*)(const QByteArray&, MonoRaster*, QString*);

struct Module {
    DecodeFn decode = nullptr;
    QString error; // why it could not be loaded
};

// The program's folder: Qt's answer when an application object exists (the programs), else the
// executable's own path (test programs without one).
QString programDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1Char('/');
}

const Module& module() {
    // Loaded once for the run and never unloaded (a decoded picture's code stays valid).
    static const Module loaded = [] {
        Module m;
        QLibrary library(AppPaths::moduleDir(programDir()) + QStringLiteral("libprt-image-decoder.so"));
        if (library.load()) m.decode = reinterpret_cast<DecodeFn>(library.resolve("prtDecodeMonoRaster"));
        if (!m.decode)
            m.error =
                QStringLiteral("the picture decoder could not be loaded (%1)").arg(library.errorString());
        return m;
    }();
    return loaded;
}
} // namespace

bool decode(const QByteArray& bytes, MonoRaster* out, QString* error) {
    const Module& m = module();
    if (!m.decode) {
        *error = m.error;
        return false;
    }
    return m.decode(bytes, out, error);
}

} // namespace ImageDecoder
