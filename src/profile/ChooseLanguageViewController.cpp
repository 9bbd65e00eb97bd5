/*
 * Offers the languages of one table and changes the stored choice after a confirmation. The
 * checked row is not kept here: checkedRow() works it out from the stored code at each call.
 * Confirming stores the code, signals the check mark and then has the service rebuild the screens,
 * in that order.
 */
#include "profile/ChooseLanguageViewController.h"

#include "foundation/MLXLanguageManager.h"
#include "ui/Alerts.h"

#include <QPointer>

namespace profile {
namespace {

// `lookup` tells the view whether the title is a text key or shown as it is; an empty code means
// following the system.
struct Language {
    const char* title;
    bool lookup;
    const char* icon;
    const char* code;
};
// Each language's own name, whatever language is in force.
const Language kLanguages[] = {
    {MLX_KEY("系统"), true, "system-icon", ""},
    {"中文", false, "china-icon", "zh-Hans"},  // not-ui-text: each language's name in itself
    {"English", false, "usa-icon", "en"},
    {"Indonesia", false, "indonesia-icon", "id"},
    {"Tiếng Việt", false, "ic_lan_vi", "vi"},
};

}  // namespace

ChooseLanguageViewController::ChooseLanguageViewController(std::shared_ptr<SettingsService> service, QObject* parent)
    : BaseViewController(QStringLiteral("ChooseLanguageView"), QStringLiteral("Profile"), parent),
      service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("切换语言")));
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        setTitle(mlxTr(QStringLiteral("切换语言")));
        emit checkedRowChanged();
    });
}

QVariantList ChooseLanguageViewController::rows() const {
    QVariantList out;
    for (const Language& l : kLanguages)
        out.append(QVariantMap{{QStringLiteral("title"), QString::fromUtf8(l.title)},
                               {QStringLiteral("lookup"), l.lookup},
                               {QStringLiteral("icon"), QString::fromLatin1(l.icon)},
                               {QStringLiteral("code"), QString::fromLatin1(l.code)}});
    return out;
}

QString ChooseLanguageViewController::codeOfRow(int row) {
    // Row 0 has no code to store, so it shares the null result with rows out of range.
    if (row < 1 || row >= int(std::size(kLanguages))) return QString();
    return QString::fromLatin1(kLanguages[row].code);
}

int ChooseLanguageViewController::checkedRow() const {
    const QString stored = MLXLanguageManager::userLanguage();
    // A null string means that no choice is stored, which is the system row.
    if (stored.isNull()) return 0;
    for (int row = 1; row < int(std::size(kLanguages)); ++row)
        if (stored == codeOfRow(row)) return row;
    return -1;
}

void ChooseLanguageViewController::didSelectRow(int row) {
    const QString code = codeOfRow(row);
    const QString stored = MLXLanguageManager::userLanguage();
    // The choice in force tapped again.
    if ((code.isEmpty() && stored.isNull()) || (!code.isEmpty() && stored == code)) return;
    auto* alert = new UIAlertController(mlxTr(QStringLiteral("提示")), mlxTr(QStringLiteral("重启app生效")));
    alert->addAction(mlxTr(QStringLiteral("取消")), UIAlertController::Cancel);
    // The action may run after this screen is destroyed: the QPointer then reads null, and the
    // copied shared_ptr keeps the service alive.
    QPointer<ChooseLanguageViewController> self(this);
    const std::shared_ptr<SettingsService> service = service_;
    alert->addAction(mlxTr(QStringLiteral("确定")), UIAlertController::Default, [self, code, service] {
        // The code is stored first, so that the rebuilt screens find the new choice.
        MLXLanguageManager::setUserLanguage(code);
        // Signalled before the rebuild, while this screen may still be there to show the new check
        // mark.
        if (self) emit self->checkedRowChanged();
        if (service) service->rebuildScreens();
    });
    alert->present(context().window());
}

}  // namespace profile
