#include "DefaultBlocks.h"

#include <QtEndian>
#include <functional>
#include <map>

namespace {
void text(QByteArray& b, int at, const char* t) {
    const QByteArray bytes(t);
    b.replace(at, bytes.size(), bytes);
}
void u16(QByteArray& b, int at, int value) {
    qToLittleEndian(quint16(value), b.data() + at);
}

// The families' layouts, written here byte by byte with the printer's own knowledge of them.
void px40(QByteArray& b) {
    text(b, 10, "Printer-001");
    text(b, 28, "0000");
    b[34] = 30;      // sleep after 30 s
    u16(b, 36, 120); // power off after 2 h (minutes)
    b[42] = 3;       // middle density
    u16(b, 138, 48); // feed after positioning 2 mm (dots)
    u16(b, 140, 72); // first-page distance 3 mm
    b[147] = 1;      // the name may be changed
}
void gb51(QByteArray& b) {
    b[4] = 1; // 19200 baud
    text(b, 10, "GB51-Printer");
    text(b, 28, "0000");
    u16(b, 34, 300);
    u16(b, 36, 1800);
    b[42] = 5;
    b[63] = char(0x55); // not always visible
    b[66] = 1;          // receipt paper
    text(b, 88, "1F00");
}
void gb52(QByteArray& b) {
    text(b, 10, "GB52-BT");
    text(b, 20, "0000");
    u16(b, 26, 300);
    u16(b, 28, 1800);
    b[79] = 0;           // no auto connect: the host name is empty
    b[105] = char(0xFF); // simple pairing on
}
void gb53(QByteArray& b) {
    b[5] = 1; // hardware flow control
    text(b, 10, "GB53-BT");
    text(b, 20, "0000");
    u16(b, 26, 300);
    u16(b, 28, 1800);
    b[34] = 5;
    b[38] = char(0xAA); // no auto connect: the device class name is empty
    b[55] = char(0xAA); // always visible
    b[57] = 12;         // font 12x24
    b[58] = 1;          // 8 data bits
}
void gb54or55(QByteArray& b, bool gb54) {
    b[5] = 1;
    text(b, 10, gb54 ? "GB54-Printer" : "GB55-Printer");
    text(b, 28, "0000");
    u16(b, 34, 300);
    u16(b, 36, 1800);
    b[42] = 5;
    b[gb54 ? 43 : 83] = 1; // simple pairing on
    b[65] = 12;
    b[66] = 1;
    if (gb54) b[82] = 24; // the font height of 12x24
}
void gb56(QByteArray& b) {
    u16(b, 4, 5);  // sleep after 5 min
    u16(b, 6, 60); // power off after 60 min
    b[10] = 2;
    b[12] = 1; // Chinese menus
    text(b, 44, "GB56-Printer");
    text(b, 66, "0000");
    b[75] = 1; // no PIN entry when pairing
    text(b, 77, "192168001100");
}
void vn(QByteArray& b, bool vn15) {
    text(b, 10, "VN-Printer");
    text(b, 28, "0000");
    u16(b, 34, 60);
    u16(b, 36, 600);
    b[42] = 1;
    b[81] = 1; // language mode: the second item
    b[133] = 0;
    b[vn15 ? 227 : 219] = 0;
    b[88] = 1;
}
void rk20(QByteArray& b) {
    text(b, 10, "RK20-Printer");
    text(b, 28, "0000");
    u16(b, 34, 60);
    u16(b, 36, 600);
    b[42] = 2;
    b[212] = 37; // label PWM
}
} // namespace

QByteArray defaultParameterBlock(const QString& family, int size) {
    static const std::map<QString, std::function<void(QByteArray&)>> kFamilies{
        {QStringLiteral("GB51"), gb51},
        {QStringLiteral("GB52"), gb52},
        {QStringLiteral("GB53"), gb53},
        {QStringLiteral("GB54"), [](QByteArray& b) { gb54or55(b, true); }},
        {QStringLiteral("GB55"), [](QByteArray& b) { gb54or55(b, false); }},
        {QStringLiteral("GB56"), gb56},
        {QStringLiteral("VN10"), [](QByteArray& b) { vn(b, false); }},
        {QStringLiteral("VN15"), [](QByteArray& b) { vn(b, true); }},
        {QStringLiteral("RK20"), rk20},
    };
    QByteArray b(size, '\0');
    b[0] = 0x78;
    const auto it = kFamilies.find(family);
    it == kFamilies.end() ? px40(b) : it->second(b);
    quint16 sum = 0;
    for (int i = 0; i < size - 2; ++i)
        sum = quint16(sum + static_cast<unsigned char>(b[i]));
    qToLittleEndian(sum, b.data() + size - 2);
    return b;
}
