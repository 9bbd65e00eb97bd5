// The record of one profile photo or voice: every record starts with its own empty download state,
// which a reply never fills.
#include "server/HttpRestHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(PhotoVoiceRecord, EachRecordHasItsOwnEmptyDownloadState) {
    PhotosOrVoiecesDTO a;
    PhotosOrVoiecesDTO::fieldTable().fill(a, QVariantMap{{"resource_id", "4"},
                                                         {"res_file_name", "v.amr"},
                                                         {"downloadStatus", QVariantMap{{"status", 3}, {"progress", 0.5}}}});
    EXPECT_EQ(a.resource_id, "4");
    EXPECT_EQ(a.downloadStatus.status, 0);
    EXPECT_EQ(a.downloadStatus.progress, 0.0f);

    PhotosOrVoiecesDTO b = a;
    b.downloadStatus.status = 2;
    b.downloadStatus.progress = 0.75f;
    EXPECT_EQ(a.downloadStatus.status, 0);
    auto fresh = std::make_shared<PhotosOrVoiecesDTO>();
    EXPECT_EQ(fresh->downloadStatus.status, 0);
    EXPECT_EQ(fresh->downloadStatus.progress, 0.0f);
}

}  // namespace
