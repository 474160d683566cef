// velbrant-doc-pictures DIR: writes every documentation picture into DIR (docs/pictures).
#include "tools/docpictures/DocPictures.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <exception>
#include <iostream>

// Stops at the first picture that fails: those already written stay in DIR, and control falls past
// the handlers to status 1. A wrong argument count gives 2 instead.
int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::cerr << "usage: velbrant-doc-pictures DIR\n";
        return 2;
    }
    try {
        for (const std::string& name : vb::docpictures::PictureNames()) {
            const auto bytes = vb::docpictures::EncodePicture(vb::docpictures::RenderPicture(name));
            const std::string path = std::string(Argv[1]) + "/" + name;
            vb::WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            // The path is printed once its file is written, so the listing names finished pictures
            // only.
            std::cout << path << "\n";
        }
        return vb::StandardOutputWritten("velbrant-doc-pictures");
    } catch (const vb::Exception& e) {
        std::cerr << "velbrant-doc-pictures: " << e.Message() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "velbrant-doc-pictures: " << e.what() << "\n";
    }
    return 1;
}
