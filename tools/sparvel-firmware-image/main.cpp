// sparvel-firmware-image VERSION OUT: writes the simulated board's firmware
// image of that four-digit version; the build makes the one the program carries.

#include <fstream>
#include <iostream>
#include <string>

#include "board_sim/firmware_image.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]).size() != 4) {
        std::cerr << "usage: sparvel-firmware-image VERSION(4 digits) OUT\n";
        return 2;
    }
    const auto image = sparvel::board::makeFirmwareImage(argv[1]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        std::cerr << "sparvel-firmware-image: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
