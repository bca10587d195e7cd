/*
 * Tests the picture model behind the tool buttons: grey copies, reading and writing the picture
 * file, the rules that choose between the file and the defaults at start, replacement into the
 * normal and disabled lists, and the action visibility built from hide flags. The helpers build 32
 * x 32 pictures whose blue channel is offset by a tag. That way lists built from one colour still
 * differ entry by entry.
 */
#include "ui/config_window/tool_button_images.h"

#include "tests/config/temp_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace sparvel {
namespace {

// A 32 x 32 picture of one colour with a transparent corner; `tag` tells
// pictures apart.
ButtonPicture solid(uint8_t r, uint8_t g, uint8_t b, uint8_t tag = 0) {
    // Stores 4 RGBA bytes per pixel. Pixel 0 gets alpha 0 and every other pixel gets 255.
    ButtonPicture p{32, 32, std::vector<uint8_t>(32 * 32 * 4)};
    for (int i = 0; i < 32 * 32; ++i) {
        p.rgba[i * 4] = r;
        p.rgba[i * 4 + 1] = g;
        // The sum b + tag wraps modulo 256 in the cast.
        p.rgba[i * 4 + 2] = static_cast<uint8_t>(b + tag);
        p.rgba[i * 4 + 3] = i == 0 ? 0 : 255;
    }
    return p;
}

std::vector<ButtonPicture> mainPictures(size_t n) {
    std::vector<ButtonPicture> v;
    for (size_t k = 0; k < n; ++k) {
        v.push_back(solid(200, 30, 0, static_cast<uint8_t>(k)));
    }
    return v;
}

ButtonImageList fileOf(size_t n) {
    ButtonImageList list;
    for (size_t k = 0; k < n; ++k) {
        // Each file entry pairs a tagged blue picture with a near-black mask, so entries read from
        // a file never equal default entries.
        list.push_back({solid(0, 0, 100, static_cast<uint8_t>(k)), solid(1, 1, 1)});
    }
    return list;
}

TEST(ToolButtonImagesTest, GreyCopyIsGreyWithTheLuminanceAndKeepsTransparency) {
    const ButtonPicture red = solid(255, 0, 0);
    const ButtonPicture grey = ImageGrayScale(red);
    ASSERT_EQ(grey.rgba.size(), red.rgba.size());
    // The byte offset of pixel (16,16) is (16 * 32 + 16) * 4 = 2112.
    const int centre = (16 * 32 + 16) * 4;
    EXPECT_EQ(grey.rgba[centre], grey.rgba[centre + 1]);
    EXPECT_EQ(grey.rgba[centre], grey.rgba[centre + 2]);
    EXPECT_NEAR(grey.rgba[centre], 76, 3) << "the JPEG luminance of pure red";
    EXPECT_EQ(grey.rgba[3], 0);
    EXPECT_EQ(grey.rgba[centre + 3], 255);
    EXPECT_EQ(ImageGrayScale(ButtonPicture{}), ButtonPicture{}) << "an empty picture stays";
}

TEST(ToolButtonImagesTest, FileRoundTripAndDamagedFiles) {
    test::TempFolder folder;
    const std::string path = folder.file(kToolButtonsFile);
    EXPECT_FALSE(readImageList(path)) << "no file";
    const ButtonImageList list = fileOf(3);
    ASSERT_TRUE(writeImageList(path, list));
    EXPECT_EQ(readImageList(path), list);

    // Removing the last byte, or appending one, makes reading fail, so the reader insists on the
    // exact length.
    const std::string bytes = folder.read(kToolButtonsFile);
    folder.write(kToolButtonsFile, bytes.substr(0, bytes.size() - 1));
    EXPECT_FALSE(readImageList(path)) << "cut short";
    folder.write(kToolButtonsFile, bytes + "x");
    EXPECT_FALSE(readImageList(path)) << "trailing bytes";
    folder.write(kToolButtonsFile, "not pictures");
    EXPECT_FALSE(readImageList(path));
}

TEST(ToolButtonImagesTest, VersionRulesOfThePictureFile) {
    const auto defaults = mainPictures(45);
    struct Case {
        std::optional<size_t> fileCount;
        bool fromFile;
        size_t size;
    };
    // A file of exactly 40 entries is discarded as outdated. Files of 41 to 44 are padded to 45,
    // and 45 or more are kept as read.
    const Case cases[] = {
        {std::nullopt, false, 45}, // no file: the defaults
        {40, false, 45},           // exactly 40: outdated
        {41, true, 45},            // 41 < 45: the four macro pictures appended
        {45, true, 45},            // current: as read
        {46, true, 46},
    };
    for (const Case& c : cases) {
        std::optional<ButtonImageList> file;
        if (c.fileCount) {
            file = fileOf(*c.fileCount);
        }
        const ButtonImageList got = ToolImagesAtStart(file, defaults);
        EXPECT_EQ(got.size(), c.size) << c.fileCount.value_or(0);
        // Entry 0 of fileOf(1) is the tag-0 file picture, so this equality tells whether the list
        // came from the file.
        EXPECT_EQ(got[0].picture == (*fileOf(1).begin()).picture, c.fromFile);
        if (!c.fromFile) {
            EXPECT_EQ(got[5].picture, defaults[5]);
            EXPECT_EQ(got[5].mask, ImageGrayScale(defaults[5])) << "the grey copy is the mask";
        }
    }
    // A file of 41 entries gets defaults 27 to 30 appended as entries 41 to 44.
    const ButtonImageList completed = ToolImagesAtStart(fileOf(41), defaults);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(completed[41 + k].picture, defaults[27 + k]);
    }
}

TEST(ToolButtonImagesTest, ReplacedPictureReachesBothLists) {
    ButtonImageList images = RestoreDefaultImages(mainPictures(3));
    // Each disabled entry holds the grey copy as both picture and mask.
    ButtonImageList disabled = CreateDisabledImages(images);
    ASSERT_EQ(disabled.size(), 3u);
    EXPECT_EQ(disabled[1].picture, disabled[1].mask);
    const ButtonPicture mine = solid(0, 255, 0);
    // Replacing slot 1 sets the picture and its grey mask in the normal list, and the grey picture
    // in the disabled list.
    ReplacePicture(images, disabled, 1, mine);
    EXPECT_EQ(images[1].picture, mine);
    EXPECT_EQ(images[1].mask, ImageGrayScale(mine));
    EXPECT_EQ(disabled[1].picture, ImageGrayScale(mine));
    ReplacePicture(images, disabled, 9, mine); // beyond the lists: nothing
    EXPECT_EQ(images.size(), 3u);
}

TEST(ToolButtonImagesTest, HideFlagsByActionName) {
    TCustomButtonOptions o;
    o.DisableAux[0] = true; // the M90 column
    o.DisableM7 = true;
    o.DisableMacro[2] = true;
    std::map<std::string, bool> visible;
    for (const auto& a : EnableToolButtons(o)) {
        visible[a.action] = a.visible;
    }
    // The hide flags yield 16 actions, and each flag hides only its own action.
    EXPECT_EQ(visible.size(), 16u);
    EXPECT_FALSE(visible["Aux1"]);
    EXPECT_TRUE(visible["Aux2"]);
    EXPECT_FALSE(visible["Mist"]);
    EXPECT_TRUE(visible["Flood"]);
    EXPECT_TRUE(visible["SPCW"]);
    EXPECT_FALSE(visible["MacroC"]);
    EXPECT_TRUE(visible["MacroD"]);
}

} // namespace
} // namespace sparvel
