// velbrant: the designer's preview and inspector of bar menus in form files.
#include "tools/velbrant/CommandLine.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return vb::tool::RunTool(args, std::cout, std::cerr);
}
