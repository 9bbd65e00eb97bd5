/*
 * Draws the two alternate icons with QPainter and puts a chosen one on the application.
 * setAlternateIconName() stores the name, sets the window icon and, when the user's desktop entry
 * exists, saves a 256-pixel PNG and rewrites the entry to point at it. applyStoredIcon() repeats
 * only the window step, from the stored name. Names are checked against alternateIconNames()
 * before anything is drawn or stored.
 */
#include "profile/AppIconSwitcher.h"

#include "foundation/AppPaths.h"
#include "foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWindow>

namespace profile {
namespace {

const QString kStoredIconKey = QStringLiteral("alternateIconName");

// The icons' colours: a deep blue tile with a white bubble, and a white tile with a blue one.
struct Look {
    QColor tile, bubble, dots;
};
// Falls through to the second look for any name but "icon1", so callers check the name first.
Look lookOf(const QString& name) {
    if (name == QLatin1String("icon1")) return {QColor(0x0B, 0x2E, 0x6F), QColor(Qt::white), QColor(0x2D, 0xB8, 0x4D)};
    return {QColor(Qt::white), QColor(0x07, 0x6F, 0xFF), QColor(Qt::white)};
}

void applyToWindows(const QIcon& icon) {
    // Without a QGuiApplication (no instance, or a console one) there are no windows to set an
    // icon on.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::setWindowIcon(icon);
    // A window with an icon of its own ignores the application-wide one, so the open windows are
    // set one by one as well.
    for (QWindow* w : QGuiApplication::topLevelWindows()) w->setIcon(icon);
}

}  // namespace

QStringList alternateIconNames() { return {QStringLiteral("icon1"), QStringLiteral("icon2")}; }

// All coordinates are fractions of the side, so the shape is the same at each size: at 256 the
// tile's corner radius is 256 * 0.22 = 56.32.
QImage alternateIconImage(const QString& name, int side) {
    if (!alternateIconNames().contains(name)) return QImage();
    // A QImage of zero or negative size is null and cannot be painted on.
    side = std::max(1, side);
    const Look look = lookOf(name);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the fill also leaves the corners outside the rounded
    // tile transparent.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    p.fillPath(tile, look.tile);
    // A grey edge keeps the white tile visible on a white background. Its width is 4 at side 256
    // and never falls below 1, as at side 32, where s / 64 would be 0.5.
    if (look.tile == QColor(Qt::white)) p.strokePath(tile, QPen(QColor(0xE0, 0xE0, 0xE0), std::max(1.0, s / 64)));
    // Two overlapping bubbles for the first icon, one round bubble for the second.
    QPainterPath bubble;
    if (name == QLatin1String("icon1")) {
        bubble.addRoundedRect(QRectF(s * 0.16, s * 0.2, s * 0.5, s * 0.36), s * 0.12, s * 0.12);
        QPainterPath second;
        second.addRoundedRect(QRectF(s * 0.36, s * 0.42, s * 0.48, s * 0.34), s * 0.12, s * 0.12);
        QPainterPath tail;
        tail.moveTo(s * 0.7, s * 0.74);
        tail.lineTo(s * 0.8, s * 0.86);
        tail.lineTo(s * 0.58, s * 0.75);
        tail.closeSubpath();
        // The rear bubble goes down first and slightly darker, so that the front one stands out
        // where they overlap.
        p.fillPath(bubble, look.bubble.darker(110));
        // Uniting bubble and tail gives one outline; as two overlapping subpaths, the default
        // odd-even fill would leave a hole where they cross.
        p.fillPath(second.united(tail), look.bubble);
        p.setPen(Qt::NoPen);
        p.setBrush(look.dots);
        const qreal r = s * 0.04;
        // The dots' centres lie at 0.48, 0.6 and 0.72 of the side, around the front bubble's
        // middle (0.36 + 0.48 / 2 = 0.6).
        for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(s * 0.6 + i * s * 0.12, s * 0.59), r, r);
    } else {
        bubble.addEllipse(QRectF(s * 0.18, s * 0.2, s * 0.64, s * 0.54));
        QPainterPath tail;
        tail.moveTo(s * 0.3, s * 0.62);
        tail.lineTo(s * 0.22, s * 0.84);
        tail.lineTo(s * 0.46, s * 0.72);
        tail.closeSubpath();
        p.fillPath(bubble.united(tail), look.bubble);
        p.setPen(Qt::NoPen);
        p.setBrush(look.dots);
        const qreal r = s * 0.045;
        for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(s * 0.5 + i * s * 0.14, s * 0.47), r, r);
    }
    return out;
}

