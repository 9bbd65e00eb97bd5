#pragma once
// Switching the application's icon to one of its two alternate icons, "icon1" and "icon2". The
// chooser screen talks to the interface, a service of its stack (profile::install() provides the
// desktop one); tests put a fake in its place.
//
// On the desktop (DesktopIconSwitcher) the chosen icon becomes the icon of the application's
// windows at once and at every later start (it is remembered under "alternateIconName"), and
// when the user has a desktop entry of their own for the client, its Icon= line is pointed at the
// icon's picture, written into the data folder.

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace profile {

class AppIconSwitcher {
public:
    virtual ~AppIconSwitcher() = default;
    // Requests the alternate icon of that name; `done` reports whether the icon changed.
    virtual void setAlternateIconName(const QString& name, std::function<void(bool ok)> done) = 0;
};

// The two alternate icons' names.
QStringList alternateIconNames();
// An alternate icon drawn at one size (null for an unknown name).
QImage alternateIconImage(const QString& name, int side);
QIcon alternateIcon(const QString& name);

class DesktopIconSwitcher : public AppIconSwitcher {
public:
    struct Paths {
        QString desktopEntry;  // the user's own entry; empty: <applications folder>/imclient.desktop
        QString iconsDir;      // where the pictures go; empty: <data folder>/icons
    };
    DesktopIconSwitcher() = default;
    explicit DesktopIconSwitcher(Paths paths) : paths_(std::move(paths)) {}

    void setAlternateIconName(const QString& name, std::function<void(bool ok)> done) override;

    // The remembered alternate icon, applied to the application's windows (at start); nothing
    // remembered leaves the icon as it is.
    static void applyStoredIcon();
    static QString storedIconName();

    QString desktopEntryPath() const;
    QString iconsDir() const;

private:
    // Points the entry's Icon= line at the picture; false when the entry cannot be rewritten.
    bool rewriteDesktopEntry(const QString& iconFile) const;

    Paths paths_;
};

}  // namespace profile
