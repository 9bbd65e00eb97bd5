#pragma once
// The base of every media item of a message bubble (picture, red packet, file, video, voice,
// money). An item is a QObject owned by its message row; whatever it shows comes from its
// properties, so a change of the item is reported with `changed()` and the list model turns that
// into dataChanged of the item's row.
//
// How a cell shows an item: the cell puts a Loader in the bubble whose source is
// `mediaViewComponent()` (a QML file of the item's own) and sets the loaded object's
// `mediaItem` property to the item. An empty URL means no view can be built yet: the cell then
// loads `placeholderComponent()` (the grey, bubble-shaped busy plate of the display size). The
// Loader is re-created whenever `viewGeneration()` changes, which is how an item drops its
// cached views (the outgoing flag set again, a memory warning, a new picture).
//
// Who is "own": the list sets `appliesMediaViewMaskAsOutgoing` from its one "me" (the account's
// signed-in id); items that size themselves by owner (voice) read that flag.

#include <QMargins>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace chat {

class ChatMediaItem : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(bool appliesMediaViewMaskAsOutgoing READ appliesMediaViewMaskAsOutgoing NOTIFY changed)
    Q_PROPERTY(bool loadComplete READ loadComplete NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QSizeF mediaViewDisplaySize READ mediaViewDisplaySize NOTIFY changed)
    Q_PROPERTY(QUrl mediaViewComponent READ mediaViewComponent NOTIFY changed)
    Q_PROPERTY(int viewGeneration READ viewGeneration NOTIFY changed)

public:
    // Same as initWithMaskAsOutgoing(YES).
    explicit ChatMediaItem(QObject* parent = nullptr) : ChatMediaItem(true, parent) {}
    explicit ChatMediaItem(bool maskAsOutgoing, QObject* parent = nullptr);
    ~ChatMediaItem() override;

    // Tests and a tablet build: 315 x 225 instead of 210 x 150 for the base size.
    static void setPadIdiom(bool pad);
    static bool padIdiom();

    bool appliesMediaViewMaskAsOutgoing() const { return outgoing_; }
    // Always drops the cached placeholder (and, in subclasses, their own views), even when the
    // value is unchanged.
    virtual void setAppliesMediaViewMaskAsOutgoing(bool outgoing);

    bool loadComplete() const { return loadComplete_; }
    void setLoadComplete(bool complete);
    QString text() const { return text_; }
    void setText(const QString& text);

    // The QML file that shows the item's content (it has a `mediaItem` property), or an empty URL
    // when no view can be built yet.
    virtual QUrl mediaViewComponent() const { return {}; }
    // The busy plate shown instead; masked like the bubble.
    static QUrl placeholderComponent();
    // The placeholder is built on first request and kept until dropped; true once built.
    bool hasCachedPlaceholder() const { return placeholderBuilt_; }
    Q_INVOKABLE void markPlaceholderBuilt() { placeholderBuilt_ = true; }

    // 210 x 150 points, 315 x 225 with the pad idiom.
    virtual QSizeF mediaViewDisplaySize() const;
    // The size the bubble-size calculator uses, from the message's width and height; the base
    // ignores the argument.
    virtual QSizeF handleSize(QSizeF messageSize) const;

    // The content part of the message's size-cache key.
    virtual uint mediaHash() const { return hash(); }
    // The hash of the outgoing flag.
    virtual uint hash() const;
    // Same object, or an item of this item's class (or a subclass) with the same flag.
    virtual bool isEqual(const ChatMediaItem* other) const;

    // Drops cached views (the placeholder here); subclasses extend it. Bumps viewGeneration.
    virtual void clearCachedMediaViews();
    int viewGeneration() const { return viewGeneration_; }

    // "<ClassName: appliesMediaViewMaskAsOutgoing=YES>"
    virtual QString description() const;

    // Keyed form: the flag under "appliesMediaViewMaskAsOutgoing" (subclasses add their keys).
    virtual QVariantMap encode() const;
    // A copy: same class and flag; loadComplete NO and no text.
    virtual std::unique_ptr<ChatMediaItem> copy() const;

    // The platform's memory warning: every live item that observes it drops its cached views.
    static void postMemoryWarning();
    void didReceiveMemoryWarningNotification() { clearCachedMediaViews(); }

signals:
    void changed();

protected:
    // For items decoded from a keyed form: they do not observe memory warnings.
    struct NoMemoryWarnings {};
    ChatMediaItem(bool maskAsOutgoing, NoMemoryWarnings, QObject* parent);
    // Subclasses call this when their view must be rebuilt (the Loader re-creates it).
    void invalidateView();
    void notifyChanged() { emit changed(); }
    static QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

private:
    bool outgoing_ = true;
    bool loadComplete_ = false;
    QString text_;
    bool placeholderBuilt_ = false;
    int viewGeneration_ = 0;
    bool observesMemoryWarnings_ = false;
};

}  // namespace chat
