/*
 * Loads the language and command companion libraries with dlopen and calls their C entry points by
 * name through dlsym. load resolves both paths from companionDir and runs each library's init
 * entry when present. unload runs the matching uninit entry and releases the handle, and the
 * destructor calls unload. Each wrapper looks its entry up on every call and does nothing, or
 * returns an empty or zero result, when the library or the entry is absent. Texts cross the
 * boundary as zero-terminated UTF-16, and results come back in stack buffers of kTextBuffer + 1
 * slots.
 */
#include "base/CompanionLibraries.h"

#include "base/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace {
using VoidFn = void (*)();
using TextFn = void (*)(const char16_t*);
using IntFn = void (*)(int);
using TransformFn = void (*)(const char16_t*, char16_t*);

std::u16string u16(const QString& s) {
    return s.toStdU16String();
}
QString fromBuffer(const char16_t* buf) {
    return QString::fromUtf16(buf); // zero-terminated; the buffer's last slot is always 0
}

#ifdef _WIN32
const char* kPrefix = "";
const char* kSuffix = ".dll";
#else
const char* kPrefix = "lib";
const char* kSuffix = ".so";
#endif

void* openLibrary(const QString& path) {
    if (!QFileInfo::exists(path)) return nullptr;
    // A missing file returns null without calling dlopen. RTLD_NOW resolves all of the library's
    // symbols at load time, so an unresolved dependency fails here rather than at a later call.
    // RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}
} // namespace

CompanionLibraries::~CompanionLibraries() {
    unload();
}

QString CompanionLibraries::langLibraryPath(const QString& exeDir) {
    return AppPaths::companionDir(exeDir) + kPrefix + "PrtLangDll" + kSuffix;
}

QString CompanionLibraries::commandLibraryPath(const QString& exeDir) {
    return AppPaths::companionDir(exeDir) + kPrefix + "PrtCommandsDll" + kSuffix;
}

void* CompanionLibraries::symbol(void* lib, const char* name) const {
    return lib ? dlsym(lib, name) : nullptr;
}

void CompanionLibraries::load(const QString& exeDir) {
    langPath_ = langLibraryPath(exeDir);
    cmdsPath_ = commandLibraryPath(exeDir);
    // Each library is initialised right after it is opened, the language one first. A null handle
    // makes symbol return null, so the init call is then skipped.
    lang_ = openLibrary(langPath_);
    if (auto f = reinterpret_cast<VoidFn>(symbol(lang_, "LangInit"))) f();
    cmds_ = openLibrary(cmdsPath_);
    if (auto f = reinterpret_cast<VoidFn>(symbol(cmds_, "CmdsInit"))) f();
}

void CompanionLibraries::unload() {
    if (lang_) {
        if (auto f = reinterpret_cast<VoidFn>(symbol(lang_, "LangUnInit"))) f();
        if (QFileInfo::exists(langPath_)) dlclose(lang_);
        lang_ = nullptr;
    }
    if (cmds_) {
        if (auto f = reinterpret_cast<VoidFn>(symbol(cmds_, "CmdsUnInit"))) f();
        if (QFileInfo::exists(cmdsPath_)) dlclose(cmds_);
        cmds_ = nullptr;
    }
}

void CompanionLibraries::langSetLanguageId(const QString& id) {
    if (auto f = reinterpret_cast<TextFn>(symbol(lang_, "LangSetLanguageID"))) f(u16(id).c_str());
}

void CompanionLibraries::langSetLanguageFileFullName(const QString& path) {
    if (auto f = reinterpret_cast<TextFn>(symbol(lang_, "LangSetLanguageFN_FullName"))) f(u16(path).c_str());
}

bool CompanionLibraries::hasLangReadIni() const {
    return symbol(lang_, "LangReadIni") != nullptr;
}

QString CompanionLibraries::langReadIni(const QString& file, const QString& section, const QString& key) {
    using Fn = void (*)(const char16_t*, const char16_t*, char16_t*, char16_t*, int);
    auto f = reinterpret_cast<Fn>(symbol(lang_, "LangReadIni"));
    if (!f) return {};
    // The key is cut to kTextBuffer characters and copied into a zeroed writable buffer, which
    // stays terminated and matches the entry's non-const parameter.
    char16_t keyBuf[kTextBuffer + 1] = {};
    const std::u16string k = u16(key.left(kTextBuffer));
    std::copy(k.begin(), k.end(), keyBuf);
    char16_t out[kTextBuffer + 1] = {};
    f(u16(file).c_str(), u16(section).c_str(), keyBuf, out, kTextBuffer);
    // The last slot is forced to 0 so that fromBuffer stops inside the buffer even when the entry
    // fills all kTextBuffer characters.
    out[kTextBuffer] = 0;
    return fromBuffer(out);
}

void CompanionLibraries::cmdsSetIsDebug(bool on) {
    if (auto f = reinterpret_cast<IntFn>(symbol(cmds_, "Cmds_SetIsDebug"))) f(on ? 1 : 0);
}

// Generates one setter for each command-library entry that takes a single text; each setter is
// skipped silently when its entry is missing.
#define PRT_TEXT_CALL(method, entry)                                                                         \
    void CompanionLibraries::method(const QString& text) {                                                   \
        if (auto f = reinterpret_cast<TextFn>(symbol(cmds_, entry))) f(u16(text).c_str());                   \
    }
