#pragma once
#include <QString>
#include <QStringList>

// What a simulated model is, as the model catalogue says (see ModelCatalogue.h): its command language
// (0 ESC, 1 TSPL, 3 CPCL, 4 ZPL), the size of its parameter block and whether it acknowledges setkey and
// the save of the parameter zone, and the model's NV image memory. Later protocols add their values here.
struct ModelProfile {
    QString name;
    int language = 1;
    int blockSize = 256;
    // The parameter form family whose block layout the printer keeps ("GB51" … "GB56", "VN10", "VN15",
    // "RK20"; empty: the PX40 layout), from the catalogue's *_ParameterSetting lists.
    QString blockFamily;
    bool ackSetKey = false; // every setkey is answered with the echoed key and a status byte
    bool ackSave = false;   // "save_param_zone" is answered with one status byte
    // Bytes of NV bit-image memory (the column data of one FS q); a definition beyond it is refused.
    qsizetype nvImageCapacity = 256 * 1024;
    int fontPacketSize = 2048;   // DC2 F packets: 1024 for models in "FontPacket1024B"
    bool rfidAfterPrint = false; // RFID commands are carried out at the CPCL trailer's "PRINT"
};

// The profile of a model name (exact match) in the catalogue beside the program, nullptr when unknown.
const ModelProfile* findProfile(const QString& name);
// Every model of that catalogue.
QStringList profileNames();
