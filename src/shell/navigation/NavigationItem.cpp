/*
 * Holds the state behind a screen's navigation bar and tells its listeners when that state
 * changes. The setters return early on an equal value, so a change signal means a real change.
 * Buttons are created as children of their NavigationItem and kept in a left or a right list; a
 * tap comes back through trigger(), which runs the stored action. Removal takes a button off its
 * list, signals, and only then schedules the deletion.
 */
#include "shell/navigation/NavigationItem.h"

#include "foundation/MLXLanguageManager.h"

BarButtonItem::BarButtonItem(QString name, QString textKey, std::function<void()> action, QObject* parent)
    : QObject(parent), name_(std::move(name)), textKey_(std::move(textKey)), action_(std::move(action)) {
    // The key stays the same when the language changes, so the signal is forwarded to make
    // bindings call text() again, which translates afresh.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, &BarButtonItem::changed);
}

QString BarButtonItem::text() const { return textKey_.isEmpty() ? QString() : mlxTr(textKey_); }

void BarButtonItem::setText(const QString& textKey) {
    if (textKey == textKey_) return;
    textKey_ = textKey;
    emit changed();
}

void BarButtonItem::setIcon(const QString& imageName) {
    if (imageName == icon_) return;
    icon_ = imageName;
    emit changed();
}

void BarButtonItem::setTextStyle(double size, bool bold) {
    if (size == textSize_ && bold == bold_) return;
    textSize_ = size;
    bold_ = bold;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    emit changed();
}

void BarButtonItem::trigger() {
    // A button made without an action is allowed: its tap does nothing.
    if (!enabled_ || !action_) return;
    // The action may remove this button.
    const std::function<void()> action = action_;
    action();
}

BarButtonItem* NavigationItem::addLeftItem(const QString& name, const QString& textKey, std::function<void()> action) {
    auto* item = new BarButtonItem(name, textKey, std::move(action), this);
    left_.append(item);
    emit itemsChanged();
    return item;
}

BarButtonItem* NavigationItem::addRightItem(const QString& name, const QString& textKey, std::function<void()> action) {
    auto* item = new BarButtonItem(name, textKey, std::move(action), this);
    right_.append(item);
    emit itemsChanged();
    return item;
}

BarButtonItem* NavigationItem::addLeftIconItem(const QString& name, const QString& imageName,
                                               std::function<void()> action) {
    auto* item = new BarButtonItem(name, QString(), std::move(action), this);
    // Set before the item joins the list, so whoever reads the list on itemsChanged finds the icon
    // already there.
    item->setIcon(imageName);
    left_.append(item);
    emit itemsChanged();
    return item;
}

BarButtonItem* NavigationItem::addRightIconItem(const QString& name, const QString& imageName,
                                                std::function<void()> action) {
    auto* item = new BarButtonItem(name, QString(), std::move(action), this);
    item->setIcon(imageName);
    right_.append(item);
    emit itemsChanged();
    return item;
}

void NavigationItem::removeItem(BarButtonItem* item) {
    // The right list is searched only when the left one did not hold the item; null or another
    // item's button changes nothing.
    if (!item || (!left_.removeOne(item) && !right_.removeOne(item))) return;
    emit itemsChanged();
    // Deferred because a button's own action may remove it while its trigger() is still running.
    item->deleteLater();
}

void NavigationItem::clearItems() {
    if (left_.isEmpty() && right_.isEmpty()) return;
    // Copied first, since the lists are emptied before the signal and the buttons must still be
    // reachable for deletion.
    const QList<BarButtonItem*> gone = left_ + right_;
    left_.clear();
    right_.clear();
    emit itemsChanged();
    for (BarButtonItem* item : gone) item->deleteLater();
}

BarButtonItem* NavigationItem::item(const QString& name) const {
    // Left comes before right, so a name used on both sides finds the left button.
    for (BarButtonItem* item : left_ + right_)
        if (item->name() == name) return item;
    return nullptr;
}

void NavigationItem::setTitleView(const QString& viewName, const QString& module) {
    // For example, view "ChatTitle" in module "Chat" gives
    // qrc:/qt/qml/IMClient/Chat/ChatTitle.qml; with an empty view name the module is ignored.
    const QUrl url = viewName.isEmpty()
                         ? QUrl()
                         : QUrl(QStringLiteral("qrc:/qt/qml/IMClient/%1/%2.qml").arg(module, viewName));
    setTitleView(url);
}

void NavigationItem::setTitleView(const QUrl& url) {
    if (url == titleView_) return;
    titleView_ = url;
    emit titleViewChanged();
}

void NavigationItem::setHidesBackButton(bool hides) {
    if (hides == hidesBackButton_) return;
    hidesBackButton_ = hides;
    emit hidesBackButtonChanged();
}

void NavigationItem::setBarHidden(bool hidden) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    emit barHiddenChanged();
}
