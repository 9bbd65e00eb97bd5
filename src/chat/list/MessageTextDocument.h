#pragma once
// The text of a message bubble as one QTextDocument: the peer's text as plain text, addresses it
// holds marked as links by character format (underlined, in the link colour; nothing of the text
// is ever read as markup), and sticker tokens as inline pictures. The bubble's TextEdit hands its
// document over (textDocument) and this object fills it; the size calculator measures a document
// filled by the same `fill`, so the measured size is the shown one.
//
// Taps on the text go through linkAt(position): a link gives its address (http or https only),
// anything else nothing. copyText() gives the text back with the pictures as their tokens.

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include <QQuickTextDocument>

namespace chat {

struct TextLink {
    int start = 0;
    int length = 0;
    QString address;  // what a tap opens
};

class MessageTextDocument : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY changed)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY changed)
    Q_PROPERTY(int linkCount READ linkCount NOTIFY changed)
    // Counts the fills and layouts: a binding that reads the laid-out document depends on it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit MessageTextDocument(QObject* parent = nullptr);
    ~MessageTextDocument() override;

    // Fills the document: plain text, links by format, stickers inline (when `stickers`).
    static void fill(QTextDocument* document, const QString& text, const QFont& font, const QColor& linkColor,
                     bool stickers = true);
    // Addresses in a text: http:// and https:// (any case), and www. (opened as http://).
    static QList<TextLink> detectLinks(const QString& text);
    // Only http and https addresses are opened (by the address's scheme).
    static bool isOpenableAddress(const QString& address);

    QQuickTextDocument* textDocument() const { return quickDocument_; }
    void setTextDocument(QQuickTextDocument* document);
    QString text() const { return text_; }
    void setText(const QString& text);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor& color);
    int linkCount() const;
    int revision() const { return revision_; }

    // The address of the link at a document position; empty elsewhere.
    Q_INVOKABLE QString linkAt(int position) const;
    // The shown text with every sticker picture written back as its token.
    Q_INVOKABLE QString copyText() const;
    // Puts copyText() on the clipboard.
    Q_INVOKABLE void copy() const;

    QTextDocument* document() const;
    // How many times a document was filled (each fill lays the text out again).
    static int fillCount();

    // Made by QML: the document is filled once, after all the properties are set.
    void classBegin() override { building_ = true; }
    void componentComplete() override;

signals:
    void changed();

private:
    // `ownerPending`: the text item is still being made and lays the document out when done.
    void refill(bool ownerPending = false);

    QPointer<QQuickTextDocument> quickDocument_;
    std::unique_ptr<QTextDocument> own_;
    QString text_;
    QFont font_;
    QColor linkColor_;
    bool building_ = false;
    int revision_ = 0;
    QPointer<QTextDocument> watched_;
    QMetaObject::Connection layoutWatch_;
};

}  // namespace chat
