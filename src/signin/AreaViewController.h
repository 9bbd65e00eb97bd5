#pragma once
// The calling-code picker: the server's list of countries and regions, searched on the server
// with every change of the search text; a tapped row goes to the opener's callback, then the
// picker closes.

#include "server/RestEndpoints.h"
#include "shell/navigation/BaseViewController.h"
#include "ui/RowListModel.h"

#include <functional>
#include <memory>

namespace signin {
class SignInService;
}

// A new answer changes the shown list row by row.
class AreaListModel : public ui::RowListModel<AreaModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the calling-code picker")
public:
    enum Role { CountryRole = Qt::UserRole + 1, IntervalCodeRole, TitleRole };
    explicit AreaListModel(QObject* parent = nullptr);
    void setRows(const QList<AreaModel>& rows) { sync(rows); }
};

class AreaViewController : public BaseViewController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in screens")
    Q_PROPERTY(AreaListModel* datas READ datas CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)

public:
    explicit AreaViewController(std::shared_ptr<signin::SignInService> service, QObject* parent = nullptr);

    void setAreaBlock(std::function<void(const AreaModel&)> block) { areaBlock_ = std::move(block); }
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
    std::shared_ptr<signin::SignInService> service_;
    AreaListModel datas_;
    QString searchText_;
    std::function<void(const AreaModel&)> areaBlock_;
};
