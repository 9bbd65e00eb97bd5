#pragma once
// Where the client keeps its data. The data folder is the application's data location, or the
// folder given by --data-dir or IMCLIENT_DATA_DIR, so that two clients can run side by side.
// The "documents folder" of the client is <data folder>/Documents (never the user's own Documents).

#include <QString>

namespace AppPaths {

// Sets the data folder for the process (from --data-dir). An empty text restores the default.
void setDataDir(const QString& dir);

// The data folder: the one set, else $IMCLIENT_DATA_DIR, else the application data location.
QString dataDir();

// <data folder>/Documents, created when missing. Both folders are kept readable by the user only.
QString documentsDir();

// <data folder>/Caches, created when missing: the client's own caches (the image cache), which
// the settings screen measures and clears. Nothing else lives there.
QString cachesDir();

// Creates the folder when missing and leaves it readable by the user only (mode 0700).
bool makePrivateDir(const QString& dir);
// Leaves an existing file readable and writable by the user only (mode 0600).
bool makePrivateFile(const QString& path);
// Files and folders the process creates from now on are its user's only (umask 077).
void restrictNewFilesToUser();

// The user-defaults INI file in the data folder.
QString userDefaultsFile();

// The client's configuration file: the one set by --config, else imclient.conf in the data folder.
void setConfigFile(const QString& path);
QString configFile();

}  // namespace AppPaths
