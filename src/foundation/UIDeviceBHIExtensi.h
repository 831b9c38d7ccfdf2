#pragma once

#include <QString>

// Names the hardware model of the device.
class UIDeviceBHIExtensi {
public:
    UIDeviceBHIExtensi() = delete;

    // The hardware identifier of the machine, e.g. "x86_64".
    static QString platform();
    // The identifier by its marketing name; "Simulator" for any "x86" machine; unknown
    // identifiers come back unchanged.
    static QString platformDescript();
    static QString platformDescript(const QString& identifier);
    // The hardware address of the first network interface other than loopback, as
    // "aa:bb:cc:dd:ee:ff"; null when there is none.
    static QString macAddress();
};
