#pragma once
// The web-menu entries of groups ("menus" of the group record): a title, an icon address, a type
// ("url") and a page address (under "path", and under "url" for readers of that key). An address starting with "/" is a page of this server and is given
// out in full, on the server's own base address.

#include "devserver/Store.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace devserver {

class GroupMenus {
public:
    static bool open(Store& store);
    static QVariantList of(Store& store, const QString& gid);
    static bool add(Store& store, const QString& gid, const QString& title, const QString& icon, const QString& type,
                    const QString& path);
    // Where this server's pages are ("http://127.0.0.1:<port>"); null: addresses stay as stored.
    static void setPageBase(std::function<QString()> base);
};

}  // namespace devserver
