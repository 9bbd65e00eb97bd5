#pragma once
// The list model of the screens: rows of one struct type, each with a unique id, shown through
// named roles read from a role table. Rows change one by one (insert, remove, move and update by
// id); an update announces only the roles whose values changed. A whole new list is taken in as
// the row changes from the shown one (sync), so a view keeps its delegates, scroll position and
// swipe state; reset() is for the rare case where nothing of the old list is worth keeping.
//
//   struct FriendRow { QString uid; QString name; };
//   class FriendListModel : public ui::RowListModel<FriendRow> {
//       Q_OBJECT
//   public:
//       FriendListModel() : RowListModel({{"name", [](const FriendRow& r) { return QVariant(r.name); }}},
//                                        [](const FriendRow& r) { return r.uid; }) {}
//   };
//
// Role numbers follow the table: the first role is Qt::UserRole + 1. Main thread only.

#include "foundation/ListChanges.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ui {

// The part of every row list model that moc sees: the row count as a property.
class ListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;
    int count() const { return rowCount(); }

signals:
    void countChanged();
};

template <class Row>
class RowListModel : public ListModelBase {
public:
    struct Role {
        QByteArray name;
        std::function<QVariant(const Row&)> value;
    };
    using IdOf = std::function<QString(const Row&)>;

    RowListModel(std::vector<Role> roles, IdOf idOf, QObject* parent = nullptr)
        : ListModelBase(parent), roles_(std::move(roles)), idOf_(std::move(idOf)) {}

    static constexpr int roleNumber(int tableIndex) { return Qt::UserRole + 1 + tableIndex; }

    // ---- reading ----
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
        const int r = role - roleNumber(0);
        if (r < 0 || r >= int(roles_.size())) return {};
        return roles_[size_t(r)].value(rows_.at(index.row()));
    }
    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        for (size_t i = 0; i < roles_.size(); ++i) names.insert(roleNumber(int(i)), roles_[i].name);
        return names;
    }
    const QList<Row>& rows() const { return rows_; }
    const Row& at(int row) const { return rows_.at(row); }
    // The row of an id, -1 when there is none.
    int indexOf(const QString& id) const {
        ensureIndex();
        return index_.value(id, -1);
    }
    bool contains(const QString& id) const { return indexOf(id) >= 0; }
    const Row* find(const QString& id) const {
        const int i = indexOf(id);
        return i < 0 ? nullptr : &rows_.at(i);
    }

    // ---- changing, one row at a time ----
    // Inserts the row at the position (clamped); a row with an id already shown updates it instead.
    void insert(int at, const Row& row) {
        const QString id = idOf_(row);
        if (id.isEmpty()) return;
        if (contains(id)) {
            update(row);
            return;
        }
        at = std::clamp(at, 0, int(rows_.size()));
        beginInsertRows(QModelIndex(), at, at);
        rows_.insert(at, row);
        indexDirtyFrom(at);
        endInsertRows();
        emit countChanged();
    }
    void append(const Row& row) { insert(int(rows_.size()), row); }
    bool remove(const QString& id) {
        const int i = indexOf(id);
        if (i < 0) return false;
        beginRemoveRows(QModelIndex(), i, i);
        rows_.removeAt(i);
        index_.remove(id);
        indexDirtyFrom(i);
        endRemoveRows();
        emit countChanged();
        return true;
    }
    // Moves the row so that it ends at position `to` (clamped).
    bool move(const QString& id, int to) {
        const int from = indexOf(id);
        if (from < 0) return false;
        to = std::clamp(to, 0, int(rows_.size()) - 1);
        if (from == to) return true;
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        rows_.move(from, to);
        indexDirtyFrom(std::min(from, to));
        endMoveRows();
        return true;
    }
    // Replaces the row of the same id; announces the roles whose values changed, nothing when
    // none did. False when the id is not shown.
    bool update(const Row& row) {
        const int i = indexOf(idOf_(row));
        if (i < 0) return false;
        QList<int> changed;
        for (size_t r = 0; r < roles_.size(); ++r)
            if (roles_[r].value(rows_.at(i)) != roles_[r].value(row)) changed.append(roleNumber(int(r)));
        rows_[i] = row;
        if (!changed.isEmpty()) emit dataChanged(index(i), index(i), changed);
        return true;
    }
    // Changes the row of the id in place through `change`.
    bool update(const QString& id, const std::function<void(Row&)>& change) {
        const int i = indexOf(id);
        if (i < 0) return false;
        Row row = rows_.at(i);
        change(row);
        return update(row);
    }
    // Works every row out again with `remake` and announces the rows whose roles changed.
    void updateAll(const std::function<Row(const Row&)>& remake) {
        for (int i = 0; i < rows_.size(); ++i) update(remake(rows_.at(i)));
    }

    // Applies a source's changes, each value made into a row by `make`.
    template <class T>
    void apply(const ListChanges<T>& changes, const std::function<Row(const T&)>& make) {
        for (const ListChange<T>& c : changes) {
            switch (c.kind) {
            case ListChange<T>::Inserted: insert(c.to, make(c.value)); break;
            case ListChange<T>::Removed: remove(c.key); break;
            case ListChange<T>::Moved: move(c.key, c.to); break;
            case ListChange<T>::Updated: update(make(c.value)); break;
            }
        }
    }
    // Turns the shown rows into `rows` by single-row changes (by id, in the new order).
    void sync(const QList<Row>& rows) {
        const ListChanges<Row> changes = listChanges<Row>(rows_, rows, idOf_, [this](const Row& a, const Row& b) {
            for (const Role& role : roles_)
                if (role.value(a) != role.value(b)) return false;
            return true;
        });
        apply<Row>(changes, [](const Row& r) { return r; });
        // Rows whose roles are equal may still differ in what the roles do not show.
        for (const Row& r : rows) {
            const int i = indexOf(idOf_(r));
            if (i >= 0) rows_[i] = r;
        }
    }
    // Replaces everything at once.
    void reset(const QList<Row>& rows) {
        const qsizetype before = rows_.size();
        beginResetModel();
        rows_.clear();
        for (const Row& r : rows)
            if (!idOf_(r).isEmpty()) rows_.append(r);
        index_.clear();
        indexValidUpTo_ = 0;
        endResetModel();
        if (before != rows_.size()) emit countChanged();
    }

private:
    // The id->row hash is exact for rows below indexValidUpTo_; rows from there on are indexed
    // again on the next lookup.
    void indexDirtyFrom(int row) const { indexValidUpTo_ = std::min(indexValidUpTo_, row); }
    void ensureIndex() const {
        if (indexValidUpTo_ >= rows_.size()) return;
        for (auto it = index_.begin(); it != index_.end();) {
            if (it.value() >= indexValidUpTo_) it = index_.erase(it);
            else ++it;
        }
        for (int i = indexValidUpTo_; i < rows_.size(); ++i) index_.insert(idOf_(rows_.at(i)), i);
        indexValidUpTo_ = int(rows_.size());
    }

    std::vector<Role> roles_;
    IdOf idOf_;
    QList<Row> rows_;
    mutable QHash<QString, int> index_;
    mutable int indexValidUpTo_ = 0;
};

}  // namespace ui
