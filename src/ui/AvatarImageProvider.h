#pragma once
// Avatars for every view, through one image provider:
//
//   image://avatar/<kind>/<id>?v=<version>&name=<name>[&size=<px>][&r=<revision>][&corner=<permille>]
//
// (kind "user" or "group"; id and name percent-encoded; AvatarImages::url() builds it, views and
// row models never do). The provider answers with the stored picture of the avatar's address
// when there is one; otherwise with a default avatar on a colour derived from the id (a user's
// initials, a group's mark), and it fetches the picture once. "corner", the one option a view
// adds, rounds the corners by that many thousandths of the side (500: round), clear outside. When the picture arrives (or is forgotten) the avatar's
// revision goes up and changed(kind, id) tells the holders of that avatar to ask for its url
// again, which then names the new revision, so that the view loads it.
//
// Where pictures come from is the application's business: it installs a Source (the avatar
// addresses, the image cache, the download). Without one every avatar shows its initials.
//
// A user has one avatar on every screen: once the application installs its Identities, url()
// takes a user's version from them always, and the name of the initials whenever the device
// has a record of the user, whatever version and name the caller passed (a message's sender
// name, a member list's refresh epoch). A caller's name counts only for a user the device knows
// nothing of.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>

namespace ui {

class AvatarImages : public QObject {
    Q_OBJECT
public:
    static inline const QString kProviderId = QStringLiteral("avatar");
    static inline const QString kUser = QStringLiteral("user");
    static inline const QString kGroup = QStringLiteral("group");
    // The side of an avatar drawn without a requested size.
    static constexpr int kDefaultSide = 96;

    struct Source {
        // The picture's address for (kind, id, version); empty when the avatar has none. Called on
        // any thread (the image reader's too).
        std::function<QString(const QString& kind, const QString& id, qint64 version)> address;
        // The stored picture of an address, null when there is none; called on any thread.
        std::function<QImage(const QString& address)> cached;
        // Downloads and stores the picture of an address; called on the main thread, `done` runs
        // there with the picture (null on failure).
        std::function<void(const QString& address, std::function<void(const QImage&)> done)> fetch;
        // Drops the stored picture of an address.
        std::function<void(const QString& address)> drop;
    };
    // What the device knows of a user for its avatar.
    struct Identity {
        bool known = false;  // the device has a record of the user (friend, member, self)
        QString name;        // the user's own name; empty: the initials come from the id
        qint64 version = 0;  // the picture's version (0: none known)
    };
    // Called on the main thread.
    using Identities = std::function<Identity(const QString& uid)>;

    // The process's registry (it lives on the main thread).
    static AvatarImages& instance();
    void setSource(Source source);
    Source source() const;
    // Installs (or, with an empty function, removes) the process's user identities.
    void setIdentities(Identities identities);
    bool hasIdentities() const;
    // The user as the identities know it; an unknown user without identities. Main thread.
    Identity identity(const QString& uid) const;

    static QString url(const QString& kind, const QString& id, qint64 version, QString name = QString());
    // Goes up each time the avatar's picture arrives or is forgotten; 0 at first.
    int revision(const QString& kind, const QString& id) const;
    // Drops the stored picture of the avatar at that version, so that it is fetched again (main
    // thread).
    void forget(const QString& kind, const QString& id, qint64 version);
    // Downloads the avatar's current picture again (a user may change it without telling anyone);
    // the stored one stays on screen until the new one arrives. Main thread.
    void refresh(const QString& kind, const QString& id);

    // What the provider shows for an avatar now: the stored picture, else the initials (and the
    // picture is fetched once). Any thread.
    QImage image(const QString& kind, const QString& id, qint64 version, const QString& name, QSize size);
    // The initials of the name (the id when it has none) on the id's colour.
    static QImage initials(const QString& id, const QString& name, QSize size);
    // The group mark (the icon font's "groups", white) on the id's colour; the initials of the name
    // when the icon font is missing.
    static QImage groupMark(const QString& id, const QString& name, QSize size);
    // The default avatar of a kind: a group's mark, a user's initials.
    static QImage placeholder(const QString& kind, const QString& id, const QString& name, QSize size);
    // The picture with its corners rounded by `cornerPermille` thousandths of its shorter side
    // (500 and up: a circle), transparent outside; the picture itself for 0.
    static QImage shaped(const QImage& picture, int cornerPermille);
    static QColor colourOf(const QString& id);
    static QString initialOf(const QString& id, const QString& name);

    // How many fetches were started (for tests and diagnostics).
    int fetchCount() const;
    // Forgets every fetch attempt and revision (tests).
    void clearForTesting();

signals:
    // The picture of the avatar arrived or was forgotten; main thread.
    void changed(const QString& kind, const QString& id);

private:
    AvatarImages() = default;
    // The address of the picture (any thread).
    QString addressOf(const QString& kind, const QString& id, qint64 version);
    void startFetch(const QString& kind, const QString& id, qint64 version, bool again = false);
    void arrived(const QString& kind, const QString& id);
    // The version a url names: the identities' for a user once they are installed.
    qint64 versionOf(const QString& kind, const QString& id, qint64 version) const;

    mutable QMutex mutex_;
    Source source_;
    Identities identities_;              // main thread only
    QSet<QString> attempted_;            // "<kind>/<id>?<version>" fetched since last forgotten
    QHash<QString, int> revisions_;      // "<kind>/<id>"
    int fetches_ = 0;
};

// The "avatar" image provider; ui::setupEngine() adds one to every engine.
class AvatarImageProvider : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The parts of a provider id ("user/42?v=3&name=Bob"); false for an id that names no avatar.
    struct Request {
        QString kind;
        QString id;
        qint64 version = 0;
        QString name;
        int size = 0;
        int corner = 0;  // thousandths of the side
    };
    static bool parse(const QString& providerId, Request* out);
};

}  // namespace ui
