// The desktop's icon switcher: the chosen icon goes on the application's windows now and at the
// next start, and into the user's own desktop entry when there is one.
#include "ProfileFixture.h"

#include "foundation/UserDefaults.h"
#include "profile/AppIconSwitcher.h"

#include <QFile>
#include <QGuiApplication>

using namespace profile;

namespace profiletest {
namespace {

// Drives DesktopIconSwitcher against files in the test's own directory: a chosen icon has to reach
// the application's window icon, the stored name and, where the user has a desktop entry, its
// Icon= line. The tests build a switcher from paths(), choose through choose() and compare the
// whole entry through readEntry(). The window icon belongs to the process and not to the fixture,
// so the destructor clears it; otherwise a test that expects no icon would depend on which test
// ran before it.
class DesktopIcon : public ProfileTest {
protected:
    ~DesktopIcon() override { QGuiApplication::setWindowIcon(QIcon()); }

    DesktopIconSwitcher::Paths paths() const {
        return {dir_.file(QStringLiteral("applications/imclient.desktop")), dir_.file(QStringLiteral("icons"))};
    }
    // The outcome has to arrive before setAlternateIconName returns: `called` is checked at once,
    // and the callback writes to locals by reference.
    bool choose(DesktopIconSwitcher& switcher, const QString& name) {
        bool outcome = false, called = false;
        switcher.setAlternateIconName(name, [&](bool ok) {
            outcome = ok;
            called = true;
        });
        EXPECT_TRUE(called);
        return outcome;
    }
    // A missing or unreadable entry reads as empty, the same as an entry without text.
    QByteArray readEntry() const {
        QFile f(paths().desktopEntry);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeEntry(const QByteArray& text) const {
        // QFile::open creates the file but not its folder.
        QDir().mkpath(QFileInfo(paths().desktopEntry).absolutePath());
        QFile f(paths().desktopEntry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(DesktopIcon, TheIconsAreDrawnAndDiffer) {
    const QImage one = alternateIconImage(QStringLiteral("icon1"), 64);
    const QImage two = alternateIconImage(QStringLiteral("icon2"), 64);
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(two.isNull());
    EXPECT_NE(one, two);
    // The centre pixel of the 64-pixel picture; a fully transparent picture would pass the null
    // checks above.
    EXPECT_GT(one.pixelColor(32, 32).alpha(), 0);
    EXPECT_TRUE(alternateIconImage(QStringLiteral("icon3"), 64).isNull());
}

TEST_F(DesktopIcon, TheWindowsGetTheIconNowAndAtTheNextStart) {
    DesktopIconSwitcher switcher(paths());
    EXPECT_TRUE(choose(switcher, QStringLiteral("icon2")));
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    EXPECT_EQ(DesktopIconSwitcher::storedIconName(), QStringLiteral("icon2"));
    // Without a desktop entry of the user's, none is made.
    EXPECT_FALSE(QFileInfo::exists(paths().desktopEntry));

    // Plays the next start: with the window icon cleared and the defaults read again from disk,
    // the icon can only come back through the stored name.
    QGuiApplication::setWindowIcon(QIcon());
    testsupport::rereadUserDefaultsFromDisk();
    DesktopIconSwitcher::applyStoredIcon();
    ASSERT_FALSE(QGuiApplication::windowIcon().isNull());
    // QImage's comparison also looks at the pixel format, so the pixmap is converted before it is
    // compared.
    const QImage shown = QGuiApplication::windowIcon().pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, alternateIconImage(QStringLiteral("icon2"), 64));
}

TEST_F(DesktopIcon, AnUnknownNameChangesNothing) {
    DesktopIconSwitcher switcher(paths());
    EXPECT_FALSE(choose(switcher, QStringLiteral("icon9")));
    EXPECT_TRUE(DesktopIconSwitcher::storedIconName().isEmpty());
    EXPECT_TRUE(QGuiApplication::windowIcon().isNull());
}

TEST_F(DesktopIcon, TheUsersDesktopEntryPointsAtThePicture) {
    // Two groups with an Icon= line each: only the one under [Desktop Entry] may change, so
    // "other" must survive.
    writeEntry("[Desktop Entry]\nType=Application\nName=IM\nIcon=imclient\nExec=imclient\n\n"
               "[Desktop Action New]\nName=New\nIcon=other\n");
    DesktopIconSwitcher switcher(paths());
    EXPECT_TRUE(choose(switcher, QStringLiteral("icon1")));
    const QString picture = paths().iconsDir + QStringLiteral("/icon1.png");
    EXPECT_EQ(readEntry(), "[Desktop Entry]\nType=Application\nName=IM\nIcon=" + picture.toUtf8() +
                               "\nExec=imclient\n\n[Desktop Action New]\nName=New\nIcon=other\n");
    EXPECT_FALSE(QImage(picture).isNull());

    // An entry without an Icon= line gets one in its main group.
    writeEntry("[Desktop Entry]\nType=Application\nName=IM\n");
    EXPECT_TRUE(choose(switcher, QStringLiteral("icon2")));
    EXPECT_EQ(readEntry(), "[Desktop Entry]\nType=Application\nName=IM\nIcon=" +
                               (paths().iconsDir + QStringLiteral("/icon2.png")).toUtf8() + "\n");
}

}  // namespace
}  // namespace profiletest
