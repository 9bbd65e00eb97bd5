#include "signin/ChooseMeunAlertView.h"

#include "foundation/MLXLanguageManager.h"

ChooseMeunAlertView::ChooseMeunAlertView(QString title, QString subTitle, Callback callBack, QObject* parent)
    : QAbstractListModel(parent), title_(std::move(title)), subTitle_(std::move(subTitle)), callBack_(std::move(callBack)) {}

void ChooseMeunAlertView::setIsFirst(bool first) {
    isFirst_ = first;
    emit changed();
}

void ChooseMeunAlertView::setConfigInfo(const NetWorkingConfigInfo& info) {
    beginResetModel();
    configInfo_ = info;
    panelHeight_ = 45 * int(info.server.size()) + 140;
    endResetModel();
    emit changed();
}

void ChooseMeunAlertView::showInVC() {
    shown_ = true;
    emit changed();
}

void ChooseMeunAlertView::dismiss() {
    shown_ = false;
    emit changed();
}

void ChooseMeunAlertView::selectRow(int row) {
    if (row < 0 || row >= configInfo_.server.size()) return;
    const QString apiUrl = configInfo_.server.at(row).apiUrl;
    if (apiUrl != configInfo_.defaultApiUrl) {
        configInfo_.defaultApiUrl = apiUrl;
        configInfo_.archive();
    }
    beginResetModel();
    endResetModel();
}

void ChooseMeunAlertView::confirmAction() {
    // Without lines there is no default line: the line in force stays.
    if (callBack_ && !configInfo_.server.isEmpty()) callBack_(configInfo_.getDefaultServerInfo());
    dismiss();
}

int ChooseMeunAlertView::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(configInfo_.server.size());
}

QVariant ChooseMeunAlertView::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= configInfo_.server.size()) return {};
    const ServerConfigInfo& line = configInfo_.server.at(index.row());
    switch (role) {
    case NameRole: return line.displayName(MLXLanguage::currentLanguage());
    case SelectedRole: return line.apiUrl == configInfo_.defaultApiUrl;
    case ApiUrlRole: return line.apiUrl;
    default: return {};
    }
}

QHash<int, QByteArray> ChooseMeunAlertView::roleNames() const {
    return {{NameRole, "name"}, {SelectedRole, "selected"}, {ApiUrlRole, "apiUrl"}};
}
