#pragma once
// The client's configuration file (imclient.conf in the data folder, or --config FILE): the
// settings shared with the server estate, which have no value in the source.
//
//     [estate]
//     signingKey=<32 letters and digits>      request signature, and triple-DES key source
//     cipherIv=<8 digits>                     triple-DES IV
//     uploadPathKey1=<18 letters and digits>
//     uploadPathKey2=<18 letters and digits>
//     uploadToken=<15 digits>
//     routeFileUrl=<http(s) address of route.json>
//     avatarBaseUrl=<http(s) address of the avatar folder>
//     defaultServerList=<path of a server-list JSON file>   optional; replaces the packaged list
//
// Lines starting with ";" or "#" are comments. Every other key, a repeated key or a line outside
// the section is an error. The values are never logged.

#include <QString>
#include <optional>

struct ClientConfigLoadResult;

struct ClientConfig {
    QString signingKey;
    QString cipherIv;
    QString uploadPathKey1;
    QString uploadPathKey2;
    QString uploadToken;
    QString routeFileUrl;
    QString avatarBaseUrl;
    QString defaultServerList;  // absolute path, or empty

    using LoadResult = ClientConfigLoadResult;

    // Parses the text of a configuration file; relative paths are resolved against baseDir.
    static LoadResult parse(const QByteArray& text, const QString& baseDir, const QString& fileName);
    // Reads and parses a file.
    static LoadResult load(const QString& path);
    // Reads the file of AppPaths::configFile() and, when it is sound, installs it.
    static LoadResult loadAndInstall();

    // Makes the configuration the process's one and installs the cipher key and IV (QX_DES3).
    static void install(const ClientConfig& config);
    // The installed configuration (empty fields before install).
    static ClientConfig current();
    static bool isInstalled();
};

struct ClientConfigLoadResult {
    std::optional<ClientConfig> config;
    QString error;  // names the file and the key or line at fault
};
