// Picture files: telling BMP from PNG, and reading and writing them on disk.
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/OutputFile.h"
#include "platform/graphics/ImageCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace vb {
namespace {

// Larger picture files are refused before they are read.
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

// The innermost scope's budget on this thread, not owned. A budget must therefore outlive its
// scope, and decoding on another thread is not charged to it.
thread_local TPixelBudget* currentBudget = nullptr;

// Closes a descriptor on every way out.
struct FileDescriptor {
    // Negative when the open failed; the destructor then has nothing to close.
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteOutputFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

void TPixelBudget::Charge(std::int64_t pixels) {
    // Comparing with what is left avoids overflow in used_ + pixels. With a limit of 100 and 90
    // used, 10 is accepted and 11 raises, leaving used_ unchanged.
    if (pixels < 0 || pixels > limit_ - used_)
        throw EPixelBudgetExceeded(Format("pictures in this file need more than %s pixels", {IntToStr(limit_)}), limit_);
    used_ += pixels;
}

// The scope remembers the budget it replaces and its destructor puts it back, so scopes must end
// in the reverse order of their creation.
TPixelBudgetScope::TPixelBudgetScope(TPixelBudget& budget) : previous_(currentBudget) { currentBudget = &budget; }
TPixelBudgetScope::~TPixelBudgetScope() { currentBudget = previous_; }
TPixelBudget* TPixelBudgetScope::Current() { return currentBudget; }

void ChargeDecodedPixels(std::int64_t pixels) {
    if (currentBudget) currentBudget->Charge(pixels);
}

std::string ReadRegularFile(const std::string& path, std::int64_t maxBytes) {
    const auto cannot = [&](const std::string& why) {
        return EFOpenError(Format("Cannot open file \"%s\". %s", {path, why}));
    };
    // Opened without blocking, so that a FIFO without a writer is refused rather than waited for.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) throw cannot(errno == ENOENT ? "No such file or directory" : std::strerror(errno));
    struct stat info{};
    // Asks the open descriptor rather than the path, so the type and size belong to the very file
    // that is read, even if the path is replaced meanwhile.
    if (::fstat(file.fd, &info) != 0) throw cannot(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw cannot(NotRegularFileReason(info.st_mode));
    if (info.st_size > maxBytes)
        throw cannot(Format("The file is too large (%s bytes, at most %s)", {IntToStr(info.st_size), IntToStr(maxBytes)}));
    // The size is fixed here; bytes appended to the file later are not read.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // A read may deliver less than was asked for, so it repeats from where it stopped. An
    // interrupted call is retried.
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFOpenError(Format("Cannot read file \"%s\". %s", {path, std::strerror(errno)}));
        if (n == 0) break; // the file became shorter while it was read
        done += static_cast<std::size_t>(n);
    }
    // Drops the unread zero bytes if the file shrank.
    bytes.resize(done);
    return bytes;
}

DecodedImage DecodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, limits);
    if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return DecodePng(bytes, limits);
    throw EInvalidGraphic("Unknown picture format: the data is neither a BMP nor a PNG image");
}

DecodedImage LoadImageFile(const std::string& path, const DecodeLimits& limits) {
    const std::string text = ReadRegularFile(path, kMaxFileBytes);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Declared before the scope so that it is destroyed after it; the scope points to it.
    TPixelBudget ownBudget;
    std::optional<TPixelBudgetScope> scope;
    // An outer budget stays in charge, so several pictures loaded under one scope share its limit
    // instead of each getting a fresh one.
    if (!TPixelBudgetScope::Current()) scope.emplace(ownBudget);
    try {
        return DecodeImage(bytes, limits);
    } catch (const EPixelBudgetExceeded& e) {
        // Raised again as the same type with its limit, so callers can still tell an exceeded
        // budget from a malformed picture.
        throw EPixelBudgetExceeded(path + ": " + e.Message(), e.Limit());
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(path + ": " + e.Message());
    }
}

void SavePng(const Surface& image, const std::string& path) { writeFile(path, EncodePng(image)); }

void SaveBmp(const Surface& image, const std::string& path, int bitsPerPixel, const std::vector<Pixel>& palette) {
    // Encoding finishes before the file is touched, so a depth or palette that EncodeBmp refuses
    // writes nothing.
    writeFile(path, EncodeBmp(image, bitsPerPixel, palette));
}

} // namespace vb
