// ShellExecuteA over the backend's opener.
#include "platform/windows/Shell.h"

#include "platform/windows/Desktop.h"

#include <string>
#include <string_view>

namespace vb {

HINSTANCE ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand) {
    (void)hwnd;
    (void)parameters;
    (void)showCommand;
    if (operation && *operation && std::string_view(operation) != "open") return SE_ERR_NOASSOC;
    if (!file || !*file) return SE_ERR_FNF;
    Desktop* desktop = Desktop::Current();
    if (!desktop) return SE_ERR_OOM;
    std::string target(file);
    // An argument that starts with '-' would reach the opener as an option.
    if (target.front() == '-') target = "./" + target;
    LaunchRequest request;
    request.argv = {kDesktopOpener, target};
    if (directory) request.directory = directory;
    return desktop->GetBackend().Launch(request) ? 42 : SE_ERR_NOASSOC;
}

} // namespace vb
