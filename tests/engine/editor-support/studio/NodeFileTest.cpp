// The node file schema as the build generates it: which fields a writer stores, what a reader
// finds for absent ones, and the byte order of the colour struct.
#include <gtest/gtest.h>

#include <flatbuffers/flatbuffers.h>

#include "studio/NodeFile_generated.h"

namespace {

// Finishes the buffer with table as its root and reads the table back from the bytes.
template <class T>
const T* finish(flatbuffers::FlatBufferBuilder& fbb, flatbuffers::Offset<T> table) {
    fbb.Finish(table);
    return flatbuffers::GetRoot<T>(fbb.GetBufferPointer());
}

template <class T>
bool stores(const T* table, flatbuffers::voffset_t field) {
    return reinterpret_cast<const flatbuffers::Table*>(table)->CheckField(field);
}

} // namespace

TEST(NodeFile, scalarsEqualToTheirDefaultAreNotStored) {
    for (bool tween : {true, false}) {
        flatbuffers::FlatBufferBuilder fbb;
        const auto* frame = finish(fbb, studio::CreateBoolFrameRecord(fbb, 3, tween, true));
        EXPECT_EQ(!tween, stores(frame, studio::BoolFrameRecord::VT_TWEEN)) << tween;
        EXPECT_EQ(tween, frame->tween());
        EXPECT_EQ(3, frame->frameIndex());
    }
    for (float speed : {0.0f, 1.0f}) {
        flatbuffers::FlatBufferBuilder fbb;
        auto timelines = fbb.CreateVector(std::vector<flatbuffers::Offset<studio::TimelineRecord>>());
        const auto* action = finish(fbb, studio::CreateActionRecord(fbb, 10, speed, timelines));
        EXPECT_EQ(speed != 0.0f, stores(action, studio::ActionRecord::VT_SPEED)) << speed;
        EXPECT_EQ(speed, action->speed());
    }
    flatbuffers::FlatBufferBuilder fbb;
    const auto* plain = finish(fbb, studio::CreateResourceRecordDirect(fbb, "a.png", "", 0));
    EXPECT_FALSE(stores(plain, studio::ResourceRecord::VT_RESOURCETYPE));
    EXPECT_EQ(0, plain->resourceType());
    EXPECT_STREQ("a.png", plain->path()->c_str());
}

TEST(NodeFile, colourStoresOpacityBeforeTheColour) {
    flatbuffers::FlatBufferBuilder fbb;
    studio::ColorStruct colour(128, 255, 0, 0);
    const auto* frame = finish(fbb, studio::CreateColorFrameRecord(fbb, 0, true, &colour));
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame->color());
    EXPECT_EQ(128, bytes[0]);
    EXPECT_EQ(255, bytes[1]);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(0, bytes[3]);
    static_assert(sizeof(studio::ColorStruct) == 4 && sizeof(studio::PointStruct) == 8 &&
                      sizeof(studio::SizeStruct) == 8 && sizeof(studio::CapInsetsStruct) == 16,
                  "struct sizes of the file format");
}
