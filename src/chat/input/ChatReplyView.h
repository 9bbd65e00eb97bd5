#pragma once
// The bar of 50 points above the input bar while the user replies: the quoted sender's name and
// the quoted text, each on one line cut at its end, and a cancel button reported to the delegate.
// ChatReplyBarView.qml draws it.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace chat {

class ChatReplyViewDelegate {
public:
    virtual ~ChatReplyViewDelegate() = default;
    virtual void cancelReplyButton() = 0;
};

class ChatReplyView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat screen")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)

public:
    explicit ChatReplyView(QObject* parent = nullptr);

    ChatReplyViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ChatReplyViewDelegate* delegate) { delegate_ = delegate; }

    QString name() const { return name_; }
    void setName(const QString& name);
    QString text() const { return text_; }
    void setText(const QString& text);

    Q_INVOKABLE void cancelBtnClick();
    // "icon", "line", "name", "text", "cancel" as rectangles, for a bar of that width.
    Q_INVOKABLE QVariantMap frames(double width) const;

signals:
    void changed();

private:
    ChatReplyViewDelegate* delegate_ = nullptr;
    QString name_;
    QString text_;
};

}  // namespace chat
