/*
 * Reads and writes the program's text files through POSIX calls. Reading accepts only an ordinary
 * file of at most maxBytes and returns UTF-8, converting from Windows-1252 when the bytes are not
 * valid UTF-8. Whole-file writes go to a hidden temporary file beside the target, which is flushed
 * and then renamed over the target, or put in place without replacing when the existing file is to
 * be kept; Append and Binary writes go straight to the target. Each write runs through
 * ReportedWrite under Guarded with the caller's ErrorSink and records a WriteFailure.
 */
#include "base/TextFile.h"
#include "base/LargeText.h"
#include "base/Numbers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>

#include <fmt/format.h>

namespace tv {
namespace {

// A path ending in "/" or "\" is refused by the readers and writers as a folder.
bool EndsInSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

bool IsHiddenName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    // Only the part after the last "/" is looked at: "data/.x" is hidden, ".dir/x" is not.
    return !name.empty() && name.front() == '.';
}

[[noreturn]] void ThrowIoError(std::string_view what, const std::string& path) {
    // errno is read here, at the throw, so a caller that closes or unlinks first must put the
    // error back into errno.
    throw std::system_error(errno, std::generic_category(), fmt::format("{} {}", what, path));
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // A second call does nothing, since the descriptor is set to -1; the close result is returned
    // for callers that check it before the destructor runs.
    int Close() {
        int result = 0;
        if (fd_ >= 0) result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

void WriteAllBytes(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop goes on from where it stopped and
        // retries a call cut short by a signal.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowIoError("Cannot write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

mode_t NewFileMode(const WriteOptions& options) { return options.ownerOnly ? 0600 : 0666; }

// A random tail for a temporary name, like mkstemp's.
std::string RandomTail() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // One generator per thread, seeded once from random_device mixed with the clock, so threads
    // need no lock.
    thread_local std::mt19937_64 generator{
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    // sizeof kLetters counts the terminating zero, so the highest index is 63 - 2 = 61, one of 62
    // letters; six of them give 62^6, about 5.7e10, names.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string tail(6, 'X');
    for (char& c : tail) c = kLetters[pick(generator)];
    return tail;
}

// False when the target existed and options said to keep it. write puts
// the content into the temporary file through the function it is given.
bool ReplaceAtomically(const std::string& path, const std::function<void(const TextPartWriter&)>& write,
                       const WriteOptions& options) {
    std::string temp;
    // Beside the target, so the later rename stays on one file system.
    FileDescriptor file(CreateTemporaryFileBeside(path, options, temp));
    try {
        write([&](std::string_view part) { WriteAllBytes(file.get(), part, path); });
        // Flushed before the rename, so once the name points at the new file its content is
        // already on disk.
        if (::fsync(file.get()) != 0) ThrowIoError("Cannot flush", path);
        // A failing close can still report a write error, so it is checked before the file is put
        // in place.
        if (file.Close() != 0) ThrowIoError("Cannot close", path);
        if (options.keepExisting) {
            if (RenameWithoutReplacing(temp, path)) return true;
            // Only EEXIST means the target was there; the temporary file is then removed and false
            // tells the caller the existing file stayed.
            if (errno != EEXIST) ThrowIoError("Cannot create", path);
            ::unlink(temp.c_str());
            return false;
        }
        // rename replaces the target in one step: readers see the old file or the new one, never a
        // part.
        if (::rename(temp.c_str(), path.c_str()) != 0) ThrowIoError("Cannot replace", path);
    } catch (...) {
        // On any failure the temporary file is closed and removed, and the target is left as it
        // was.
        file.Close();
        ::unlink(temp.c_str());
        throw;
    }
    return true;
}

}  // namespace

// Creates the temporary file beside the target, exclusively, with the rights
// the target will have: owner-only when asked, those of the file it replaces,
// or the usual ones for a new file. The rights go in at creation, so the
// process-wide file-creation mask is never touched (other threads create
// files meanwhile).
int CreateTemporaryFileBeside(const std::string& path, const WriteOptions& options, std::string& temp) {
    const auto target = std::filesystem::path(path);
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    struct stat existing {};
    const bool replaces = !options.ownerOnly && ::stat(path.c_str(), &existing) == 0;
    // & 07777 keeps the permission bits with setuid, setgid and sticky and drops the file type;
    // owner-only skips the look, so 0600 is used even over a file with wider rights.
    const mode_t mode = replaces ? (existing.st_mode & 07777) : NewFileMode(options);
    // Up to 100 random names; only a name already taken leads to another try, any other error ends
    // the loop and throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = (folder / TemporaryFileName(target.filename().string(), ::getpid(), RandomTail())).string();
        // O_EXCL fails when the name exists in any form, symbolic links included, so only a newly
        // made file is returned.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            // The creation mask may have taken rights away that the replaced file had.
            if ((replaces || options.ownerOnly) && ::fchmod(fd, mode) != 0) {
                const int error = errno;
                ::close(fd);
                ::unlink(temp.c_str());
                // close and unlink may change errno, so the fchmod error is put back for
                // ThrowIoError.
                errno = error;
                ThrowIoError("Cannot set the rights of", path);
            }
            return fd;
        }
        if (errno != EEXIST) break;
    }
    ThrowIoError("Cannot create a temporary file for", path);
}

bool RenameWithoutReplacing(const std::string& temp, const std::string& target) {
#ifdef RENAME_NOREPLACE
    // With RENAME_NOREPLACE an existing target gives EEXIST; only EINVAL, ENOSYS or EOPNOTSUPP
    // lead to the fallbacks, any other error returns false with errno set.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
#endif
    // Without an exclusive rename: a hard link is never made over a file.
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return true;
    }
    // link gives EEXIST whenever the target exists; any other failure falls through to the
    // look-then-rename step.
    if (errno == EEXIST) return false;
    // Neither (some file systems have no links): look, then rename. Other
    // runs of the program are kept out by the storage folder lock.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    // False carries errno from rename; the lstat branch sets EEXIST itself, so callers can tell a
    // kept file from a failure.
    return ::rename(temp.c_str(), target.c_str()) == 0;
}

