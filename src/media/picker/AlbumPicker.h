#pragma once
// The album: pictures or videos chosen from the user's Pictures or Videos folder in the
// application's own (non-native) file dialog, presented over the screen that asks. Tests install
// a picker that answers at once.

#include <QStringList>
#include <functional>
#include <memory>

class BaseViewController;

class AlbumPicker {
public:
    enum class Kind { Pictures, Videos };
    using Done = std::function<void(const QStringList& paths)>;

    virtual ~AlbumPicker() = default;
    // At most maxCount files; `done` runs with the chosen files when the user confirms (possibly
    // none) and not at all when the user cancels.
    virtual void pick(Kind kind, int maxCount, bool allowGif, BaseViewController* from, Done done) = 0;

    // The picker in use (the file dialog unless replaced; null restores it).
    static std::shared_ptr<AlbumPicker> shared();
    static void setShared(std::shared_ptr<AlbumPicker> picker);
};

class DialogAlbumPicker : public AlbumPicker {
public:
    void pick(Kind kind, int maxCount, bool allowGif, BaseViewController* from, Done done) override;
};
