// velbrant-make-sample [FILE]: writes the sample form, with its pictures drawn from code, to
// FILE (examples/sample.vfm in the source tree) or to standard output.
#include "tools/sample/SampleForm.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <iostream>

int main(int Argc, char** Argv) {
    try {
        const std::string text = vb::sample::SampleFormText();
        if (Argc < 2) {
            std::cout << text;
            return vb::StandardOutputWritten("velbrant-make-sample");
        }
        vb::WriteOutputFile(Argv[1], text);
        std::cout << Argv[1] << "\n";
        return vb::StandardOutputWritten("velbrant-make-sample");
    } catch (const vb::Exception& e) {
        std::cerr << "velbrant-make-sample: " << e.Message() << "\n";
    }
    return 1;
}
