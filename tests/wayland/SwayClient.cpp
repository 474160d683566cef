/*
 * Drives the compositor's session from the test process by running command-line tools and reading
 * what they print or write. Capture does the work for the rest: it starts a program, drains its
 * output and throws if the program fails, so a failing wtype, grim or swaymsg surfaces as an
 * exception in the calling test. Screenshots pass through a PNG in the scratch folder, and
 * toplevels are looked up in the JSON of a fresh get_tree on every call, so no state is held
 * between calls.
 */
#include "tests/wayland/SwayClient.h"

#include "platform/graphics/ImageCodec.h"

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

extern char** environ;

namespace vb::test {

bool InSwaySession() { return std::getenv("WAYLAND_DISPLAY") && std::getenv("SWAYSOCK"); }

// argv must hold at least the program's name, which is looked up on PATH. Only standard output is
// redirected; the other streams are the test's own.
std::string Capture(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    // posix_spawnp wants char* entries; they point into argv's strings, which outlive the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before reading: while it is open, read would never see the
    // end of the output.
    close(out[1]);
    if (error != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    std::string text;
    char buffer[4096];
    // Reading comes before waitpid, since a child that fills the pipe blocks until someone empties
    // it and would never exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
    return text;
}

std::vector<std::string> WtypeCommand(const std::vector<std::string>& args) {
    // wtype's keyboard is new to the seat: keys pressed before the compositor has sent the client
    // its keyboard would arrive as already held at enter, so the sequence waits for that first.
    std::vector<std::string> argv{"wtype", "-s", "150"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

void Wtype(const std::vector<std::string>& args) { Capture(WtypeCommand(args)); }

std::string ScratchFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime ? std::string(runtime) : std::string("/tmp");
}

Surface Screenshot() {
    const std::string path = ScratchFolder() + "/screen.png";
    Capture({"grim", path});
    return LoadImageFile(path).pixels;
}

Surface Crop(const Surface& from, const TRect& rect) {
    Surface part(rect.Width(), rect.Height());
    for (int y = 0; y < rect.Height(); ++y)
        for (int x = 0; x < rect.Width(); ++x) {
            const int sx = rect.Left + x, sy = rect.Top + y;
            // Source pixels outside the surface are skipped: with rect.Left at -2, columns 0 and 1
            // of the part keep their initial value and column 2 takes source column 0. The mask
            // drops the top byte.
            if (sx >= 0 && sy >= 0 && sx < from.Width() && sy < from.Height()) part.At(x, y) = from.At(sx, sy) & 0xFFFFFF;
        }
    return part;
}

// Compares the low 24 bits only, so a differing top byte does not count. Rows are scanned from the
// top, so the pixel named is the topmost, then leftmost; the scan goes on to count the others.
std::string Difference(const Surface& a, const Surface& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes differ: " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " and " +
               std::to_string(b.Width()) + "x" + std::to_string(b.Height());
    int count = 0;
    std::string first;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if ((a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF)) {
                if (count++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %d,%d: %06X against %06X", x, y, a.At(x, y) & 0xFFFFFF, b.At(x, y) & 0xFFFFFF);
                    first = text;
                }
            }
    return count ? std::to_string(count) + " pixels differ, first " + first : std::string();
}

namespace {
// The node of sway's tree for the toplevel with the app_id and title.
std::optional<nlohmann::json> ToplevelNode(const std::string& appId, const std::string& title) {
    const nlohmann::json tree = nlohmann::json::parse(Capture({"swaymsg", "-r", "-t", "get_tree"}));
    std::optional<nlohmann::json> found;
    // A std::function so that the lambda can call itself. The walk is depth first and the first
    // match wins; later calls return at once.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        if (found) return;
        // The string check comes first because containers may have no app_id or a null one, and
        // indexing a const node needs the key to exist.
        if (node.value("app_id", nlohmann::json()).is_string() && node["app_id"] == appId && node.value("name", "") == title) {
            found = node;
            return;
        }
        for (const char* key : {"nodes", "floating_nodes"})
            if (node.contains(key))
                for (const auto& child : node[key]) walk(child);
    };
    walk(tree);
    return found;
}
} // namespace

std::optional<TRect> ToplevelRect(const std::string& appId, const std::string& title) {
    const std::optional<nlohmann::json> node = ToplevelNode(appId, title);
    if (!node) return std::nullopt;
    const auto& r = (*node)["rect"];
    return Bounds(r["x"].get<int>(), r["y"].get<int>(), r["width"].get<int>(), r["height"].get<int>());
}

std::optional<std::string> ToplevelBorder(const std::string& appId, const std::string& title) {
    const std::optional<nlohmann::json> node = ToplevelNode(appId, title);
    if (!node || !(*node)["border"].is_string()) return std::nullopt;
    return (*node)["border"].get<std::string>();
}

} // namespace vb::test
