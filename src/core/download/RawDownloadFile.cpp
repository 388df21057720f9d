/*
 * Creates, fills and removes the raw download file. It is a uniquely named CSV in a per-user
 * temporary folder, opened once for writing. Each fetched answer is appended to it as one record.
 * SaveRawDataToStorageFolder later copies its text into the storage folder under the configured
 * extension. Create must succeed before AppendRecord, which otherwise reports an error; Close and
 * DeleteTempFile may be called at any point.
 */
#include "download/RawDownloadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "base/Clock.h"
#include "base/TextFile.h"
#include "base/TextLines.h"

namespace tv {
namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat, so a dangling link also counts as taken.
    return ::lstat(path.c_str(), &info) == 0;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // Every occurrence is replaced, left to right, and replaced text is not scanned again.
    for (auto found = text.find(from); found != std::string::npos; found = text.find(from, start)) {
        out.append(text, start, found - start).append(to);
        start = found + from.size();
    }
    return out.append(text, start);
}

}  // namespace

std::string GetFileName_yymmdd(const std::string& folder, std::chrono::system_clock::time_point moment,
                               const Clock& now) {
    const LocalDateTime t = ToLocal(moment);
    // The date part always comes from moment; only the time part is taken again from the clock.
    // Names look like YYYYMMDD_hh;mm;ss.csv.
    const std::string day = fmt::format("{:04}{:02}{:02}_", t.year, t.month, t.day);
    std::string name = fmt::format("{}{:02};{:02};{:02}.csv", day, t.hour, t.minute, t.second);
    // When taken, the unpadded variant of the current clock is tried; when
    // that is taken too the clock has to move on. Bounded, so it never spins.
    for (int attempt = 0; attempt < 1100; ++attempt) {
        // Padded 09;07;03 is tried first, then unpadded forms such as 9;7;3. Passes after the
        // second sleep 1 ms, so 1100 passes span a little over a second, enough for the seconds to
        // change.
        if (!Exists(folder + name)) return name;
        if (attempt > 0) ::usleep(1000);
        const LocalDateTime c = ToLocal(now());
        name = fmt::format("{}{};{};{}.csv", day, c.hour, c.minute, c.second);
    }
    // Empty tells Create that no free name was found.
    return {};
}

std::string PrivateTempFolder(const std::string& temporaryFolder) {
    // Without a trailing separator, so that a link is seen as a link.
    const std::string folder = temporaryFolder + fmt::format("tallyvane-{}", ::getuid());
    // EEXIST is accepted because the folder may already exist; the checks below decide whether it
    // is used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::system_error(errno, std::generic_category(), "Cannot create " + folder);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot inspect " + folder);
    // Someone else's folder, or a link planted in a shared temporary folder, is never used.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw AppError(1002, "The temporary folder " + folder + " does not belong to this user");
    // Group and other permission bits are removed from an existing folder of this user.
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot protect " + folder);
    return folder + "/";
}

RawDownloadFile::~RawDownloadFile() { Close(); }

bool RawDownloadFile::Create(const std::string& temporaryFolder, std::chrono::system_clock::time_point moment,
                             const Clock& now, ErrorSink& errors) {
    Close();
    Trap trap{"MainBas.GetFileName_yymmdd"};
    return Guarded(errors, trap, false, [&] {
        const std::string folder = PrivateTempFolder(temporaryFolder);
        trap.checkpoint = 5;
        // O_EXCL makes open fail with EEXIST when another process took the name after the check,
        // and then a fresh name is tried, up to five times. O_NOFOLLOW refuses a link at the path.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::string name = GetFileName_yymmdd(folder, moment, now);
            if (name.empty()) break;
            const std::string path = folder + name;
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                fd_ = fd;
                name_ = name;
                path_ = path;
                return true;
            }
            if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "Cannot create " + path);
        }
        // Reached when no free name was found or when all five opens met EEXIST.
        throw AppError(1001, "MainBas.GetFileName_yymmdd niet gelukt.");
    });
}

bool RawDownloadFile::AppendRecord(std::string_view fundText, std::string_view answer, ErrorSink& errors) {
    Trap trap{"DownloadBas.GetHist"};
    return Guarded(errors, trap, false, [&] {
        if (fd_ < 0) throw AppError(1003, "The raw download file is not open");
        std::string record;
        record.reserve(fundText.size() + answer.size() + 3);
        record.append(fundText).append(",").append(answer);
        // The line end is added only when the answer lacks one, so each record ends in CR LF.
        if (!answer.ends_with("\r\n")) record.append("\r\n");
        // A record goes in whole or not at all: a full disk must not leave a
        // cut-off answer that the conversion would read as quotes.
        const off_t before = ::lseek(fd_, 0, SEEK_END);
        std::string_view rest = record;
        while (!rest.empty()) {
            // write may take only part of the buffer. The loop continues from where it stopped,
            // and an interrupted call is retried.
            const ssize_t written = ::write(fd_, rest.data(), rest.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                // Cuts the file back to its size before this record and moves the offset there, so
                // the next record starts where this one would have.
                if (before >= 0 && ::ftruncate(fd_, before) == 0) ::lseek(fd_, before, SEEK_SET);
                throw std::system_error(error, std::generic_category(), "Cannot write " + path_);
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    });
}

void RawDownloadFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    // With fd_ at -1, a second call does nothing.
    fd_ = -1;
}

bool SaveRawDataToStorageFolder(const std::string& rawPath, const Settings& settings, ErrorSink& errors) {
    if (rawPath.empty() || !Exists(rawPath)) return false;
    std::string text;
    if (!ReadFileFromDisk(rawPath, text, errors)) return false;
    // With no '/', find_last_of gives npos and npos + 1 is 0, so the whole path becomes the name.
    const std::string name = rawPath.substr(rawPath.find_last_of('/') + 1);
    // Every "csv" in the name is replaced by the configured extension, not only the suffix.
    const std::string target = settings.storageFolder + ReplaceAll(name, "csv", settings.strFileExtension);
    // The writer adds the final line end itself.
    std::string normalised = ToCrLf(text);
    if (normalised.ends_with("\r\n")) normalised.resize(normalised.size() - 2);
    return WriteTextFile(target, WriteMode::Output, normalised, errors);
}

void DeleteTempFile(RawDownloadFile& raw) {
    raw.Close();
    // The path is kept after unlinking, so path() still names the file.
    if (!raw.path().empty()) ::unlink(raw.path().c_str());
}

}  // namespace tv
