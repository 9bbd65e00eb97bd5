#pragma once
// What a screen shows in the navigation bar while it is on top: its title (the screen's own
// title) or a title view, buttons on the left and the right, whether the back button shows, and
// whether the bar shows at all. The navigation view draws it; a screen's view never draws into
// the bar.
//
//   navigationItem()->addRightItem(QStringLiteral("doneButton"), QStringLiteral("完成"), [this] { done(); });
//   navigationItem()->addRightIconItem(QStringLiteral("addButton"), QStringLiteral("nav_add"), [this] { add(); });
//   navigationItem()->setBarHidden(true);

#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class BarButtonItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a NavigationItem")
    // The objectName of the drawn button (tests find and tap it by this name).
    Q_PROPERTY(QString name READ name CONSTANT)
    // Looked up with mlxTr when shown, again after a language change: a Chinese key.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // An image name of the icon table (IMClient.UI Icons), drawn instead of the text; empty: the text.
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(double textSize READ textSize NOTIFY changed)
    Q_PROPERTY(bool bold READ bold NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)

public:
    BarButtonItem(QString name, QString textKey, std::function<void()> action, QObject* parent = nullptr);

    QString name() const { return name_; }
    QString text() const;
    void setText(const QString& textKey);
    QString icon() const { return icon_; }
    void setIcon(const QString& imageName);
    double textSize() const { return textSize_; }
    bool bold() const { return bold_; }
    // The text's size and weight (16, regular by default).
    void setTextStyle(double size, bool bold);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    // The tap: runs the action while the button is enabled.
    Q_INVOKABLE void trigger();

signals:
    void changed();

private:
    QString name_;
    QString textKey_;
    QString icon_;
    double textSize_ = 16;
    bool bold_ = false;
    bool enabled_ = true;
    std::function<void()> action_;
};

class NavigationItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("belongs to a screen")
    // Left buttons, drawn after the back button from the left edge inwards.
    Q_PROPERTY(QList<QObject*> leftItems READ leftObjects NOTIFY itemsChanged)
    // Right buttons, the first one outermost (at the right edge).
    Q_PROPERTY(QList<QObject*> rightItems READ rightObjects NOTIFY itemsChanged)
    // A view of the screen's module shown in place of the title, loaded with the screen as its
    // "controller"; empty: the title.
    Q_PROPERTY(QUrl titleView READ titleView NOTIFY titleViewChanged)
    Q_PROPERTY(bool hidesBackButton READ hidesBackButton WRITE setHidesBackButton NOTIFY hidesBackButtonChanged)
    // No bar while this screen is on top; the one way to hide the bar.
    Q_PROPERTY(bool barHidden READ barHidden WRITE setBarHidden NOTIFY barHiddenChanged)
    // False while the screen takes no touches (a recording runs): the bar's buttons and the back
    // swipe do nothing.
    Q_PROPERTY(bool barInteractive READ barInteractive WRITE setBarInteractive NOTIFY barInteractiveChanged)

public:
    using QObject::QObject;

    QList<BarButtonItem*> leftItems() const { return left_; }
    QList<BarButtonItem*> rightItems() const { return right_; }
    QList<QObject*> leftObjects() const { return {left_.cbegin(), left_.cend()}; }
    QList<QObject*> rightObjects() const { return {right_.cbegin(), right_.cend()}; }
    // The item owns the buttons it makes.
    BarButtonItem* addLeftItem(const QString& name, const QString& textKey, std::function<void()> action);
    BarButtonItem* addRightItem(const QString& name, const QString& textKey, std::function<void()> action);
    // A button drawn as the icon of that image name (Icons.qml), e.g. "nav_add", "nav_close".
    BarButtonItem* addLeftIconItem(const QString& name, const QString& imageName, std::function<void()> action);
    BarButtonItem* addRightIconItem(const QString& name, const QString& imageName, std::function<void()> action);
    void removeItem(BarButtonItem* item);
    void clearItems();
    // The button of that name on either side; null when there is none.
    BarButtonItem* item(const QString& name) const;

    QUrl titleView() const { return titleView_; }
    // "<view>.qml" of the module "IMClient.<module>", like a screen's view; an empty name removes it.
    void setTitleView(const QString& viewName, const QString& module);
    void setTitleView(const QUrl& url);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);
    bool barHidden() const { return barHidden_; }
    void setBarHidden(bool hidden);
    bool barInteractive() const { return barInteractive_; }
    void setBarInteractive(bool interactive) {
        if (interactive == barInteractive_) return;
        barInteractive_ = interactive;
        emit barInteractiveChanged();
    }

signals:
    void itemsChanged();
    void titleViewChanged();
    void hidesBackButtonChanged();
    void barHiddenChanged();
    void barInteractiveChanged();

private:
    QList<BarButtonItem*> left_;
    QList<BarButtonItem*> right_;
    QUrl titleView_;
    bool hidesBackButton_ = false;
    bool barHidden_ = false;
    bool barInteractive_ = true;
};
