#pragma once
// The server-line chooser: the lines of a server configuration under their names in the
// application's language, the default one marked. A pick is archived at once and moves the mark
// (two rows change); confirming hands the default line to the callback. Drawn by
// ChooseMeunAlert.qml over the sign-in screen.

#include "server/ServerConfigInfo.h"
#include "ui/RowListModel.h"

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

struct ServerLineRow {
    QString id;  // the position and the address: lines may repeat an address
    ServerConfigInfo line;
    bool selected = false;
};

class ChooseMeunAlertView : public ui::RowListModel<ServerLineRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subTitle READ subTitle CONSTANT)
    Q_PROPERTY(bool isFirst READ isFirst NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int panelHeight READ panelHeight NOTIFY changed)

public:
    enum Role { NameRole = Qt::UserRole + 1, SelectedRole, ApiUrlRole };
    using Callback = std::function<void(const std::optional<ServerConfigInfo>&)>;

    ChooseMeunAlertView(QString title, QString subTitle, Callback callBack, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString subTitle() const { return subTitle_; }
    bool isFirst() const { return isFirst_; }
    void setIsFirst(bool first);
    bool shown() const { return shown_; }
    int panelHeight() const { return panelHeight_; }

    const NetWorkingConfigInfo& configInfo() const { return configInfo_; }
    void setConfigInfo(const NetWorkingConfigInfo& info);
    void showInVC();

    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void confirmAction();
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    QList<ServerLineRow> rowsOf(const NetWorkingConfigInfo& info) const;

    QString title_;
    QString subTitle_;
    Callback callBack_;
    NetWorkingConfigInfo configInfo_;
    bool isFirst_ = false;
    bool shown_ = false;
    int panelHeight_ = 320;
};
