/*
 * Adds two hooks to the image browser: page changes are passed on to recordForShare, and a theme
 * notification closes the browser, then calls its delegate.
 */
#include "media/browser/PagedImageBrowser.h"

#include "engine/NotificationCenterFactory.h"

#include <QMetaObject>

PagedImageBrowser::PagedImageBrowser(ImageBrowseItems items, int currentIndex, QObject* popupDelegate,
                                     std::shared_ptr<PhotoLibrary> library)
    : ImageBrowseViewController(std::move(items), currentIndex, std::move(library)), popupDelegate_(popupDelegate) {
    theme_ = NotificationCenter::defaultCenter().addObserver(QStringLiteral("ChangeTheme1"), this,
                                                             [this](const QVariant&, const QVariantMap&) { recvBcast1(); });
}

void PagedImageBrowser::recvBcast1() {
    // Disconnected first, so that a further notification cannot close the browser again.
    QObject::disconnect(theme_);
    close();
    // The QPointer is null once the delegate is destroyed; the slot is looked up because the
    // delegate may be any QObject.
    if (QObject* delegate = popupDelegate_.data();
        delegate && delegate->metaObject()->indexOfMethod("goToController()") >= 0)
        QMetaObject::invokeMethod(delegate, "goToController");
}

void PagedImageBrowser::pageNumberChanged() { recordForShare(currentIndex()); }