// Groups errno values into what a caller can tell the user: a full disk or quota, missing rights
// or a read-only file system, a name too long, an existing file; anything else is Other.
WriteFailure WriteFailureOf(int error) {
    switch (error) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return WriteFailure::NoSpace;
        case EACCES:
        case EPERM:
        case EROFS:
            return WriteFailure::NotAllowed;
        case ENAMETOOLONG:
            return WriteFailure::NameTooLong;
        case EEXIST:
            return WriteFailure::Exists;
        default:
            return WriteFailure::Other;
    }
}

std::string TemporaryFileName(std::string_view fileName, long pid, std::string_view tail) {
    // Example: "a.csv", pid 123 and tail "Ab3xYz" give ".a.csv.tmp-123-Ab3xYz"; the leading dot
    // hides it from ReadFileFromDisk unless hidden files are asked for.
    return fmt::format(".{}.tmp-{}-{}", fileName, pid, tail);
}

std::optional<TemporaryFileParts> ParseTemporaryFileName(std::string_view name) {
    // ".NAME.tmp-PID-XXXXXX", or ".NAME.tmp-XXXXXX" as older versions wrote it.
    if (name.size() < 2 || name.front() != '.') return std::nullopt;
    // The last ".tmp-" is taken, so a name that itself holds ".tmp-" still parses; marker < 2
    // requires at least one character of name after the dot.
    const auto marker = name.rfind(".tmp-");
    if (marker == std::string_view::npos || marker < 2) return std::nullopt;
    std::string_view rest = name.substr(marker + 5);
    const auto isTailChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    TemporaryFileParts parts;
    // Example: ".a.csv.tmp-123-Ab3xYz" has the marker at 6, so fileName is "a.csv", the pid 123
    // and the tail "Ab3xYz".
    parts.fileName = std::string(name.substr(1, marker - 1));
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        // The digits-only check refuses what ParseWholeNumber would let through, such as " 123" or
        // "+123"; a pid of 0 or below is refused too.
        const auto pid = ParseWholeNumber(rest.substr(0, dash));
        if (!pid || *pid <= 0 || rest.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        parts.pid = *pid;
        rest = rest.substr(dash + 1);
    }
    // Without a dash the whole rest is the tail; in both cases it must be exactly six letters or
    // digits.
    if (rest.size() != 6 || !std::all_of(rest.begin(), rest.end(), isTailChar)) return std::nullopt;
    return parts;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        const unsigned char c = byte(i);
        std::size_t extra = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        // The lead byte fixes how many continuation bytes follow and the smallest code point that
        // needs that many; a continuation byte (0x80 to 0xBF) or a byte from 0xF8 up as a lead
        // fails.
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        } else
            return false;
        // The last continuation byte, at i + extra, must lie inside the text.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char next = byte(i + k);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms are refused, such as C0 80, which decodes to 0, below its minimum 0x80;
        // so are values past U+10FFFF and the surrogate range.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    // 0x80..0x9F differ from Latin-1; the rest maps straight to U+00A0..U+00FF.
    static constexpr unsigned kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                           0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
            continue;
        }
        // Bytes from 0xA0 up keep their value as the code point; the 32 below come from the table.
        // Example: 0xE9 gives two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        const unsigned code = c < 0xA0 ? kHigh[c - 0x80] : c;
        if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

