#pragma once
// The round count badge (unread messages of a conversation): drawn by itself, red with white text,
// growing into a pill from two digits up; the empty value draws a plain red dot. Its implicit
// size is the size for its value.

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class MLBadgeView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString badgeValue READ badgeValue WRITE setBadgeValue NOTIFY badgeChanged)
    Q_PROPERTY(QColor badgeBackgroundColor READ badgeBackgroundColor WRITE setBadgeBackgroundColor NOTIFY badgeChanged)
    Q_PROPERTY(QColor badgeTextColor READ badgeTextColor WRITE setBadgeTextColor NOTIFY badgeChanged)
    Q_PROPERTY(QFont badgeTextFont READ badgeTextFont WRITE setBadgeTextFont NOTIFY badgeChanged)
    Q_PROPERTY(double badgeTopPadding READ badgeTopPadding WRITE setBadgeTopPadding NOTIFY badgeChanged)
    Q_PROPERTY(double badgeLeftPadding READ badgeLeftPadding WRITE setBadgeLeftPadding NOTIFY badgeChanged)
    Q_PROPERTY(double whiteCircleWidth READ whiteCircleWidth WRITE setWhiteCircleWidth NOTIFY badgeChanged)
    Q_PROPERTY(bool pill READ isPill NOTIFY badgeChanged)

public:
    explicit MLBadgeView(QQuickItem* parent = nullptr);

    QString badgeValue() const { return value_; }
    // Stores the value; left padding 2 below 10 (by the value's leading digits), else 6; top
    // padding 2; the size becomes frameWithStr() of the value.
    void setBadgeValue(const QString& value);
    QColor badgeBackgroundColor() const { return background_; }
    void setBadgeBackgroundColor(const QColor& c) { background_ = c; emit badgeChanged(); }
    QColor badgeTextColor() const { return textColor_; }
    void setBadgeTextColor(const QColor& c) { textColor_ = c; emit badgeChanged(); }
    QFont badgeTextFont() const { return font_; }
    void setBadgeTextFont(const QFont& f) { font_ = f; emit badgeChanged(); }
    double badgeTopPadding() const { return topPadding_; }
    void setBadgeTopPadding(double p) { topPadding_ = p; emit badgeChanged(); }
    double badgeLeftPadding() const { return leftPadding_; }
    void setBadgeLeftPadding(double p) { leftPadding_ = p; emit badgeChanged(); }
    double whiteCircleWidth() const { return ring_; }
    void setWhiteCircleWidth(double w) { ring_ = w; emit badgeChanged(); }
    bool isPill() const;

    // The text's size in the badge font, its width raised to at least its height; zero for "".
    QSizeF badgeSizeWithStr(const QString& text) const;
    // The size for the text: text size plus twice the paddings and twice the ring.
    QSizeF frameWithStr(const QString& text) const;

    void paint(QPainter* painter) override;

signals:
    void badgeChanged();

private:
    QString value_;
    QColor background_{247, 76, 49};
    QColor textColor_{Qt::white};
    QFont font_;
    double topPadding_ = 2;
    double leftPadding_ = 2;
    double ring_ = 0;
};
