#pragma once
// The pictures of the main window's tool-bar buttons: the file
// "ToolButtons.iml" that keeps the operator's own pictures, the rules that
// decide whether a file is used, completed or replaced by the defaults, the
// grey copies of disabled buttons, and which buttons the "Hide" flags hide.

#include "config/config_snapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sparvel {

// A picture as 8-bit RGBA rows, top to bottom.
struct ButtonPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool operator==(const ButtonPicture&) const = default;
};

// One entry of an image list: the picture and its mask.
struct ButtonImage {
    ButtonPicture picture;
    ButtonPicture mask;

    bool operator==(const ButtonImage&) const = default;
};
using ButtonImageList = std::vector<ButtonImage>;

inline constexpr const char* kToolButtonsFile = "ToolButtons.iml";
// Some hundred small pictures make the list a megabyte or two, and a button's
// picture is small too; a file far beyond that is refused unread.
inline constexpr uint64_t kLargestToolButtonsFile = uint64_t{16} << 20;
inline constexpr uint64_t kLargestButtonPictureFile = uint64_t{16} << 20;
// A file of this many pictures or fewer comes from an older program.
inline constexpr size_t kOutdatedPictureCount = 40;

// The main window's picture list runs by image index; an index names the
// command whose button shows it and whether it is the checked ("on") picture.
// Indices no button shows hold blank pictures, so that the list keeps its
// length and its order.
struct ToolImageSlot {
    int index;
    const char* action;
    bool on;
};
inline constexpr ToolImageSlot kToolImageSlots[] = {
    {17, "EnableMachine", false}, {18, "EnableMachine", true}, {1, "SPCW", false},
    {3, "SPCW", true},            {2, "SPCCW", false},         {4, "SPCCW", true},
    {15, "Flood", false},         {16, "Flood", true},         {5, "Mist", false},
    {6, "Mist", true},            {7, "HomeBt", false},        {19, "Aux1", false},
    {23, "Aux1", true},           {20, "Aux2", false},         {24, "Aux2", true},
    {21, "Aux3", false},          {25, "Aux3", true},          {22, "Aux4", false},
    {26, "Aux4", true},           {33, "Aux5", false},         {34, "Aux5", true},
    {35, "Aux6", false},          {36, "Aux6", true},          {37, "Aux7", false},
    {38, "Aux7", true},           {39, "Aux8", false},         {40, "Aux8", true},
    {27, "MacroA", false},        {28, "MacroB", false},       {29, "MacroC", false},
    {30, "MacroD", false},
};
// Pictures 0 to 40.
inline constexpr size_t kToolImageCount = 41;

// ImageGrayScale: the picture through a JPEG of quality 100 decoded as grey.
// The alpha channel is kept, so transparent corners stay transparent.
ButtonPicture ImageGrayScale(const ButtonPicture& picture);

// The list written whole to a temporary file that then replaces the old one,
// so a failed write leaves the previous pictures. False on failure.
bool writeImageList(const std::string& path, const ButtonImageList& list);
// nullopt when the file is missing, refused (larger than
// kLargestToolButtonsFile) or not a picture list.
std::optional<ButtonImageList> readImageList(const std::string& path);

// RestoreDefaultImages: each of the main window's pictures with its grey copy
// as mask.
ButtonImageList RestoreDefaultImages(const std::vector<ButtonPicture>& mainPictures);
// CreateDisabledImages: the grey copy of each picture, itself as mask.
ButtonImageList CreateDisabledImages(const ButtonImageList& images);
// LoadImages then CheckOldFileIML: the file's list when it holds more than 40
// pictures, else the defaults; a list shorter than the main tool bar's gets
// the four macro-button pictures (27..30) of that list appended.
ButtonImageList ToolImagesAtStart(const std::optional<ButtonImageList>& file,
                                  const std::vector<ButtonPicture>& mainPictures);
// A picture the operator chose, stretched to 32 x 32, into entry k of both
// lists (the grey copy as the mask and as the disabled picture).
void ReplacePicture(ButtonImageList& images, ButtonImageList& disabled, size_t k,
                    const ButtonPicture& picture32);

// EnableToolButtons: the main window's actions by name and whether each is
// visible ("Aux1".."Aux8", "SPCW", "SPCCW", "Mist", "Flood", "MacroA".."MacroD").
struct ActionVisibility {
    std::string action;
    bool visible = true;
};
std::vector<ActionVisibility> EnableToolButtons(const TCustomButtonOptions& o);

} // namespace sparvel
