#pragma once
// The entry rows of the "me" pages: title (looked up), icon name, row height and the separator
// drawn under the row. A language change looks every title up again.

#include "ui/RowListModel.h"

#include <QList>
#include <QString>

struct MeEntry {
    enum Separator { NoSeparator, Band, Line };
    QString titleKey;  // key of the localized-string lookup
    QString icon;      // image name
    int height = 50;
    Separator separator = NoSeparator;
    QString screenClass;  // what a tap opens; empty: nothing
};

class MeEntryModel : public ui::RowListModel<MeEntry> {
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, RowHeightRole, SeparatorRole };

    explicit MeEntryModel(QObject* parent = nullptr);

    // Shows the entries (by title key), changing only the rows that differ.
    void setEntries(const QList<MeEntry>& entries) { sync(entries); }
    const QList<MeEntry>& entries() const { return rows(); }
    // Titles as shown now.
    QStringList titles() const;
};
