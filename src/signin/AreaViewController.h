#pragma once
// The calling-code picker: the server's list of countries and regions, searched on the server
// with every change of the search text; a tapped row goes to the opener's callback, then the
// picker closes.

#include "server/RestEndpoints.h"
#include "shell/navigation/BaseViewController.h"

#include <QAbstractListModel>
#include <functional>

class SharedContext;

class AreaListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the calling-code picker")
public:
    enum Role { CountryRole = Qt::UserRole + 1, IntervalCodeRole, TitleRole };
    using QAbstractListModel::QAbstractListModel;
    void setRows(const QList<AreaModel>& rows);
    const QList<AreaModel>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<AreaModel> rows_;
};

class AreaViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in screens")
    Q_PROPERTY(AreaListModel* datas READ datas CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)

public:
    explicit AreaViewController(SharedContext* sharedContext, QObject* parent = nullptr);

    void setAreaBlock(std::function<void(const AreaModel&)> block) { areaBlock_ = std::move(block); }
    SharedContext* sharedContext() const { return sharedContext_; }
    AreaListModel* datas() { return &datas_; }
    QString searchText() const { return searchText_; }

    // Asks the server for the list matching the text ("" when empty).
    void initData(const QString& text);
    // Every change of the field's text: the text trimmed of spaces and tabs.
    Q_INVOKABLE void textFieldDidChangeSelection(const QString& text);
    // The return key: the trimmed text when not empty; false sends nothing.
    Q_INVOKABLE bool textFieldShouldReturn();
    // The search button: the text as typed.
    Q_INVOKABLE void clickSearch();
    Q_INVOKABLE void selectRow(int row);

signals:
    void searchTextChanged();

private:
    SharedContext* sharedContext_;
    AreaListModel datas_;
    QString searchText_;
    std::function<void(const AreaModel&)> areaBlock_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
