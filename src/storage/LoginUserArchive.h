#pragma once
// The signed-in user archive "archive.da" in the documents folder: a JSON object holding the
// record under "archive", written atomically. The access token is not in the file: it goes to the
// secret store. A file that cannot be read back gives an error and no user (signed out).

#include "storage/IMLoginUser.h"
#include "storage/SecretStore.h"

#include <QString>
#include <optional>

class LoginUserArchive {
public:
    struct ReadResult {
        std::optional<IMLoginUser> user;  // absent: no archive, or a malformed one
        QString error;                    // non-empty when the file is there but malformed
        // A user that can sign in again without a password.
        bool signedIn() const { return user && !user->accessToken.isEmpty(); }
    };

    static QString fileName() { return QStringLiteral("archive.da"); }
    static QString filePath();

    // Writes the record (without its token and password) and keeps the token in the store; a
    // record without a token removes the stored one. True when both succeeded.
    static bool write(const IMLoginUser& user, SecretStore& store, const QString& path = filePath());
    static bool write(const IMLoginUser& user) { return write(user, *SecretStore::shared()); }

    // Reads the record back and fills its access token from the store.
    static ReadResult read(SecretStore& store, const QString& path = filePath());
    static ReadResult read() { return read(*SecretStore::shared()); }

    // Deletes the file and the stored token. True when nothing of them is left.
    static bool remove(SecretStore& store, const QString& path = filePath());
    static bool remove() { return remove(*SecretStore::shared()); }
};
