#pragma once
// The more panel: function buttons in pages of 4 × 2 (10 × 2 on a tablet) that scroll sideways,
// with a page indicator below, sized by k = width / 375. The panel gives the ids no meaning: the
// delegate (the chat screen) acts on the tapped item. MoreMenuPanelView.qml draws it.

#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace chat {

struct MoreMenuItem {
    int actionId = 0;
    QString normalIconImage;     // an image name of the application, or a picture's address
    QString highlightIconImage;  // may be empty
    QString title;
    QVariantMap meunInfo;  // the screen's own data (a group's web-menu entry)

    MoreMenuItem() = default;
    MoreMenuItem(QString normal, QString highlight, QString title, int actionId)
        : actionId(actionId), normalIconImage(std::move(normal)), highlightIconImage(std::move(highlight)),
          title(std::move(title)) {}
    MoreMenuItem(QString normal, QString title, int actionId) : MoreMenuItem(std::move(normal), QString(), std::move(title), actionId) {}
};

class MoreMenuViewDelegate {
public:
    virtual ~MoreMenuViewDelegate() = default;
    virtual void didSelecteMoreMenuItem(const MoreMenuItem& item, int index) = 0;
};

class MoreMenuView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat screen")
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY layoutChanged)
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY layoutChanged)
    Q_PROPERTY(double panelHeight READ panelHeight WRITE setPanelHeight NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY layoutChanged)
    Q_PROPERTY(QRectF scrollFrame READ scrollFrame NOTIFY layoutChanged)
    Q_PROPERTY(QRectF pageControlFrame READ pageControlFrame NOTIFY layoutChanged)
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY layoutChanged)
    Q_PROPERTY(int numberOfPages READ numberOfPages NOTIFY layoutChanged)
    Q_PROPERTY(bool pageControlHidden READ pageControlHidden NOTIFY layoutChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)

public:
    MoreMenuView(double screenWidth, double screenHeight, double panelHeight, bool pad = false, QObject* parent = nullptr);

    MoreMenuViewDelegate* delegate() const { return delegate_; }
    void setDelegate(MoreMenuViewDelegate* delegate) { delegate_ = delegate; }

    const QList<MoreMenuItem>& shareMenuItems() const { return items_; }
    // Nothing keeps the present items.
    void setShareMenuItems(const std::optional<QList<MoreMenuItem>>& items);

    double screenWidth() const { return screenWidth_; }
    void setScreenWidth(double width);
    double screenHeight() const { return screenHeight_; }
    void setScreenHeight(double height);
    double panelHeight() const { return panelHeight_; }
    void setPanelHeight(double height);

    // One per item: "title", "normal", "highlight", "x", "y", "width", "height", and the button
    // and label frames inside ("buttonX", ..., "labelHeight").
    QVariantList items() const;
    QRectF scrollFrame() const;
    QRectF pageControlFrame() const;
    double contentWidth() const;
    int numberOfPages() const;
    bool pageControlHidden() const { return numberOfPages() <= 1; }
    int currentPage() const { return currentPage_; }

    Q_INVOKABLE void menuItemButtonAction(int tag);
    // The scroll view stopped at that offset.
    Q_INVOKABLE void scrollViewDidEndDecelerating(double contentX);

signals:
    void layoutChanged();
    void currentPageChanged();

private:
    double screenWidth_;
    double screenHeight_;
    double panelHeight_;
    bool pad_;
    MoreMenuViewDelegate* delegate_ = nullptr;
    QList<MoreMenuItem> items_;
    int currentPage_ = 0;
};

}  // namespace chat
