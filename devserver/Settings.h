#pragma once
// The settings this server shares with its clients: the request-signing key (also the
// triple-DES key source), the cipher IV, the two upload path keys and the upload token.
// Generated on first start and kept in the data folder ("shared_settings.json", mode 0600).

#include <QString>

namespace devserver {

struct SharedSettings {
    QString signingKey;      // 32 letters and digits
    QString cipherIv;        // 8 decimal digits
    QString uploadPathKey1;  // 18 letters and digits
    QString uploadPathKey2;  // 18 letters and digits
    QString uploadToken;     // 15 decimal digits

    // Fresh random settings.
    static SharedSettings generate();
    // Empty when every field has its expected form, else the name of the first bad field.
    QString invalidField() const;

    // Reads the settings kept in dataDir, creating them on first start. On failure returns false
    // with a message naming the file and the problem; a damaged file is never overwritten.
    static bool loadOrCreate(const QString& dataDir, SharedSettings& out, QString& error);
};

// Where this server can be reached; used to write the client's configuration.
struct ServerAddresses {
    QString httpBase;  // "http://127.0.0.1:<port>", without a trailing slash
    QString imAddress; // "ws://127.0.0.1:<port>"
    quint16 imPort = 0;
};

// The server list (route-file form) with one line naming this server. Its version is derived
// from the addresses, so the same addresses give the same version and a restart on other
// ports gives a new one.
QByteArray serverListJson(const ServerAddresses& addresses);

// Writes an imclient.conf at path (and the server-list file beside it) that points a client at
// this server. Both written atomically. False with a message on failure.
bool writeClientConfig(const QString& path, const SharedSettings& settings, const ServerAddresses& addresses,
                       QString& error);

}  // namespace devserver
