/*
 * Supplies the store's picture picker by asking MLImagePickerWrapper for one with cropping on; the
 * caller owns each picker it gets, while the service itself keeps no state.
 */
#include "chatextras/stickers/StickerPickerService.h"

namespace chatextras {
namespace {

class AlbumWithCrop final : public StickerPickerService {
public:
    std::unique_ptr<MLImagePickerWrapper> picker(BaseViewController* screen,
                                                 MLImagePickerCompleteDelegate* delegate) override {
        return MLImagePickerWrapper::create(screen, delegate, /*crop*/ true);
    }
};

}  // namespace

std::shared_ptr<StickerPickerService> StickerPickerService::albumWithCrop() { return std::make_shared<AlbumWithCrop>(); }

}  // namespace chatextras
