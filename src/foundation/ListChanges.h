#pragma once
// Changes of an ordered list of items with unique keys: what a data source publishes instead of
// the whole list, and what a list model applies row by row. Applied in order, the changes turn
// the list they were computed from into the new one:
//   Inserted  the value is inserted at `to`
//   Removed   the item at `from` goes
//   Moved     the item at `from` is taken out and put back at `to` (indices of the list at that
//             step; the value is the item, unchanged)
//   Updated   the item at `to` (same key) becomes the value
// listChanges() computes them; applyListChanges() replays them on a plain list.

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

template <class T>
struct ListChange {
    enum Kind { Inserted, Removed, Moved, Updated };
    Kind kind = Inserted;
    QString key;
    int from = -1;
    int to = -1;
    T value{};
};

template <class T>
using ListChanges = QList<ListChange<T>>;

// The changes from `before` to `after`. keyOf gives an item's key (items with an empty key or
// a key seen before in the same list are skipped); same() tells whether an item kept its content.
template <class T>
ListChanges<T> listChanges(const QList<T>& before, const QList<T>& after, const std::function<QString(const T&)>& keyOf,
                           const std::function<bool(const T&, const T&)>& same) {
    ListChanges<T> out;
    QList<T> afterItems;
    QList<QString> afterKeys;
    QHash<QString, int> afterIndex;
    for (const T& item : after) {
        const QString key = keyOf(item);
        if (key.isEmpty() || afterIndex.contains(key)) continue;
        afterIndex.insert(key, int(afterKeys.size()));
        afterKeys.append(key);
        afterItems.append(item);
    }
    // The working list: the old items that stay, in their old order.
    QList<QString> keys;
    QHash<QString, T> old;
    for (const T& item : before) {
        const QString key = keyOf(item);
        if (key.isEmpty() || old.contains(key)) continue;
        old.insert(key, item);
        keys.append(key);
    }
    for (int i = int(keys.size()) - 1; i >= 0; --i) {
        if (afterIndex.contains(keys.at(i))) continue;
        ListChange<T> c;
        c.kind = ListChange<T>::Removed;
        c.key = keys.at(i);
        c.from = i;
        c.value = old.value(c.key);
        out.append(c);
        keys.removeAt(i);
    }
    // Position by position: the prefix [0, i) of the working list always equals the new one's.
    for (int i = 0; i < afterKeys.size(); ++i) {
        const QString& key = afterKeys.at(i);
        const T& item = afterItems.at(i);
        const auto found = old.constFind(key);
        if (found == old.constEnd()) {
            ListChange<T> c;
            c.kind = ListChange<T>::Inserted;
            c.key = key;
            c.to = i;
            c.value = item;
            out.append(c);
            keys.insert(i, key);
            continue;
        }
        if (keys.at(i) != key) {
            const int from = int(keys.indexOf(key, i + 1));
            ListChange<T> c;
            c.kind = ListChange<T>::Moved;
            c.key = key;
            c.from = from;
            c.to = i;
            c.value = found.value();
            out.append(c);
            keys.move(from, i);
        }
        if (!same(found.value(), item)) {
            ListChange<T> c;
            c.kind = ListChange<T>::Updated;
            c.key = key;
            c.to = i;
            c.value = item;
            out.append(c);
        }
    }
    return out;
}

// Replays the changes on a plain list (for holders of a copy, and for checks).
template <class T>
void applyListChanges(QList<T>& list, const ListChanges<T>& changes) {
    for (const ListChange<T>& c : changes) {
        switch (c.kind) {
        case ListChange<T>::Inserted: list.insert(c.to, c.value); break;
        case ListChange<T>::Removed: list.removeAt(c.from); break;
        case ListChange<T>::Moved: list.move(c.from, c.to); break;
        case ListChange<T>::Updated: list[c.to] = c.value; break;
        }
    }
}
