#pragma once

#include <QString>

// A font as the key-value font block stores it, free of any widget toolkit.
struct TasFontDescription {
    QString name;
    int size = 8; // points
    qint32 color = 0; // signed 32-bit; system colours are negative
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;

    friend bool operator==(const TasFontDescription&, const TasFontDescription&) = default;
};
