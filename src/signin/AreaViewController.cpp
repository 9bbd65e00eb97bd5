#include "signin/AreaViewController.h"

#include "foundation/Log.h"
#include "foundation/MLXLanguageManager.h"
#include "server/SharedContext.h"
#include "shell/navigation/NavigationController.h"

void AreaListModel::setRows(const QList<AreaModel>& rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int AreaListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant AreaListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const AreaModel& m = rows_.at(index.row());
    switch (role) {
    case CountryRole: return m.country;
    case IntervalCodeRole: return m.intervalCode;
    case TitleRole: return m.country + m.intervalCode;
    default: return {};
    }
}

QHash<int, QByteArray> AreaListModel::roleNames() const {
    return {{CountryRole, "country"}, {IntervalCodeRole, "intervalCode"}, {TitleRole, "rowTitle"}};
}

namespace {
QString trimBlanks(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t')) ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t')) --e;
    return text.mid(b, e - b);
}
}  // namespace

AreaViewController::AreaViewController(SharedContext* sharedContext, QObject* parent)
    : BaseViewController(QStringLiteral("AreaView"), QStringLiteral("SignIn"), parent), sharedContext_(sharedContext) {
    setTitle(mlxTr(QStringLiteral("选择国家/地区")));
    initData(QString());
}

void AreaViewController::initData(const QString& text) {
    if (!sharedContext_) return;
    std::weak_ptr<bool> alive = alive_;
    sharedContext_->httpHelper()->getWorldPhoneCodeCheckToServer(
        {{"country", text}}, [this, alive](const QList<AreaModel>& list) {
            if (!alive.expired()) datas_.setRows(list);
        });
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
    if (row < 0 || row >= datas_.rows().size()) return;
    if (areaBlock_) areaBlock_(datas_.rows().at(row));
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
