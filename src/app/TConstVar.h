/*
 * Holds fixed option codes as compile-time constants that list-filling code stores as values. Many
 * names share a value: Disable, No, Off, ProtocolStyleCpcl, AreaFactory, Close, PaperTypeReceipt
 * and DhcpOff are all 0. So a code means something only within the list it fills.
 */
#pragma once
#include <array>

// Fixed option codes used when list controls are filled (value side of the value↔text tables).
// No behaviour; the values never change.
class TConstVar {
public:
    static constexpr int Enable = 1;
    static constexpr int Disable = 0;
    static constexpr int No = 0;
    static constexpr int Yes = 1;
    static constexpr int PaperTypeLabel = 2;
    // Same value as PaperTypeLabel; the two belong to different lists.
    static constexpr int AckRequired = 2;
    static constexpr int On = 1;
    static constexpr int Off = 0;
    static constexpr int BtEnable = 1;
    static constexpr int SimplePairingOn = 1;
    static constexpr int SimplePairingOff = 0;
    static constexpr int ProtocolStyleEsc = 1;
    static constexpr int ProtocolStyleCpcl = 0;
    static constexpr int AreaFactory = 0;
    static constexpr int AreaCustomer = 1;
    static constexpr int Open = 1;
    static constexpr int Close = 0;
    static constexpr int PaperTypeReceipt = 0;
    static constexpr int PaperTypeBlackMark = 1;
    static constexpr int DhcpOff = 0;
    static constexpr int DhcpOn = 1;
    static constexpr int WifiModeSta = 2;

    // All 22 codes in declaration order.
    static constexpr std::array<int, 22> all() {
        // The array size is fixed at 22. A new constant must also change that size: a longer list
        // does not compile, and a shorter one is padded with zeros.
        return {Enable,
                Disable,
                No,
                Yes,
                PaperTypeLabel,
                AckRequired,
                On,
                Off,
                BtEnable,
                SimplePairingOn,
                SimplePairingOff,
                ProtocolStyleEsc,
                ProtocolStyleCpcl,
                AreaFactory,
                AreaCustomer,
                Open,
                Close,
                PaperTypeReceipt,
                PaperTypeBlackMark,
                DhcpOff,
                DhcpOn,
                WifiModeSta};
    }
};
