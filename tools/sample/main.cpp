// velbrant-make-sample [FILE]: writes the sample form, with its pictures drawn from code, to
// FILE (examples/sample.vfm in the source tree) or to standard output.
#include "tools/sample/SampleForm.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <iostream>

int main(int argc, char** argv) {
    try {
        const std::string text = vb::sample::SampleFormText();
        if (argc < 2) {
            std::cout << text;
            return vb::StandardOutputWritten("velbrant-make-sample");
        }
        vb::WriteOutputFile(argv[1], text);
        std::cout << argv[1] << "\n";
        return vb::StandardOutputWritten("velbrant-make-sample");
    } catch (const vb::Exception& e) {
        std::cerr << "velbrant-make-sample: " << e.Message() << "\n";
    }
    return 1;
}
