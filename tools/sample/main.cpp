// velbrant-make-sample [FILE]: writes the sample form, with its pictures drawn from code, to
// FILE (examples/sample.vfm in the source tree) or to standard output.
#include "tools/sample/SampleForm.h"

#include "platform/core/Exceptions.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    try {
        const std::string text = vb::sample::SampleFormText();
        if (argc < 2) {
            std::cout << text;
            return 0;
        }
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        if (!(out << text).flush()) {
            std::cerr << "velbrant-make-sample: cannot write " << argv[1] << "\n";
            return 1;
        }
        std::cout << argv[1] << "\n";
        return 0;
    } catch (const vb::Exception& e) {
        std::cerr << "velbrant-make-sample: " << e.Message() << "\n";
    }
    return 1;
}
