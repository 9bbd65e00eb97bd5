#pragma once
// The album picker of the sticker store, a part of the platform the stack provides (tests set a
// fake per stack): one still picture from the album, cropped to a square.

#include "shell/media/MLImagePickerWrapper.h"

#include <memory>

class BaseViewController;

namespace chatextras {

class StickerPickerService {
public:
    virtual ~StickerPickerService() = default;
    // The picker of the screen: takeAlbum() offers one still picture with a square crop, and the
    // result reaches the delegate only while the screen lives.
    virtual std::unique_ptr<MLImagePickerWrapper> picker(BaseViewController* screen,
                                                         MLImagePickerCompleteDelegate* delegate) = 0;

    // The media tools' picker.
    static std::shared_ptr<StickerPickerService> albumWithCrop();
};

}  // namespace chatextras
