/*
 * Gives a program an output stream onto a file and keeps the errno of the first failed write for
 * the error message. The constructor opens the path, checks on the open descriptor that it is a
 * regular file and only then empties it. Text then runs from the stream through a 64 KiB buffer to
 * write(2). Commit has to come last: it turns a failed write into an exception and marks the file
 * as finished. Destruction without it closes the descriptor and may unlink the path.
 */
#include "platform/core/OutputFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <vector>

namespace vb {
namespace {

// A buffer over a descriptor that remembers the first failed write.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(std::size_t{64} << 10) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    int Error() const { return error_; }
    bool Drain() { return drain(); }

protected:
    // Called when the buffer is full. A drain frees the whole buffer, so there is room for c
    // afterwards. Once a write has failed this keeps returning eof, which turns the stream bad.
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    // write(2) may take only a part: with 100 bytes left and 60 taken, p moves on by 60 and the
    // loop offers the other 40. A result of 0 counts as EIO, as errno is not set then.
    bool drain() {
        const char* p = pbase();
        std::size_t left = static_cast<std::size_t>(pptr() - pbase());
        while (left > 0 && error_ == 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : EIO;
                break;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // Done after a failure too: the unwritten bytes are dropped, and error_ stops later drains
        // from writing beyond the gap.
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return error_ == 0;
    }

    int fd_;
    std::vector<char> buffer_;
    int error_ = 0;
};

} // namespace

std::string NotRegularFileReason(unsigned fileMode) {
    const auto mode = static_cast<mode_t>(fileMode);
    if (S_ISDIR(mode)) return "It is a directory";
    if (S_ISFIFO(mode)) return "It is not a regular file but a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "It is not a regular file but a device";
    if (S_ISSOCK(mode)) return "It is not a regular file but a socket";
    return "It is not a regular file";
}

struct TOutputFile::Impl {
    std::string path;
    int fd = -1;
    bool created = false; // this made the file, so it may remove it again
    dev_t device = 0;
    ino_t inode = 0;
    // Declared before the stream that points to it, so it is destroyed after the stream.
    std::unique_ptr<DescriptorBuffer> buffer;
    std::unique_ptr<std::ostream> stream;
    bool committed = false;

    [[noreturn]] void cannotCreate(const std::string& why) const {
        throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, why}));
    }
};

TOutputFile::TOutputFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
    Impl& f = *impl_;
    f.path = path;
    // With O_EXCL an existing name fails with EEXIST, even a dangling symlink, so success proves
    // that this call made the file.
    f.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f.fd >= 0) {
        f.created = true;
    } else if (errno == EEXIST) {
        // What is there is looked at first, so that a FIFO is named as one.
        struct stat there{};
        if (::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) f.cannotCreate(NotRegularFileReason(there.st_mode));
        // Opened without blocking, so that a FIFO without a reader is refused rather than waited for.
        f.fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (f.fd < 0 && errno == ENOENT) // a symlink to nowhere: its target is made, the link stays
            f.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    }
    if (f.fd < 0) f.cannotCreate(std::strerror(errno));
    struct stat info{};
    // The descriptor is asked, not the path, which may name something else by now.
    const bool known = ::fstat(f.fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        // Taken before close, which may overwrite errno.
        const std::string why = known ? NotRegularFileReason(info.st_mode) : std::strerror(errno);
        ::close(f.fd);
        f.fd = -1;
        f.cannotCreate(why);
    }
    f.device = info.st_dev;
    f.inode = info.st_ino;
    // The opens above leave out O_TRUNC, so old contents go only once the file is known to be
    // regular.
    if (!f.created && ::ftruncate(f.fd, 0) != 0) {
        const int error = errno;
        ::close(f.fd);
        f.fd = -1;
        f.cannotCreate(std::strerror(error));
    }
    f.buffer = std::make_unique<DescriptorBuffer>(f.fd);
    f.stream = std::make_unique<std::ostream>(f.buffer.get());
}

TOutputFile::~TOutputFile() {
    Impl& f = *impl_;
    if (f.fd >= 0) ::close(f.fd);
    if (f.committed || !f.created) return;
    // Only the file this made, and only while the path still names it.
    struct stat info{};
    if (::lstat(f.path.c_str(), &info) == 0 && info.st_dev == f.device && info.st_ino == f.inode) ::unlink(f.path.c_str());
}

std::ostream& TOutputFile::Stream() { return *impl_->stream; }

void TOutputFile::Commit() {
    Impl& f = *impl_;
    f.stream->flush();
    int error = f.buffer->Drain() ? 0 : f.buffer->Error();
    // The stream can be bad without a failed write(2), and then there is no errno to report.
    if (error == 0 && !*f.stream) error = EIO;
    const int closed = ::close(f.fd);
    f.fd = -1;
    // close can report a delayed write error; an earlier error is kept, as it is nearer the cause.
    if (error == 0 && closed != 0) error = errno;
    if (error != 0) throw EFCreateError(Format("Cannot write file \"%s\". %s", {f.path, std::strerror(error)}));
    f.committed = true;
}

int StandardOutputWritten(std::string_view program, int status) {
    if (std::cout.flush()) return status;
    std::cerr << program << ": Cannot write to standard output\n";
    return 1;
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
    // A failed write only marks the stream bad. Commit throws, and unwinding then destroys file,
    // which removes what it created.
    TOutputFile file(path);
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.Commit();
}

} // namespace vb
