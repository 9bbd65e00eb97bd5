#pragma once
// An image provider that records every picture it is asked for, to show that a view loads none:
//
//   auto* probe = testsupport::QmlImageProbe::install(harness.engine(), "probe");
//   ... a text naming <img src="image://probe/peer.png"> ...
//   EXPECT_TRUE(probe->asked().isEmpty());
//
// Text items ask an image provider at once while they lay out (not through the network thread),
// so a test may check right after QmlHarness::settle().

#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QStringList>

namespace testsupport {

class QmlImageProbe : public QQuickImageProvider {
public:
    QmlImageProbe() : QQuickImageProvider(QQuickImageProvider::Image) {}

    // The engine owns the probe.
    static QmlImageProbe* install(QQmlEngine& engine, const QString& name) {
        auto* probe = new QmlImageProbe;
        engine.addImageProvider(name, probe);
        return probe;
    }

    QImage requestImage(const QString& id, QSize* size, const QSize&) override {
        QMutexLocker lock(&mutex_);
        asked_ << id;
        if (size) *size = QSize(8, 8);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
    QStringList asked() const {
        QMutexLocker lock(&mutex_);
        return asked_;
    }

private:
    mutable QMutex mutex_;
    QStringList asked_;
};

}  // namespace testsupport
