// Our companion command library, loaded by the program from PrtDll/ beside the executable. It keeps
// what the program tells it, turns display names into model names (trimmed), answers permission
// numbers from its table and builds the hexadecimal text of parameter commands.
//
// Permission table: Permissions.ini in the files folder the program names with Cmds_SetFilesDir (so
// --files-dir and the per-user folder move it too); before that call, ../files/Permissions.ini relative
// to the folder of this library file (found with dladdr), i.e. the program's shipped files/ folder. It is
// read again whenever the model or the folder changes, so edits are seen at the next selection.
//
// Every text output is bounded by its buffer and zero-terminated; null pointers are ignored. State is
// guarded by one mutex, so calls from any thread are safe.
#include "companion/PermissionTable.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#define PRT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
using IoFn = void*;

constexpr int kOutChars = 255; // the program's text buffers hold 255 characters and the terminator

struct State {
    std::mutex lock;
    bool debug = false;
    bool ready = false;
    std::u16string baseDbgPath, logFile, toolType, oemCo, defName, basName, filesDir;
    PermissionTable::Section permissions;
    IoFn isPortOpen = nullptr, openPort = nullptr, closePort = nullptr, writeData = nullptr,
         readData = nullptr;
};

State& state() {
    static State s;
    return s;
}

std::u16string fromC(const char16_t* text) {
    return text ? std::u16string(text) : std::u16string();
}

// Copies at most `capacity` - 1 characters and a terminator.
void toBuffer(const std::u16string& text, char16_t* out, int capacity) {
    if (!out || capacity <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
}

std::u16string trimmed(const std::u16string& s) {
    auto isSpace = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000;
    };
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::string toUtf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)),
                out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string fromAscii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::string permissionFilePath(const State& s) {
    if (!s.filesDir.empty()) {
        std::string dir = toUtf8(s.filesDir);
        if (dir.back() != '/') dir += '/';
        return dir + "Permissions.ini";
    }
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&state), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    return path + "/../files/Permissions.ini";
}

void loadPermissions(State& s) {
    std::ifstream in(permissionFilePath(s), std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    s.permissions = PermissionTable::parseSection(text.str(), toUtf8(s.basName));
}

// A value name is letters, digits and '_' only, so nothing can break out of the quoted command.
bool validName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::u16string hexText(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return fromAscii(out);
}
} // namespace

PRT_EXPORT void CmdsInit() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.ready = false;
    loadPermissions(s);
}

PRT_EXPORT void CmdsUnInit() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.ready = false;
    s.permissions.clear();
    s.filesDir.clear();
    s.isPortOpen = s.openPort = s.closePort = s.writeData = s.readData = nullptr;
}

PRT_EXPORT void Cmds_SetIsDebug(int on) {
    std::lock_guard<std::mutex> g(state().lock);
    state().debug = on != 0;
}

#define PRT_STORE_TEXT(entry, field)                                                                         \
    PRT_EXPORT void entry(const char16_t* text) {                                                            \
        std::lock_guard<std::mutex> g(state().lock);                                                         \
        state().field = fromC(text);                                                                         \
    }
PRT_STORE_TEXT(Cmds_SetBaseDbgPath, baseDbgPath)
PRT_STORE_TEXT(Cmds_SetLogFile, logFile)
PRT_STORE_TEXT(Cmds_SetToolType, toolType)
PRT_STORE_TEXT(Cmds_SetOemCo, oemCo)
PRT_STORE_TEXT(Cmds_SetPrinterDefName, defName)
#undef PRT_STORE_TEXT

// The program's files folder (with or without a trailing '/'); the permission table is read from it.
PRT_EXPORT void Cmds_SetFilesDir(const char16_t* dir) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.filesDir = fromC(dir);
    loadPermissions(s);
}

PRT_EXPORT void Cmds_SetPrinterBasName(const char16_t* model) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.basName = fromC(model);
    loadPermissions(s);
}

PRT_EXPORT void Cmds_TrySetAppToReady() {
    std::lock_guard<std::mutex> g(state().lock);
    state().ready = true;
}

PRT_EXPORT int Cmds_GetAppIsReady() {
    std::lock_guard<std::mutex> g(state().lock);
    return state().ready ? 1 : 0;
}

// The model name of a display name: the name without leading and trailing blanks.
PRT_EXPORT void Cmds_TransformPrtName(const char16_t* name, char16_t* out) {
    toBuffer(trimmed(fromC(name)), out, kOutChars + 1);
}

// The printer map needs no further translation: identity.
PRT_EXPORT void Cmds_TransformPrtMapModel(const char16_t* name, char16_t* out) {
    toBuffer(fromC(name), out, kOutChars + 1);
}

// The value of a permission number for the current model (Cmds_SetPrinterBasName); 0 when the table
// has none. The flag is not used. The value is also written as decimal text to `out`.
PRT_EXPORT int Cmds_GetPermissionByNo(const char16_t* number, int /*flag*/, char16_t* out) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    const int value = PermissionTable::valueOf(s.permissions, toUtf8(fromC(number)));
    toBuffer(fromAscii(std::to_string(value)), out, kOutChars + 1);
    return value;
}

// Permissions take effect when they are asked; nothing is left to do afterwards.
PRT_EXPORT void Cmds_DoAfterInitPara_SetPermission() {}

// The command for a key name "KN__<name>" as hexadecimal text ("1B 1C 26 …", bytes separated by one
// blank): type 2 the getval command of the value <name>, type 1 the do command of the command <name>.
// The prefix bytes 1B 1C 26 20 56 31 20 lead, "\r\n" ends. Another type, a name that is not letters,
// digits and '_', or a text longer than `count` - 1 characters gives an empty text.
PRT_EXPORT void Cmds_GetCommandHexStr_ByKey(int type, const char16_t* key, char16_t* out, int count) {
    toBuffer(std::u16string(), out, count);
    const std::string k = toUtf8(fromC(key));
    const std::string prefix = "KN__";
    if (k.rfind(prefix, 0) != 0) return;
    const std::string name = k.substr(prefix.size());
    if (!validName(name)) return;
    const char* verb = type == 2 ? "getval " : type == 1 ? "do " : nullptr;
    if (!verb) return;
    const std::string command = std::string("\x1B\x1C& V1 ") + verb + "\"" + name + "\"\r\n";
    const std::u16string hex = hexText(command);
    if (count <= 0 || hex.size() > static_cast<size_t>(count - 1)) return;
    toBuffer(hex, out, count);
}

// The program prints the configuration page itself.
PRT_EXPORT void Cmds_PrtExecuteCmd_PrintConfigInfo(int* done) {
    if (done) *done = 0;
}

#define PRT_STORE_IO(entry, field)                                                                           \
    PRT_EXPORT void entry(IoFn fn) {                                                                         \
        std::lock_guard<std::mutex> g(state().lock);                                                         \
        state().field = fn;                                                                                  \
    }
PRT_STORE_IO(Cmds_RegIoIsPortOpen, isPortOpen)
PRT_STORE_IO(Cmds_RegIoOpenPort, openPort)
PRT_STORE_IO(Cmds_RegIoClosePort, closePort)
PRT_STORE_IO(Cmds_RegIoWriteData, writeData)
PRT_STORE_IO(Cmds_RegIoReadData, readData)
#undef PRT_STORE_IO
