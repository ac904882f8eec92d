#include "KeyZone.h"

#include <algorithm>

namespace {
QByteArray le(std::uint32_t v, int width) {
    QByteArray b;
    for (int i = 0; i < width; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}
// The KV-RK10 keeps IPv4 addresses in dotted order, every other model lowest byte first.
QByteArray address(const ModelProfile& profile, std::initializer_list<int> dotted) {
    QByteArray b;
    for (int v : dotted)
        b += char(v);
    if (profile.name != QLatin1String("KV-RK10")) std::reverse(b.begin(), b.end());
    return b;
}
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list)
        b += char(v);
    return b;
}
} // namespace

KeyZone keyZoneFor(const ModelProfile& profile) {
    KeyZone z;
    z.ackSetKey = profile.ackSetKey;
    z.saveStatus = profile.ackSave;
    z.defaults = {
        {104, "Printer_BT"},
        {105, "0000"},
        {106, le(1, 1)},
        {107, bytes({0x00, 0x11, 0x22, 0x33, 0x44, 0x55})},
        {115, le(0, 1)},
        {116, "Printer_BT"},
        {118, le(0, 1)},
        {119, "0000"},
        {120, le(0, 1)},
        {121, le(0, 1)},
        {122, "Printer_AP"},
        {123, "12345678"},
        {124, "Office"},
        {125, "password"},
        {128, address(profile, {192, 168, 4, 1})},
        {129, address(profile, {192, 168, 1, 100})},
        {130, le(1, 1)},
        {133, address(profile, {192, 168, 1, 1})},
        {138, le(1, 1)},
        {202, le(2, 1)},
        {203, le(3, 1)},
        {206, le(0, 1)},
        {207, le(80, 2)},
        {208, le(16, 2)},
        {215, le(0, 1)},
        {230, le(0, 1)},
        {234, le(0, 1)},
        {301, le(0, 1)},
        // The key-protocol models start in the ESC style; the KV-RK10 knows only the CPCL one.
        {312, le(profile.ackSetKey && profile.name != QLatin1String("KV-RK10") ? 1 : 0, 1)},
        {400, le(600, 4)},
        {401, le(120, 4)}, // two hours: a time every key form lists
        {405, le(1, 1)},
    };
    // The PX45 forms list three densities and sleep times up to a minute.
    if (profile.name == QLatin1String("KV-PX45") || profile.name == QLatin1String("KV-PX46")) {
        z.defaults[203] = le(1, 1);
        z.defaults[400] = le(30, 4);
    }
    z.values = {
        {"version", "V1.00"},
        {"printer_version", "V1.00"},
        {"wifi_version", "1.0.3"},
        {"wifi_mac", "00:11:22:33:44:66"},
        {"wifi_mode", "1"},
        {"wifi_name", "Office"},
        {"wifi_password", "password"},
        {"wifi_dhcp", "0"},
        {"wifi_ip", "192.168.1.100"},
        {"wifi_ap_channel", "6"},
        {"wifi_port", "enable"},
        {"rfid_version", "R1.0"},
        {"rfid_power_level", "100"},
        {"rfid_rssi_level", "0"},
        {"code_page", "0"},
        {"arabic_mode", "0"},
    };
    // GB54 reports its fonts: two, with the language mode.
    if (profile.blockFamily == QLatin1String("GB54")) z.values["font_language"] = "1";
    z.maintenanceCounter = 12 * 8000 + 345; // 12 in the tool's units
    if (profile.name == QLatin1String("KV-RK10")) {
        // The module of the KV-RK10 reports its MAC address and scans for networks.
        z.defaults[113] = bytes({0x98, 0xD8, 0x63, 0x1A, 0x2B, 0x3C, 0x00, 0x00});
        z.values["mileage"] = "12345"; // the print head's printed length in 0.254 mm steps
        z.scanReply = QByteArray("[SSID]:Office [AUTH]:3 [RSSI]:-40\n"
                                 "[SSID]:Guest [AUTH]:0 [RSSI]:-62\n"
                                 "[SSID]:Lager 2 [AUTH]:4 [RSSI]:-81\n") +
                      '\0';
    }
    return z;
}

bool isWifiKey(int key) {
    return key == 113 || (key >= 120 && key <= 133);
}

bool isBluetoothKey(int key) {
    return (key >= 104 && key <= 107) || key == 115 || key == 116 || key == 118 || key == 119 || key == 138;
}