QIcon alternateIcon(const QString& name) {
    QIcon icon;
    if (!alternateIconNames().contains(name)) return icon;
    // Each size is drawn anew instead of scaled, so small icons keep their minimum edge width.
    for (const int side : {16, 24, 32, 48, 64, 128, 256, 512})
        icon.addPixmap(QPixmap::fromImage(alternateIconImage(name, side)));
    return icon;
}

QString DesktopIconSwitcher::desktopEntryPath() const {
    if (!paths_.desktopEntry.isEmpty()) return paths_.desktopEntry;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation))
        .filePath(QStringLiteral("imclient.desktop"));
}

QString DesktopIconSwitcher::iconsDir() const {
    return paths_.iconsDir.isEmpty() ? QDir(AppPaths::dataDir()).filePath(QStringLiteral("icons")) : paths_.iconsDir;
}

QString DesktopIconSwitcher::storedIconName() {
    const QString name = UserDefaults::stringValue(kStoredIconKey);
    // A stored value that is not one of the two names counts as nothing stored.
    return alternateIconNames().contains(name) ? name : QString();
}

void DesktopIconSwitcher::applyStoredIcon() {
    const QString name = storedIconName();
    if (!name.isEmpty()) applyToWindows(alternateIcon(name));
}

// An unknown name changes nothing and reports false. `done` may be empty; otherwise it runs before
// this method returns. Without a desktop entry the result is true.
void DesktopIconSwitcher::setAlternateIconName(const QString& name, std::function<void(bool ok)> done) {
    if (!alternateIconNames().contains(name)) {
        if (done) done(false);
        return;
    }
    UserDefaults::setValue(kStoredIconKey, name);
    applyToWindows(alternateIcon(name));
    bool ok = true;
    // The user's own desktop entry, when there is one, shows the picture too.
    if (QFileInfo::exists(desktopEntryPath())) {
        const QString file = QDir(iconsDir()).filePath(name + QStringLiteral(".png"));
        // The order matters: the entry is pointed at the picture only after the folder exists and
        // the PNG is saved, so a failed save leaves the entry as it was.
        ok = QDir().mkpath(iconsDir()) && alternateIconImage(name, 256).save(file, "PNG") && rewriteDesktopEntry(file);
    }
    if (done) done(ok);
}

// Copies the entry line by line and changes only the [Desktop Entry] group; Icon= lines of other
// groups, such as those of desktop actions, stay as they are.
bool DesktopIconSwitcher::rewriteDesktopEntry(const QString& iconFile) const {
    const QString path = desktopEntryPath();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // Splitting "a\nb\n" gives "a", "b" and an empty last element, so joining with '\n' later
    // restores the final newline.
    const QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    QByteArrayList out;
    bool inMainGroup = false, written = false;
    for (const QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            // The main group ends here without an Icon= line, so one is added just before the next
            // group's header.
            if (inMainGroup && !written) {
                out << "Icon=" + iconFile.toUtf8();
                written = true;
            }
            inMainGroup = trimmed == "[Desktop Entry]";
        } else if (inMainGroup && trimmed.startsWith("Icon=")) {
            // Further Icon= lines in the group are dropped, leaving one.
            if (written) continue;
            out << "Icon=" + iconFile.toUtf8();
            written = true;
            continue;
        }
        out << line;
    }
    if (inMainGroup && !written) {
        // The main group ran to the end of the file. An empty last element stands for the final
        // newline, so the new line goes before it: "Name=A\n" becomes "Name=A\nIcon=...\n".
        if (!out.isEmpty() && out.last().isEmpty()) out.insert(out.size() - 1, "Icon=" + iconFile.toUtf8());
        else out << "Icon=" + iconFile.toUtf8();
        written = true;
    }
    // No [Desktop Entry] group was found; the file is left untouched.
    if (!written) return false;
    // QSaveFile writes a temporary file and replaces the target on commit, so a failure keeps the
    // old entry. The path is resolved first, so an entry that is a link stays a link and its
    // target gets the new content.
    QSaveFile save(QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath());
    if (!save.open(QIODevice::WriteOnly)) return false;
    save.write(out.join('\n'));
    // An earlier failed write makes commit() return false too, which is why write() is not
    // checked.
    return save.commit();
}

}  // namespace profile
