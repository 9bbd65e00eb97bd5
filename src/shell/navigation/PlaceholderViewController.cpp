#include "shell/navigation/PlaceholderViewController.h"

#include "foundation/MLXLanguageManager.h"

namespace {
QString placeholderTitle() { return mlxTr(QStringLiteral("敬请期待")); }
}  // namespace

PlaceholderViewController::PlaceholderViewController(QString missingScreen, bool rootScreen, QObject* parent)
    : BaseViewController(QStringLiteral("PlaceholderView"), QStringLiteral("Shell"), parent),
      missing_(std::move(missingScreen)), root_(rootScreen) {
    setTitle(placeholderTitle());
    // A title an opener gave (a tab's name, a page's title) stays; the own one follows the language.
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this, shown = title()]() mutable {
        if (title() == shown) setTitle(shown = placeholderTitle());
        emit messageChanged();
    });
}

QString PlaceholderViewController::message() const { return mlxTr(QStringLiteral("该页面暂未开放")); }
