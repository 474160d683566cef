// velbrant-doc-pictures DIR: writes every documentation picture into DIR (docs/pictures).
#include "tools/docpictures/DocPictures.h"

#include <exception>
#include <fstream>
#include <iostream>

// Renders, encodes and writes the pictures one after another, printing each path once its file is
// flushed. The first failure ends the run with status 1 and leaves the files already written in
// place; a wrong argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velbrant-doc-pictures DIR\n";
        return 2;
    }
    try {
        for (const std::string& name : vb::docpictures::PictureNames()) {
            const auto bytes = vb::docpictures::EncodePicture(vb::docpictures::RenderPicture(name));
            const std::string path = std::string(argv[1]) + "/" + name;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            // One test covers opening too: a stream that did not open also fails the write.
            if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())).flush()) {
                std::cerr << "velbrant-doc-pictures: cannot write " << path << "\n";
                return 1;
            }
            std::cout << path << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velbrant-doc-pictures: " << e.what() << "\n";
    }
    return 1;
}
