#pragma once
// The paged browser of the chat and moments screens: the image browser, plus two hooks. Every
// page change records the current picture's address and size (whole points, 0 before it is
// loaded) in the Singleton record, from which the forward screens take it; "ChangeTheme1" closes
// the browser and calls its pop-up delegate's goToController slot when it has one.

#include "media/browser/ImageBrowseViewController.h"

#include <QPointer>

class PagedImageBrowser : public ImageBrowseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")

public:
    PagedImageBrowser(ImageBrowseItems items, int currentIndex, QObject* popupDelegate,
                      std::shared_ptr<PhotoLibrary> library = nullptr);

    void recvBcast1();

protected:
    void pageNumberChanged() override;

private:
    QPointer<QObject> popupDelegate_;
    QMetaObject::Connection theme_;
};
