#pragma once
// What the groups view tests share: animations off while a view is shot, and the shot itself once
// every visible avatar has its picture (avatars are drawn off the main thread).
#include "support/QmlHarness.h"
#include "support/Wait.h"
#include "ui/QmlBridges.h"

#include <QDir>
#include <QQuickItem>
#include <QString>
#include <gtest/gtest.h>

namespace groupsviews {

using testsupport::NoAnimations;

// Writes <screenshots>/<file> and expects no QML warnings.
inline void shoot(testsupport::QmlHarness& h, const QString& file, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    h.settle();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        for (QQuickItem* picture : h.findAll(QStringLiteral("avatarPicture")))
            if (picture->isVisible() && picture->property("status").toInt() != 1) return false;
        return true;
    }));
    h.settle();
    EXPECT_TRUE(h.grabToFile(QStringLiteral(SCREENSHOT_DIR "/") + file));
    EXPECT_EQ(h.warnings(), QStringList()) << name.toStdString();
}

}  // namespace groupsviews
