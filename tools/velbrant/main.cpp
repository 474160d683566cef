// velbrant: the designer's preview and inspector of bar menus in form files.
#include "tools/velbrant/CommandLine.h"

#include <iostream>
#include <string>
#include <vector>

int main(int Argc, char** Argv) {
    std::vector<std::string> args(Argv, Argv + Argc);
    return vb::tool::RunTool(args, std::cout, std::cerr);
}
