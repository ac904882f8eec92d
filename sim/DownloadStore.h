#pragma once
#include <QByteArray>
#include <QString>
#include <map>

// What the printer keeps of the packet downloads: the font library (DC2 F), the "font_download" and
// "ota" images, and the vector fonts of both storages, with the faults a test may ask for.
struct DownloadStore {
    // The download in progress: which packets the input is taken as.
    enum class Mode { Idle, Dc2f, Vector };
    Mode mode = Mode::Idle;
    QByteArray vectorTarget; // stored name of the vector font being received ("E_a.ttf")
    int packetsTaken = 0;    // file packets of the download in progress

    QByteArray fontLibrary;     // DC2 F: the file bytes of the acknowledged packets, in order
    QByteArray fontDownload;    // "font_download": the data at their offsets
    QByteArray firmware;        // "ota"
    QByteArray wifiFirmware;    // "ota" after do "wifi_enter_ota": the Wi-Fi module's image
    bool otaToWifiNext = false; // do "wifi_enter_ota" seen: the next "ota" image is the Wi-Fi module's
    bool otaToWifi = false;     // the "ota" image being received is the Wi-Fi module's
    std::map<QByteArray, QByteArray> vectorFonts; // by stored name; getval "fonts" lists them in this order
    qint64 capacityR = 512 * 1024;                // first storage ("…_ram")
    qint64 capacityE = 8 * 1024 * 1024;           // second storage
    quint32 packLength = 4096;                    // answered to getval "pack_length" as four bytes

    QString keepDir; // prtsim --downloads: the received files are also written there (DownloadFiles)

    // Faults. packetFault acts on the faultPacket-th file or parameter packet (1 = the first) of a
    // download (Drop: the printer hangs up instead of answering it); noOk refuses the DC2 F and
    // vector-font handshakes; full reports no free space.
    enum class PacketFault { None, Echo, Sum, Status, Short, Silent, Late, Drop };
    PacketFault packetFault = PacketFault::None;
    int faultPacket = 1;
    bool noOk = false;
    bool deleteWithoutOk = false;
    bool full = false;
    // The firmware loader behind prtsim --usb (USB DFU): its check of the image fails, or it stalls a block.
    bool dfuVerifyFails = false;
    int dfuStallAtBlock = -1;

    qint64 used(bool firstStorage) const;
};
