#pragma once
#include "device/EscImage.h"

#include <QByteArray>
#include <QString>

// Pictures are decoded by a module of their own (libprt-image-decoder.so), loaded the first time one is
// read: Qt's image readers need Qt Gui, whose libraries would otherwise load with every start of prtutil.
// The module is looked for in modules/ beside the program, else in the installed library folder.
// Thread-safe.
namespace ImageDecoder {

// The 1-bit raster of a picture file's bytes (see loadMonoRaster). False with an English reason when the
// bytes are no picture Qt reads, or when the module cannot be loaded (its path and the loader's reason).
bool decode(const QByteArray& bytes, MonoRaster* out, QString* error);

} // namespace ImageDecoder
