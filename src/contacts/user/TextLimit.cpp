/*
 * Shortens a string to a limit without splitting a grapheme.
 */
#include "contacts/user/TextLimit.h"

#include <QTextBoundaryFinder>

namespace contacts {

QString cutToLimit(const QString& text, qsizetype limit) {
    if (limit < 0 || text.size() <= limit) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(limit);
    if (finder.isAtBoundary()) return text.left(limit);
    // Limit 3 on "ab" plus a two-unit emoji: 3 lies inside the emoji, so the cut is 2.
    const qsizetype cut = finder.toPreviousBoundary();
    return text.left(cut < 0 ? 0 : cut);
}

}  // namespace contacts
