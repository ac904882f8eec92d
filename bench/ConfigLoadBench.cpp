// The configuration load with a full-size language file (1,600 keys in each of two languages, 540 of them
// key-table keys): the whole start-up without windows, and the key-table read alone on a warm cache.
#include "app/AppRuntime.h"
#include "base/Clock.h"
#include "diag/Prompts.h"
#include "lang/CommonTexts.h"
#include "lang/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Lays out a temporary folder shaped like the program's own directory: the data files are copied
// into "files", then the generated language file is written last, so it truncates and replaces any
// copied file of the same name.
struct Folder {
    QTemporaryDir dir;
    QString exeDir() const { return dir.path() + "/"; }
    Folder() {
        QDir().mkpath(exeDir() + "files");
        QDir src(QStringLiteral(PRT_SOURCE_DIR "/data/files"));
        for (const QString& f : src.entryList(QDir::Files))
            QFile::copy(src.filePath(f), exeDir() + "files/" + f);
        // Two language sections, each with 1,060 control keys and 540 key-table keys, give the
        // 1,600 keys per language that the benchmark is sized for.
        QByteArray ini =
            "[LanguageCollect]\r\nList=2052,1033\r\nDefaultLanguageID=1033\r\n[Global]\r\n_Version=V1\r\n";
        for (const char* section : {"2052", "1033"}) {
            ini += QByteArray("[") + section + "]\r\n";
            for (int i = 0; i < 1060; ++i)
                ini += "FormBench_control" + QByteArray::number(i) + "=A text of ordinary length " +
                       QByteArray::number(i) + "\r\n";
            // Key-table names run from Lang_All_00211000_11 (i = 0) to Lang_All_00211539_11 (i =
            // 539), so the key read in BM_ConfigurationLoad is the first of them.
            for (int i = 0; i < 540; ++i)
                ini += "Lang_All_0021" + QByteArray::number(1000 + i) + "_11=Key table text " +
                       QByteArray::number(i) + "\r\n";
        }
        QFile f(exeDir() + "files/UtilityForMobileLanguage.ini");
        f.open(QIODevice::WriteOnly);
        f.write(ini);
    }
};

// Each iteration builds a fresh runtime and runs the start-up steps in their start-up order, with
// no window shown.
void BM_ConfigurationLoad(benchmark::State& state) {
    Folder folder;
    VirtualClock clock;
    ScriptedPrompts prompts;
    for (auto _ : state) {
        IniFile::clearCache(); // every run parses the files as a fresh start does
        AppRuntime::Options o;
        o.arguments = {folder.exeDir() + "printer-utility", "-EN"};
        o.exeDir = folder.exeDir();
        o.debugRoot = folder.exeDir() + "debug/";
        o.systemLanguageId = 1033;
        AppRuntime rt(o, clock, prompts);
        rt.moduleInit();
        rt.earlySwitches();
        rt.createGlobals();
        rt.formCreate();
        rt.loadConfiguration();
        rt.initCompanionLibrary();
        rt.registerIoCallbacks();
        // Reading one key-table text keeps the loaded table in use, so the compiler cannot drop
        // the load as unused.
        benchmark::DoNotOptimize(KeyTable::text("Lang_All_00211000_11"));
    }
}
// MinTime(2.0) keeps iterating for at least two seconds, since one iteration takes milliseconds.
BENCHMARK(BM_ConfigurationLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Times only the language-file parse; clearing the cache each time forces a full read of the
// roughly 3,200-key file.
void BM_LanguageFileParse(benchmark::State& state) {
    Folder folder;
    const QString path = folder.exeDir() + "files/UtilityForMobileLanguage.ini";
    for (auto _ : state) {
        IniFile::clearCache();
        benchmark::DoNotOptimize(IniFile::read(path, "1033", "_Version"));
    }
}
BENCHMARK(BM_LanguageFileParse)->Unit(benchmark::kMillisecond);

void BM_KeyTableWarmCache(benchmark::State& state) {
    Folder folder;
    VirtualClock clock;
    ScriptedPrompts prompts;
    AppRuntime::Options o;
    o.arguments = {folder.exeDir() + "printer-utility", "-EN"};
    o.exeDir = folder.exeDir();
    o.debugRoot = folder.exeDir() + "debug/";
    AppRuntime rt(o, clock, prompts);
    rt.moduleInit();
    // The UI language is set by hand because loadConfiguration is not run here.
    rt.context().g.uiLanguageId = "1033";
    // This first load fills the cache before timing, so the loop measures only warm loads.
    KeyTable::load();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyTable::load());
}
BENCHMARK(BM_KeyTableWarmCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
