#pragma once
// The ports of the server's last run ("http=N", "im=N", "time=N", one a line), so that a restart
// listens where the clients already configured for it connect.

#include <QMap>
#include <QString>
#include <functional>

namespace devserver {

class LastPorts {
public:
    // Reads the file; a missing or unreadable file, and lines that are not name=port, give nothing.
    static LastPorts read(const QString& path);
    // The port of that name in the file, 0 when none.
    quint16 port(const QString& name) const { return ports_.value(name, 0); }
    void set(const QString& name, quint16 port) { ports_.insert(name, port); }
    // Writes every port; false when the file cannot be written.
    bool write(const QString& path) const;

    // Listens on `asked`; when that is 0, on the port of the last run if it is still free, else
    // on a free port. The port bound, 0 when none.
    quint16 listen(const QString& name, quint16 asked, const std::function<quint16(quint16)>& listenOn) const;

private:
    QMap<QString, quint16> ports_;
};

}  // namespace devserver
