/*
 * Holds the quoted name and text of the reply bar, passes its cancel press to the delegate and
 * hands the view its layout.
 */
#include "chat/input/ChatReplyView.h"

#include "chat/input/InputBarGeometry.h"

namespace chat {

// The chat screen replaces both before the bar is seen.
ChatReplyView::ChatReplyView(QObject* parent)
    : QObject(parent),
      name_(QStringLiteral("名字")),  // not-ui-text
      text_(QStringLiteral("消息点点滴滴")) {}  // not-ui-text

void ChatReplyView::setName(const QString& name) {
    // An equal value is not announced; name and text share one signal, so either change refreshes
    // both bindings.
    if (name == name_) return;
    name_ = name;
    emit changed();
}

void ChatReplyView::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit changed();
}

void ChatReplyView::cancelBtnClick() {
    if (delegate_) delegate_->cancelReplyButton();
}

QVariantMap ChatReplyView::frames(double width) const {
    // The layout depends on the width alone, so the view must ask again when its width changes.
    const geometry::ReplyBarFrames f = geometry::replyBarFrames(width);
    return {{QStringLiteral("icon"), f.icon}, {QStringLiteral("line"), f.line}, {QStringLiteral("name"), f.name},
            {QStringLiteral("text"), f.text}, {QStringLiteral("cancel"), f.cancel}};
}

}  // namespace chat
