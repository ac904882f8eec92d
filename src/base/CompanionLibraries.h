#pragma once
#include <QString>
#include <functional>

// The two optional companion libraries in ExeDir + "PrtDll/": the language library (PrtLangDll) and the
// command library (PrtCommandsDll), with the platform's file names (libPrtLangDll.so / PrtLangDll.dll).
// Entry points are looked up by name; every wrapper is a no-op leaving outputs empty or 0 when the library
// or the entry point is absent. Text passes as UTF-16 (char16_t, zero-terminated); text outputs are
// buffers of 255 characters (plus the terminator). Not thread-safe: called from the GUI thread.
//
// The C interface every entry point follows (all functions use the C calling convention):
//   void LangInit(); void LangUnInit(); void LangSetLanguageID(const char16_t*);
//   void LangSetLanguageFN_FullName(const char16_t*);
//   void LangReadIni(const char16_t* file, const char16_t* section, char16_t* key, char16_t* out, int size);
//   void CmdsInit(); void CmdsUnInit();
//   void Cmds_SetIsDebug(int); void Cmds_SetBaseDbgPath(const char16_t*); void Cmds_SetLogFile(const
//   char16_t*); void Cmds_SetToolType(const char16_t*); void Cmds_SetOemCo(const char16_t*); void
//   Cmds_SetFilesDir(const char16_t*); void Cmds_TrySetAppToReady(); int Cmds_GetAppIsReady(); void
//   Cmds_SetPrinterDefName(const char16_t*); void Cmds_SetPrinterBasName(const char16_t*); void
//   Cmds_TransformPrtName(const char16_t* name, char16_t* out);      (out: 256 char16_t) void
//   Cmds_TransformPrtMapModel(const char16_t* name, char16_t* out);  (out: 256 char16_t) int
//   Cmds_GetPermissionByNo(const char16_t* number, int flag, char16_t* out); (out: 256 char16_t) void
//   Cmds_DoAfterInitPara_SetPermission(); void Cmds_GetCommandHexStr_ByKey(int type, const char16_t* key,
//   char16_t* out, int count); void Cmds_PrtExecuteCmd_PrintConfigInfo(int* done); void
//   Cmds_RegIoIsPortOpen(CompanionIo::IsPortOpenFn); ... one registration per callback below.
namespace CompanionIo {
extern "C" {
typedef int (*IsPortOpenFn)();
typedef int (*OpenPortFn)();
typedef int (*ClosePortFn)();
typedef int (*WriteDataFn)(const unsigned char* data, int count);
typedef int (*ReadDataFn)(unsigned char* buffer, int capacity, int* count);
}
} // namespace CompanionIo

class CompanionLibraries {
public:
    static constexpr int kTextBuffer = 255;

    CompanionLibraries() = default;
    ~CompanionLibraries();
    CompanionLibraries(const CompanionLibraries&) = delete;
    CompanionLibraries& operator=(const CompanionLibraries&) = delete;

    // Platform file names in AppPaths::companionDir ("PrtDll/libPrtLangDll.so" beside the program).
    static QString langLibraryPath(const QString& exeDir);
    static QString commandLibraryPath(const QString& exeDir);

    // Loads each library whose file exists, then calls LangInit / CmdsInit. A missing or unloadable file
    // is not an error. Returns nothing: hasLang()/hasCommands() tell what was loaded.
    void load(const QString& exeDir);
    // LangUnInit and unload, then CmdsUnInit and unload; each only when loaded and its file still exists.
    void unload();
    bool hasLang() const { return lang_ != nullptr; }
    bool hasCommands() const { return cmds_ != nullptr; }

    // Language library.
    void langSetLanguageId(const QString& id);
    void langSetLanguageFileFullName(const QString& path);
    bool hasLangReadIni() const;
    QString langReadIni(const QString& file, const QString& section, const QString& key);

    // Command library.
    void cmdsSetIsDebug(bool on);
    void cmdsSetBaseDbgPath(const QString& path);
    void cmdsSetLogFile(const QString& path);
    void cmdsSetToolType(const QString& toolType);
    void cmdsSetOemCo(const QString& oemCo);
    // FilesDir, where the library reads its permission table (Permissions.ini).
    void cmdsSetFilesDir(const QString& filesDir);
    void cmdsTrySetAppToReady();
    bool cmdsGetAppIsReady();
    void cmdsSetPrinterDefName(const QString& name);
    void cmdsSetPrinterBasName(const QString& name);
    QString transformPrtName(const QString& name);     // empty when absent
    QString transformPrtMapModel(const QString& name); // empty when absent
    // The names the catalogue is matched with: the transform's output, or `name` unchanged when the
    // library or its entry point is absent or gives nothing back for a non-empty name. An empty name
    // would match every model list, so it never stands for a name the library failed to transform.
    QString modelNameFor(const QString& name);
    QString mapModelFor(const QString& name);
    // True when the command library is loaded and offers both name transforms.
    bool hasNameTransforms() const;
    int getPermissionByNo(const QString& number, int flag = 0); // 0 when absent
    void doAfterInitParaSetPermission();
    QString getCommandHexStrByKey(int type, const QString& keyName);
    bool printConfigInfo(); // true when the library printed the configuration itself
    void registerIo(CompanionIo::IsPortOpenFn isOpen, CompanionIo::OpenPortFn open,
                    CompanionIo::ClosePortFn close, CompanionIo::WriteDataFn write,
                    CompanionIo::ReadDataFn read);

private:
    void* symbol(void* lib, const char* name) const;
    void* lang_ = nullptr;
    void* cmds_ = nullptr;
    QString langPath_;
    QString cmdsPath_;
};
