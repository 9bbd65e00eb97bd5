/*
 * Builds the substitute screen from the missing screen's name and root flag, and translates its
 * message each time it is asked.
 */
#include "shell/PlaceholderViewController.h"

#include "foundation/MLXLanguageManager.h"

PlaceholderViewController::PlaceholderViewController(QString missingScreen, bool rootScreen, QObject* parent)
    : BaseViewController(QStringLiteral("PlaceholderView"), QStringLiteral("Shell"), parent),
      missing_(std::move(missingScreen)), root_(rootScreen) {}

QString PlaceholderViewController::message() const { return mlxTr(QStringLiteral("该页面暂未开放")); }
