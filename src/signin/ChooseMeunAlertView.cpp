/*
 * Keeps a working copy of a server configuration and presents its lines as list rows.
 * setConfigInfo replaces the copy and syncs the rows, selectRow changes the copy's default
 * address, and confirmAction reads the default back from it. Row numbers index configInfo_.server
 * directly, so rows and copy must keep the same order.
 */
#include "signin/ChooseMeunAlertView.h"

#include "foundation/MLXLanguageManager.h"

ChooseMeunAlertView::ChooseMeunAlertView(QString title, QString subTitle, Callback callBack, QObject* parent)
    : RowListModel({{"name", [](const ServerLineRow& r) { return QVariant(r.line.displayName(MLXLanguage::currentLanguage())); }},
                    {"selected", [](const ServerLineRow& r) { return QVariant(r.selected); }},
                    {"apiUrl", [](const ServerLineRow& r) { return QVariant(r.line.apiUrl); }}},
                   [](const ServerLineRow& r) { return r.id; }, parent),
      title_(std::move(title)),
      subTitle_(std::move(subTitle)),
      callBack_(std::move(callBack)) {}

void ChooseMeunAlertView::setIsFirst(bool first) {
    isFirst_ = first;
    emit changed();
}

QList<ServerLineRow> ChooseMeunAlertView::rowsOf(const NetWorkingConfigInfo& info) const {
    QList<ServerLineRow> out;
    for (int i = 0; i < info.server.size(); ++i) {
        const ServerConfigInfo& line = info.server.at(i);
        // With addresses a, b, a the ids are "0 a", "1 b" and "2 a", so the rows stay distinct.
        // The mark goes by address: with a as default, rows 0 and 2 are both selected.
        out.append({QStringLiteral("%1 %2").arg(i).arg(line.apiUrl), line, line.apiUrl == info.defaultApiUrl});
    }
    return out;
}

void ChooseMeunAlertView::setConfigInfo(const NetWorkingConfigInfo& info) {
    configInfo_ = info;
    // Three lines give 45 * 3 + 140 = 275; the header's initial 320 equals the height for four.
    panelHeight_ = 45 * int(info.server.size()) + 140;
    sync(rowsOf(configInfo_));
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
    // A pick of the line already in force ends here, so nothing is archived again.
    if (apiUrl == configInfo_.defaultApiUrl) return;
    configInfo_.defaultApiUrl = apiUrl;
    configInfo_.archive();
    updateAll([&apiUrl](const ServerLineRow& r) {
        ServerLineRow changed = r;
        changed.selected = r.line.apiUrl == apiUrl;
        return changed;
    });
}

void ChooseMeunAlertView::confirmAction() {
    // Without lines there is no default line: the line in force stays.
    if (callBack_ && !configInfo_.server.isEmpty()) callBack_(configInfo_.getDefaultServerInfo());
    dismiss();
}