bool ReadFileFromDisk(const std::string& path, std::string& text, ErrorSink& errors, bool includeHidden,
                      std::size_t maxBytes) {
    text.clear();
    // Folder-like paths, hidden names unless asked for, and anything stat does not show as an
    // ordinary file give false before Guarded is reached.
    if (path.empty() || EndsInSeparator(path)) return false;
    if (!includeHidden && IsHiddenName(path)) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

    Trap trap{"DiskRWBas.ReadFileFromDisk"};
    const bool ok = Guarded(errors, trap, false, [&] {
        trap.details = path;
        // checkpoint marks how far the work got: 5 opening, 10 reading, 15 converting.
        trap.checkpoint = 5;
        // Opened without waiting: should a named pipe have taken the file's
        // place since the look above, the open does not wait for a writer,
        // and the look at what was opened refuses it.
        FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (file.get() < 0) ThrowIoError("Cannot open", path);
        // The stat above and this open are separate steps; fstat looks at what was actually
        // opened.
        if (::fstat(file.get(), &info) != 0) ThrowIoError("Cannot look at", path);
        if (!S_ISREG(info.st_mode)) throw AppError(1102, fmt::format("{} is not an ordinary file", path));
        trap.checkpoint = 10;
        const auto size = static_cast<std::size_t>(info.st_size);
        // The size from fstat refuses a large file before reading; the loop checks again because
        // the file may grow while it is read.
        if (size > maxBytes) throw AppError(1101, fmt::format("The file {} is larger than {} bytes", path, maxBytes));
        std::string bytes;
        ReserveText(bytes, size);
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) continue;
                ThrowIoError("Cannot read", path);
            }
            if (got == 0) break;
            if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
                throw AppError(1101, fmt::format("The file {} is larger than {} bytes", path, maxBytes));
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        trap.checkpoint = 15;
        // Bytes that are valid UTF-8, plain ASCII included, are kept; otherwise the whole file is
        // taken as Windows-1252 and converted.
        text = IsValidUtf8(bytes) ? std::move(bytes) : Windows1252ToUtf8(bytes);
        return true;
    });
    // A false result leaves text empty, whatever step failed.
    if (!ok) text.clear();
    return ok;
}

namespace {

// False when an "Output" write kept the file that was there.
bool WriteWhole(const std::string& path, WriteMode mode, std::string_view text, const WriteOptions& options,
                Trap& trap) {
    // Only the Output case can return false, when keepExisting kept the target; Output and Append
    // end the text with "\r\n", Binary writes the bytes as given.
    switch (mode) {
        case WriteMode::Output: {
            trap.checkpoint = 5;
            return ReplaceAtomically(
                path,
                [&](const TextPartWriter& put) {
                    std::string content;
                    content.reserve(text.size() + 2);
                    content.append(text).append("\r\n");
                    put(content);
                },
                options);
        }
        case WriteMode::Append: {
            trap.checkpoint = 10;
            // O_APPEND puts each write at the current end; a missing file is created.
            FileDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, NewFileMode(options)));
            if (file.get() < 0) ThrowIoError("Cannot open", path);
            std::string content;
            content.reserve(text.size() + 2);
            content.append(text).append("\r\n");
            WriteAllBytes(file.get(), content, path);
            if (file.Close() != 0) ThrowIoError("Cannot close", path);
            break;
        }
        case WriteMode::Binary: {
            trap.checkpoint = 15;
            FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, NewFileMode(options)));
            if (file.get() < 0) ThrowIoError("Cannot open", path);
            WriteAllBytes(file.get(), text, path);
            if (file.Close() != 0) ThrowIoError("Cannot close", path);
            break;
        }
    }
    return true;
}

}  // namespace

namespace {

// Runs one write, reports what failed and tells the caller why.
bool ReportedWrite(const std::string& path, const WriteOptions& options, ErrorSink& errors,
                   const std::function<bool(Trap&)>& write) {
    if (path.empty() || EndsInSeparator(path)) return false;
    Trap trap{"DiskRWBas.WriteTextFile"};
    // Set to Other first, so a failure that is no generic-category system_error ends as Other.
    if (options.failure != nullptr) *options.failure = WriteFailure::Other;
    bool kept = false;  // the file that was there stays: not an error
    const bool written = Guarded(errors, trap, false, [&] {
        trap.details = path;
        try {
            // write returns false when the existing file was kept; that is recorded, and the
            // lambda still returns true without throwing.
            kept = !write(trap);
        } catch (const std::system_error& e) {
            if (options.failure != nullptr && e.code().category() == std::generic_category())
                *options.failure = WriteFailureOf(e.code().value());
            throw;
        }
        return true;
    });
    // A kept file gives false with Exists, so callers can tell it from a failure, which gives
    // false with the mapped reason.
    if (kept) {
        if (options.failure != nullptr) *options.failure = WriteFailure::Exists;
        return false;
    }
    if (written && options.failure != nullptr) *options.failure = WriteFailure::None;
    return written;
}

}  // namespace

bool WriteTextFile(const std::string& path, WriteMode mode, std::string_view text, ErrorSink& errors,
                   const WriteOptions& options) {
    return ReportedWrite(path, options, errors,
                         [&](Trap& trap) { return WriteWhole(path, mode, text, options, trap); });
}

bool WriteTextFileInParts(const std::string& path, const std::function<void(const TextPartWriter&)>& write,
                          ErrorSink& errors, const WriteOptions& options) {
    // The target is always replaced through a temporary file; the caller's function puts the parts
    // in, and one "\r\n" closes the text as in Output mode.
    return ReportedWrite(path, options, errors, [&](Trap& trap) {
        trap.checkpoint = 20;
        return ReplaceAtomically(
            path,
            [&](const TextPartWriter& put) {
                write(put);
                put("\r\n");
            },
            options);
    });
}

}  // namespace tv
