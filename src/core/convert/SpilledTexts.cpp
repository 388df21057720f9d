#include "convert/SpilledTexts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "base/TextFile.h"

namespace tv {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

SpilledTexts::~SpilledTexts() { Clear(); }

void SpilledTexts::Append(std::size_t key, std::string_view text) {
    if (key >= texts_.size()) texts_.resize(key + 1);
    texts_[key].inMemory.append(text);
    inMemory_ += text.size();
    if (inMemory_ > budget_ && !spillFailed_ && !folder_.empty()) Spill();
}

bool SpilledTexts::Empty(std::size_t key) const {
    return key >= texts_.size() || (texts_[key].onDisk.empty() && texts_[key].inMemory.empty());
}

void SpilledTexts::Spill() {
    if (fd_ < 0) {
        std::string folder = folder_;
        if (folder.back() != '/') folder.push_back('/');
        try {
            WriteOptions options;
            options.ownerOnly = true;
            // A name the leftover cleaner knows, should the program end before the run.
            fd_ = CreateTemporaryFileBeside(folder + "quotes-of-the-run", options, path_);
        } catch (const std::system_error&) {
            spillFailed_ = true;
            return;
        }
        // The file is made for writing only; its parts are read through a second descriptor.
        readFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (readFd_ < 0) {
            spillFailed_ = true;
            return;
        }
    }
    for (Text& text : texts_) {
        if (text.inMemory.empty()) continue;
        if (!WriteAll(fd_, text.inMemory)) {
            // What is in memory stays there; what went out before is whole.
            spillFailed_ = true;
            // Later parts are not written: the file's length beyond what is
            // listed does not matter, reads go by offset.
            return;
        }
        text.onDisk.push_back({fileSize_, text.inMemory.size()});
        fileSize_ += text.inMemory.size();
        inMemory_ -= text.inMemory.size();
        // Its room is kept for what comes next: memory is taken once, not
        // again and again.
        text.inMemory.clear();
    }
}

bool SpilledTexts::Read(std::size_t key, const std::function<void(std::string_view)>& read, ErrorSink& errors) const {
    if (key >= texts_.size()) return true;
    const Text& text = texts_[key];
    std::string buffer;
    for (const Part& part : text.onDisk) {
        buffer.resize(part.size);
        std::size_t got = 0;
        while (got < part.size) {
            const ssize_t n =
                ::pread(readFd_, buffer.data() + got, part.size - got, static_cast<off_t>(part.offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                errors.HandleError({ErrorInfo{1103, fmt::format("Cannot read back {}", path_)},
                                    "ConvertBas.ReadBackRunQuotes", 5, path_});
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        read(buffer);
    }
    if (!text.inMemory.empty()) read(text.inMemory);
    return true;
}

void SpilledTexts::Release(std::size_t key) {
    if (key >= texts_.size()) return;
    inMemory_ -= texts_[key].inMemory.size();
    std::string().swap(texts_[key].inMemory);
}

void SpilledTexts::Clear() {
    texts_.clear();
    inMemory_ = 0;
    for (int* fd : {&fd_, &readFd_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    fileSize_ = 0;
    spillFailed_ = false;
}

}  // namespace tv
