/*
 * Turns a small text file into a name-to-port map and back, and picks the port to bind from that
 * map. listen leaves the map unchanged, so a newly bound port reaches the file only through set
 * and then write.
 */
#include "devserver/LastPorts.h"

#include <QFile>
#include <QSaveFile>

namespace devserver {

LastPorts LastPorts::read(const QString& path) {
    LastPorts out;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return out;
    // A few short lines; anything longer is not ours.
    const QByteArray bytes = file.read(4096);
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        bool ok = false;
        const uint port = line.mid(eq + 1).trimmed().toUInt(&ok);
        // The range check must precede the narrowing to quint16: 70000 would otherwise be stored
        // as 4464.
        if (!ok || port == 0 || port > 65535) continue;
        out.ports_.insert(QString::fromLatin1(line.left(eq).trimmed()), quint16(port));
    }
    return out;
}

bool LastPorts::write(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (auto it = ports_.cbegin(); it != ports_.cend(); ++it)
        file.write(QStringLiteral("%1=%2\n").arg(it.key()).arg(it.value()).toLatin1());
    // QSaveFile replaces the target only here, so a failed write leaves the previous file intact.
    return file.commit();
}

quint16 LastPorts::listen(const QString& name, quint16 asked, const std::function<quint16(quint16)>& listenOn) const {
    // An explicit port has no fallback: if listenOn returns 0, so does this.
    if (asked != 0) return listenOn(asked);
    if (const quint16 last = port(name); last != 0)
        if (const quint16 bound = listenOn(last); bound != 0) return bound;
    return listenOn(0);
}

}  // namespace devserver
