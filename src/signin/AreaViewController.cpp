/*
 * Shows a list of calling codes fetched from the sign-in service and passes the chosen one to a
 * callback. The constructor, the text field, the return key and the search button all go through
 * initData, whose answer replaces the rows of the model. They differ in the text they send: typing
 * and the return key trim it first, the button does not.
 */
#include "signin/AreaViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "shell/navigation/NavigationController.h"
#include "signin/SignInService.h"

AreaListModel::AreaListModel(QObject* parent)
    : RowListModel({{"country", [](const AreaModel& m) { return QVariant(m.country); }},
                    {"intervalCode", [](const AreaModel& m) { return QVariant(m.intervalCode); }},
                    {"rowTitle", [](const AreaModel& m) { return QVariant(m.country + m.intervalCode); }}},
                   // Calling codes repeat (+1) and ids may be missing: all three make a row's id.
                   [](const AreaModel& m) {
                       // An entry with id 7, country Canada and code +1 gets the id "7|Canada|+1".
                       // Country and code go in with one arg call, so a percent sign in the
                       // country is not taken for a placeholder.
                       return QStringLiteral("%1|%2|%3").arg(m.areaId).arg(m.country, m.intervalCode);
                   },
                   parent) {}

namespace {
QString trimBlanks(const QString& text) {
    // Only spaces and tabs at the two ends go. Text made of nothing else lets b reach e and gives
    // an empty string.
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t')) ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t')) --e;
    return text.mid(b, e - b);
}
}  // namespace

AreaViewController::AreaViewController(std::shared_ptr<signin::SignInService> service, QObject* parent)
    : BaseViewController(QStringLiteral("AreaView"), QStringLiteral("SignIn"), parent), service_(std::move(service)) {
    setTitle(mlxTr(QStringLiteral("选择国家/地区")));
    // The empty text requests a list before the user has typed anything.
    initData(QString());
}

void AreaViewController::initData(const QString& text) {
    if (!service_) return;
    service_->callingCodes(text, whileAlive([this](const QList<AreaModel>& list) { datas_.setRows(list); }));
}

void AreaViewController::textFieldDidChangeSelection(const QString& text) {
    if (searchText_ != text) {
        searchText_ = text;
        emit searchTextChanged();
    }
    IMLOG(QStringLiteral("去搜索！！！"));
    initData(trimBlanks(text));
}

bool AreaViewController::textFieldShouldReturn() {
    const QString trimmed = trimBlanks(searchText_);
    if (trimmed.isEmpty()) return false;
    initData(trimmed);
    return true;
}

void AreaViewController::clickSearch() { initData(searchText_); }

void AreaViewController::selectRow(int row) {
    // A row outside the current list is ignored, and the picker stays open.
    if (row < 0 || row >= datas_.rowCount()) return;
    // The opener receives its choice before the picker is popped.
    if (areaBlock_) areaBlock_(datas_.at(row));
    if (NavigationController* nav = context().navigation()) nav->popViewControllerAnimated(true);
}
