#pragma once
// A small animated GIF written by hand, for the tests of pictures that move.

#include <QByteArray>
#include <QColor>
#include <QList>

namespace testsupport {

// A GIF of 4 x 4 solid frames, one per colour (each pixel coded after a clear code, so every
// code is three bits wide).
inline QByteArray solidGif(const QList<QColor>& frames) {
    QByteArray out("GIF89a");
    out.append("\x04\x00\x04\x00", 4);
    out.append(char(0xF1)).append(char(0)).append(char(0));  // a table of four colours
    for (int i = 0; i < 4; ++i) {
        const QColor c = frames.value(i, Qt::black);
        out.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < frames.size(); ++f) {
        out.append("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);  // 0.1 s a frame
        out.append("\x2C\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10);
        out.append(char(2));  // minimum code size
        QByteArray codes;
        quint32 bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                codes.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int p = 0; p < 16; ++p) put(4), put(f);
        put(5);
        if (count > 0) codes.append(char(bits & 0xFF));
        out.append(char(codes.size())).append(codes).append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

}  // namespace testsupport
