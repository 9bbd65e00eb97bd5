#pragma once
// The application's own caches folder as the settings screen measures and clears it. Only a
// folder that holds nothing else may be walked: the home folder, the user's generic cache folder,
// the file-system root and any folder that holds the client's data folder (messages, files, the
// signed-in user's archive) are refused. Symbolic links are never followed: a link is removed as
// a link, and what it points at stays.

#include <QString>

namespace profile {

class CacheFolder {
public:
    // The client's caches folder (AppPaths::cachesDir()).
    static QString appCaches();
    // Whether the folder may be measured and cleared (see above). A missing folder is safe (there
    // is nothing to do).
    static bool isSafe(const QString& folder);
    // The bytes of the files under the folder, links not followed; 0 for a missing or refused one.
    static qint64 size(const QString& folder);
    struct Cleaned {
        int removed = 0;
        int failed = 0;
        bool refused = false;
    };
    // Removes every file and link under the folder; the folders stay. A removal that fails is
    // logged and the walk goes on.
    static Cleaned clean(const QString& folder);
    // "%.2fKB" up to 1024 KB, "%.2fMB" above (1,048,576 bytes give "1024.00KB").
    static QString sizeText(qint64 bytes);
};

}  // namespace profile
