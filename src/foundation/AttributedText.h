#pragma once
// Text with its looks by range, as a label draws it: the plain text and, for ranges of it, a
// font and a colour. A QML Text shows it through html() (StyledText; the text itself is escaped,
// so peer or server text never becomes markup); a QTextLayout takes the ranges directly.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

struct AttributedText {
    QString text;
    QList<QTextLayout::FormatRange> ranges;

    // Appends the part in that font and colour.
    void append(const QString& part, const QFont& font, const QColor& color);
    // The text as StyledText spans (font size in points, colour, family), every part escaped.
    QString html() const;
};
