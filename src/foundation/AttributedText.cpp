/*
 * Joins styled runs into one string and renders them as HTML, each run being an offset and length
 * into the joined text.
 */
#include "foundation/AttributedText.h"

#include "foundation/BasicTool.h"
#include "foundation/CustomFontSizeTool.h"

void AttributedText::append(const QString& part, const QFont& font, const QColor& color) {
    QTextLayout::FormatRange range;
    // Taken before the text grows: appending "12" and then "kg" gives runs (0, 2) and (2, 2).
    range.start = int(text.size());
    range.length = int(part.size());
    range.format.setFont(font);
    range.format.setForeground(color);
    text += part;
    ranges.append(range);
}

QString AttributedText::html() const {
    QString out;
    // End of the text already written; text between runs comes out escaped but unstyled. This
    // relies on runs in ascending order without overlap, as append() makes them.
    int covered = 0;
    for (const QTextLayout::FormatRange& r : ranges) {
        if (r.start > covered) out += text.mid(covered, r.start - covered).toHtmlEscaped();
        const QFont font = r.format.font();
        // A font sized in pixels reports a point size of -1, so it is converted at 96 dpi: 16 px
        // gives 12 pt.
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
        // The run's text is filled in last, so a "%2" inside it is not taken for a placeholder.
        out += QStringLiteral("<span style=\"font-family:'%1'; font-size:%2pt; color:%3\">%4</span>")
                   .arg(font.family().toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")))
                   .arg(points, 0, 'g', 4)
                   .arg(r.format.foreground().color().name(QColor::HexArgb))
                   .arg(text.mid(r.start, r.length).toHtmlEscaped());
        covered = r.start + r.length;
    }
    if (covered < text.size()) out += text.mid(covered).toHtmlEscaped();
    return out;
}

AttributedText BasicTool::getAttributedText(const QString& content, const QColor& contentColor, int contentFontSize,
                                            const QString& unit, const QColor& unitColor, int unitFontSize) {
    AttributedText out;
    out.append(content, UIFont::systemFontOfSize(contentFontSize), contentColor);
    out.append(unit, UIFont::systemFontOfSize(unitFontSize), unitColor);
    return out;
}
