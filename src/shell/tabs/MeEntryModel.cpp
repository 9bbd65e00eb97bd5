/*
 * Turns the entries into list rows: a role table reads each value from a MeEntry, the title key
 * identifies a row when entries are synced, and titles are translated when they are read.
 */
#include "shell/tabs/MeEntryModel.h"

#include "foundation/MLXLanguageManager.h"

namespace {

std::vector<ui::RowListModel<MeEntry>::Role> entryRoles() {
    // In the order of MeEntryModel::Role.
    return {
        {"title", [](const MeEntry& e) { return QVariant(mlxTr(e.titleKey)); }},
        {"icon", [](const MeEntry& e) { return QVariant(e.icon); }},
        {"rowHeight", [](const MeEntry& e) { return QVariant(e.height); }},
        {"separator",
         [](const MeEntry& e) {
             return QVariant(e.separator == MeEntry::Band   ? QStringLiteral("band")
                             : e.separator == MeEntry::Line ? QStringLiteral("line")
                                                            : QString());
         }},
    };
}

}  // namespace

MeEntryModel::MeEntryModel(QObject* parent)
    : RowListModel(entryRoles(), [](const MeEntry& e) { return e.titleKey; }, parent) {
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] {
        // The entries hold keys, so announcing the title role is enough for views to fetch new
        // texts. An empty model has no first or last row to name.
        if (count() > 0) emit dataChanged(index(0), index(count() - 1), {TitleRole});
    });
}

QStringList MeEntryModel::titles() const {
    QStringList out;
    for (const MeEntry& e : rows()) out << mlxTr(e.titleKey);
    return out;
}
