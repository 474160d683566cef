// The pictures in README.md and docs/ are what the code paints today: each is rendered again
// and must equal the committed file byte for byte.
#include "tools/docpictures/DocPictures.h"

#include "platform/core/Exceptions.h"
#include "platform/graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vb::docpictures {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DocPictures, EachCommittedPictureIsWhatTheCodePaints) {
    for (const std::string& name : PictureNames()) {
        SCOPED_TRACE(name);
        const Surface picture = RenderPicture(name);
        // A scene that opened nothing would be one colour.
        std::set<Pixel> colours(picture.Data(), picture.Data() + picture.Width() * picture.Height());
        EXPECT_GT(colours.size(), 8u);
        const std::string path = std::string(VB_SOURCE_DIR) + "/docs/pictures/" + name;
        EXPECT_TRUE(EncodePicture(picture) == ReadBytes(path))
            << path << " is out of date: ./x pictures makes the pictures again";
    }
}

TEST(DocPictures, AnUnknownNameIsAnError) {
    EXPECT_THROW(RenderPicture("nothing.png"), EInvalidOperation);
}

} // namespace
} // namespace vb::docpictures
