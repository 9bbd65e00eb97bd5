#pragma once
// The entry rows of the "me" pages: title (looked up), icon name, row height and the separator
// drawn under the row. A language change looks every title up again.

#include <QAbstractListModel>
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

class MeEntryModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, IconRole, RowHeightRole, SeparatorRole };

    explicit MeEntryModel(QObject* parent = nullptr);

    void setEntries(QList<MeEntry> entries);
    const QList<MeEntry>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    // Titles as shown now.
    QStringList titles() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<MeEntry> entries_;
};
