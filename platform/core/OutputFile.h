#pragma once
// Files a program writes for output: pictures, reports, form texts.
//
// A path that names something other than a regular file is refused before anything is written,
// as inputs are: a FIFO would block the writer, a device or a directory is not a file. A write
// that fails removes the file only when this made it, so that nothing that was there before
// (a file of someone else's, a symlink, a device) is ever deleted. Errors raise EFCreateError
// ("Cannot create file "x". It is not a regular file but a FIFO", "Cannot write file "x". No
// space left on device").
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace vb {

// "It is a directory", "It is not a regular file but a FIFO" and the like, for a file mode of a
// file that is not regular.
std::string NotRegularFileReason(unsigned fileMode);

class TOutputFile {
public:
    explicit TOutputFile(const std::string& path);
    // Without Commit, the file goes again when this made it.
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    std::ostream& Stream();
    // Writes out what is buffered and closes the file; raises EFCreateError when a write failed.
    void Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes bytes as the whole file at path.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// What a program wrote to standard output must have arrived there (a full device, a closed
// pipe): status, or 1 after "PROGRAM: Cannot write to standard output" on standard error.
int StandardOutputWritten(std::string_view program, int status = 0);

} // namespace vb
