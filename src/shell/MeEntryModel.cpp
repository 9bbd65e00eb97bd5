/*
 * Serves a list of menu entries to QML. Entries hold lookup keys rather than finished titles, and
 * each read translates the key anew, so a language change needs no rebuild, only a notice that the
 * title role changed.
 */
#include "shell/MeEntryModel.h"

#include "foundation/MLXLanguageManager.h"

MeEntryModel::MeEntryModel(QObject* parent) : QAbstractListModel(parent) {
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        // An empty list has no last row to name: count() - 1 would be -1, which gives an invalid
        // index.
        if (!entries_.isEmpty()) emit dataChanged(index(0), index(count() - 1), {TitleRole});
    });
}

void MeEntryModel::setEntries(QList<MeEntry> entries) {
    // Compared before the move below, which leaves the parameter without a dependable size.
    const bool countChanges = entries.size() != entries_.size();
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
    if (countChanges) emit countChanged();
}

QStringList MeEntryModel::titles() const {
    QStringList out;
    for (const MeEntry& e : entries_) out << mlxTr(e.titleKey);
    return out;
}

int MeEntryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MeEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const MeEntry& e = entries_.at(index.row());
    switch (role) {
    case TitleRole: return mlxTr(e.titleKey);
    case IconRole: return e.icon;
    case RowHeightRole: return e.height;
    case SeparatorRole:
        // The separator reaches QML as a word, empty when there is none.
        return e.separator == MeEntry::Band ? QStringLiteral("band")
               : e.separator == MeEntry::Line ? QStringLiteral("line")
                                               : QString();
    default: return {};
    }
}

QHash<int, QByteArray> MeEntryModel::roleNames() const {
    return {{TitleRole, "title"}, {IconRole, "icon"}, {RowHeightRole, "rowHeight"}, {SeparatorRole, "separator"}};
}