PRT_TEXT_CALL(cmdsSetBaseDbgPath, "Cmds_SetBaseDbgPath")
PRT_TEXT_CALL(cmdsSetLogFile, "Cmds_SetLogFile")
PRT_TEXT_CALL(cmdsSetToolType, "Cmds_SetToolType")
PRT_TEXT_CALL(cmdsSetOemCo, "Cmds_SetOemCo")
PRT_TEXT_CALL(cmdsSetFilesDir, "Cmds_SetFilesDir")
PRT_TEXT_CALL(cmdsSetPrinterDefName, "Cmds_SetPrinterDefName")
PRT_TEXT_CALL(cmdsSetPrinterBasName, "Cmds_SetPrinterBasName")
#undef PRT_TEXT_CALL

void CompanionLibraries::cmdsTrySetAppToReady() {
    if (auto f = reinterpret_cast<VoidFn>(symbol(cmds_, "Cmds_TrySetAppToReady"))) f();
}

bool CompanionLibraries::cmdsGetAppIsReady() {
    using Fn = int (*)();
    auto f = reinterpret_cast<Fn>(symbol(cmds_, "Cmds_GetAppIsReady"));
    // A missing entry reads as not ready.
    return f ? f() != 0 : false;
}

QString CompanionLibraries::transformPrtName(const QString& name) {
    auto f = reinterpret_cast<TransformFn>(symbol(cmds_, "Cmds_TransformPrtName"));
    if (!f) return {};
    char16_t out[kTextBuffer + 1] = {};
    f(u16(name).c_str(), out);
    out[kTextBuffer] = 0;
    return fromBuffer(out);
}

QString CompanionLibraries::transformPrtMapModel(const QString& name) {
    auto f = reinterpret_cast<TransformFn>(symbol(cmds_, "Cmds_TransformPrtMapModel"));
    if (!f) return {};
    char16_t out[kTextBuffer + 1] = {};
    f(u16(name).c_str(), out);
    out[kTextBuffer] = 0;
    return fromBuffer(out);
}

QString CompanionLibraries::modelNameFor(const QString& name) {
    const QString out = transformPrtName(name);
    // An empty result, whether from a missing entry or from the entry itself, falls back to the
    // name as given. Example: with no command library loaded, modelNameFor("X") returns "X".
    return out.isEmpty() ? name : out;
}

QString CompanionLibraries::mapModelFor(const QString& name) {
    const QString out = transformPrtMapModel(name);
    return out.isEmpty() ? name : out;
}

bool CompanionLibraries::hasNameTransforms() const {
    // True only when both entries exist.
    return symbol(cmds_, "Cmds_TransformPrtName") && symbol(cmds_, "Cmds_TransformPrtMapModel");
}

int CompanionLibraries::getPermissionByNo(const QString& number, int flag) {
    using Fn = int (*)(const char16_t*, int, char16_t*);
    auto f = reinterpret_cast<Fn>(symbol(cmds_, "Cmds_GetPermissionByNo"));
    if (!f) return 0;
    char16_t out[kTextBuffer + 1] = {};
    // Returns the entry's integer result, or 0 when the entry is missing.
    return f(u16(number).c_str(), flag, out);
}

void CompanionLibraries::doAfterInitParaSetPermission() {
    if (auto f = reinterpret_cast<VoidFn>(symbol(cmds_, "Cmds_DoAfterInitPara_SetPermission"))) f();
}

QString CompanionLibraries::getCommandHexStrByKey(int type, const QString& keyName) {
    using Fn = void (*)(int, const char16_t*, char16_t*, int);
    auto f = reinterpret_cast<Fn>(symbol(cmds_, "Cmds_GetCommandHexStr_ByKey"));
    if (!f) return {};
    char16_t out[kTextBuffer + 1] = {};
    f(type, u16(keyName).c_str(), out, kTextBuffer);
    out[kTextBuffer] = 0;
    return fromBuffer(out);
}

bool CompanionLibraries::printConfigInfo() {
    using Fn = void (*)(int*);
    auto f = reinterpret_cast<Fn>(symbol(cmds_, "Cmds_PrtExecuteCmd_PrintConfigInfo"));
    int done = 0;
    if (f) f(&done);
    // done starts at 0, so a missing entry reports false; otherwise the flag the entry writes
    // through the pointer decides.
    return done != 0;
}

void CompanionLibraries::registerIo(CompanionIo::IsPortOpenFn isOpen, CompanionIo::OpenPortFn open,
                                    CompanionIo::ClosePortFn close, CompanionIo::WriteDataFn write,
                                    CompanionIo::ReadDataFn read) {
    // Each callback is handed to its registration entry as a void pointer. A missing registration
    // entry skips only that callback, so the others are still registered.
    auto reg = [&](const char* name, void* fn) {
        using Fn = void (*)(void*);
        if (auto f = reinterpret_cast<Fn>(symbol(cmds_, name))) f(fn);
    };
    reg("Cmds_RegIoIsPortOpen", reinterpret_cast<void*>(isOpen));
    reg("Cmds_RegIoOpenPort", reinterpret_cast<void*>(open));
    reg("Cmds_RegIoClosePort", reinterpret_cast<void*>(close));
    reg("Cmds_RegIoWriteData", reinterpret_cast<void*>(write));
    reg("Cmds_RegIoReadData", reinterpret_cast<void*>(read));
}
