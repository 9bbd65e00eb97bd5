/*
 * Draws a simple portrait for demo1 and demo2 and makes it their avatar. seedDemoPictures encodes
 * the drawing as a JPEG, puts it in the FileStore under the user's uid, then writes the stored
 * name into the profile through SocialStore. That order matters, as the name is known once the
 * file is stored.
 */
#include "devserver/DemoPictures.h"

#include "devserver/FileStore.h"
#include "devserver/SocialStore.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace devserver {
namespace {

// A head and shoulders on a soft background in the user's colours (shapes only: the server has no
// fonts to draw with).
QByteArray drawAvatar(QColor back, QColor figure) {
    QImage image(480, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The farthest corners are 400 from the centre, within the radius of 420, so the colour
    // darkens smoothly right up to the edges.
    QRadialGradient glow(QPointF(240, 160), 420);
    glow.setColorAt(0, back.lighter(140));
    glow.setColorAt(1, back);
    p.fillRect(image.rect(), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    p.drawEllipse(QPointF(240, 190), 92, 92);
    QPainterPath shoulders;
    shoulders.moveTo(70, 480);
    // The curve peaks at about y 367, and the head ends at 190 + 92 = 282, which leaves a gap for
    // the neck.
    shoulders.cubicTo(80, 330, 400, 330, 410, 480);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

}  // namespace

bool seedDemoPictures(Store& store, const QString& dataDir) {
    struct Demo {
        const char* account;
        QColor back;
        QColor figure;
    };
    const Demo demos[] = {{"demo1", QColor(0x4F, 0x8E, 0xF7), QColor(0xF4, 0xF6, 0xFA)},
                          {"demo2", QColor(0xF2, 0x9E, 0x4C), QColor(0xFF, 0xF8, 0xEE)}};
    FileStore files(store, dataDir);
    SocialStore social(store);
    if (!social.open()) return false;
    for (const Demo& demo : demos) {
        const auto user = store.userByAccount(QString::fromLatin1(demo.account));
        // A missing demo user is passed over and is no failure.
        if (!user) continue;
        const QString owner = QString::number(user->uid);
        if (files.avatar(QStringLiteral("avatar_user"), owner)) continue;
        // The uid is both the owner and the proposed file name: uid 17 gives "17.jpg".
        const auto stored = files.put(drawAvatar(demo.back, demo.figure), owner + QStringLiteral(".jpg"), owner,
                                      QStringLiteral("avatar_user"));
        if (!stored) return false;
        social.updateProfile(user->uid, {{QStringLiteral("userAvatarFileName"), stored->name}});
    }
    return true;
}

}  // namespace devserver
