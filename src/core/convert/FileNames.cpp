/*
 * Builds output folders and file names from the settings, the download request and the run's
 * context. Each outside text passes through SafeFileNamePart, and each name is cut by FitFileName
 * before an extension is added. Unless overwriting is on, a name is then numbered until it is
 * free. A name counts as taken when it exists on disk or when the context's isPending callback
 * reports it, so files this run has prepared but not yet written get no duplicate name.
 */
#include "convert/FileNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "convert/TextScan.h"

namespace tv {
namespace {

// Searched as one string by IsReservedFileName, so any three-letter piece of it matches, not only
// whole names.
constexpr std::string_view kReservedNames =
    "CON,PRN,AUX,NUL,COM1,COM2,COM3 COM4,COM5,COM6,COM7,COM8,COM9,LPT1,LPT2,LPT3,LPT4,LPT5,LPT6,LPT7,LPT8,LPT9";
constexpr int kMaxRunningNumber = 100000;

// A failing existence check counts as absent, because the error code is swallowed.
bool Exists(const std::string& path, const OutputFilesContext* context) {
    if (context != nullptr && context->isPending && context->isPending(path)) return true;
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Offset of the file part of a path (after its last separator).
std::size_t FilePartStart(std::string_view path) {
    // Both separators count, so "a/b\c.csv" gives offset 4.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string WithExtension(const std::string& name, std::string_view extension) {
    return extension.empty() ? name : name + "." + std::string(extension);
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Leading dots are stripped so ".txt" and "txt" give the same extension; an empty result falls
// back to "csv".
std::string Extension(const Settings& settings) {
    std::string ext = SafeFileNamePart(settings.strFileExtension);
    while (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    return ext.empty() ? "csv" : ext;
}

// Room for the longest running number, " (100000)" or "(100000) ".
constexpr std::size_t kRunningNumberRoom = 9;

}  // namespace

// Only the file part is cut; the folder part is kept whole.
std::string FitFileName(const std::string& name, std::string_view extension) {
    const std::size_t filePart = FilePartStart(name);
    const std::size_t extensionBytes = extension.empty() ? 0 : extension.size() + 1;
    // For extension "csv", extensionBytes is 4 and room is kMaxFileNameBytes - 13. When
    // kMaxFileNameBytes leaves no such room, the room becomes 1.
    const std::size_t room = kMaxFileNameBytes > extensionBytes + kRunningNumberRoom + 1
                                 ? kMaxFileNameBytes - extensionBytes - kRunningNumberRoom
                                 : 1;
    if (name.size() - filePart <= room) return name;
    // This stays inside the name, since the file part is longer than room. The loop below keeps at
    // least one byte of the file part.
    std::size_t cut = filePart + room;
    // Never cut inside a character: step back over UTF-8 continuation bytes.
    while (cut > filePart + 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

bool FolderIsWritable(const std::string& folder) {
    // An empty folder means the working directory and is not probed.
    std::string probe = folder;
    if (probe.empty()) return true;
    if (probe.back() != '/' && probe.back() != '\\') probe.push_back('/');
    std::error_code ec;
    // A missing folder or a failing check counts as writable.
    if (!std::filesystem::is_directory(probe, ec)) return true;
    probe += ".tallyvane-write-test-XXXXXX";
    // mkstemp replaces the six X's, so the probe never reuses an existing file.
    const int fd = ::mkstemp(probe.data());
    // Only permission and read-only errors count as not writable; other failures, such as a
    // missing parent, pass.
    if (fd < 0) return errno != EACCES && errno != EPERM && errno != EROFS;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string SafeFileNamePart(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(c == '/' || c == '\\' || u < 0x20 || u == 0x7f ? '_' : c);
    }
    // Replaced until no ".." is left: "...." becomes "_.." and then "__".
    std::size_t at;
    while ((at = out.find("..")) != std::string::npos) out.replace(at, 2, "_");
    if (out == ".") out = "_";
    return out;
}

bool StorageSubfolder(const OutputFilesContext& context, std::string& folder) {
    // The Trap names this step, and its checkpoint tells which step was reached when the guarded
    // code fails.
    Trap trap{"ConvertBas.GetFolderOpslag"};
    return Guarded(context.errors, trap, false, [&] {
        const Settings& s = context.settings;
        folder = s.storageFolder;
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
        if (s.bSavePerDir) {
            // Command-line runs name the sub-folder after request.sDList, and others after the
            // selected list. An empty list name means no sub-folder.
            const std::string list =
                SafeFileNamePart(context.request.bCmdLine ? context.request.sDList : context.listName);
            if (!list.empty()) {
                folder += list;
                // Set before the folder is made, so a failure while creating it is reported at
                // this checkpoint.
                trap.checkpoint = 5;
                std::error_code ec;
                if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directory(folder);
                folder.push_back('/');
            }
        }
        return true;
    });
}

// The name is built as date, code, then name, each joined by " - ". For example, code "ABC.AS"
// with extension removal, name "Fund" and the date on give "<today> - ABC - Fund". Without the
// name setting it is "<today> - ABC".
std::string MakeDedicatedFileName(const OutputFilesContext& context, std::string_view code, std::string_view name,
                                  const std::string& folder) {
    const Settings& s = context.settings;
    std::string result;
    if (s.bCodeFN) {
        std::string_view c = code;
        // find returns npos when there is no dot, and substr then keeps the whole code.
        if (s.removeCodeExtension == "1") c = c.substr(0, c.find('.'));
        result = SafeFileNamePart(c);
    }
    if (s.bNameFN) result = result.empty() ? SafeFileNamePart(name) : result + " - " + SafeFileNamePart(name);
    if (s.bDateFN) result = result.empty() ? context.today : context.today + " - " + result;
    // Drops the dangling separator left when the name part came out empty.
    if (EndsWith(result, " - ")) result.resize(result.size() - 3);
    // With every part off or empty, the code is used, or "quotes" when there is none.
    if (result.empty()) result = SafeFileNamePart(code.empty() ? std::string_view("quotes") : code);
    return folder + result;
}

std::string GetFileNameOneDownloadedFund(const OutputFilesContext& context, std::string_view code,
                                         std::string_view name, const std::string& folder) {
    if (!context.settings.strFixedFilename.empty()) return folder + SafeFileNamePart(context.settings.strFixedFilename);
    return MakeDedicatedFileName(context, code, name, folder);
}

std::string FileNameForStock(const OutputFilesContext& context, std::string_view code, std::string_view name,
                             const std::string& folder) {
    std::string base;
    // List downloads always get dedicated names. Single downloads use the automatic name or the
    // fixed name.
    if (context.request.bList)
        base = MakeDedicatedFileName(context, code, name, folder);
    else if (context.settings.bAutomaticFileName)
        base = GetFileNameOneDownloadedFund(context, code, name, folder);
    else
        base = folder + SafeFileNamePart(context.settings.strFixedFilename);
    return IndexedNamePlusExt(context, base);
}

std::string IndexedNamePlusExt(const OutputFilesContext& context, const std::string& name) {
    const std::string ext = Extension(context.settings);
    // When overwriting, a name that already carries the extension is returned as given, without
    // being cut.
    if (context.settings.bOverWriteFiles)
        return EndsWith(name, "." + ext) ? name : WithExtension(FitFileName(name, ext), ext);
    return GetNextFileNameWithIndex(name, ext, &context);
}

std::string GetNextFileNameWithIndex(const std::string& wholeName, std::string_view extension,
                                     const OutputFilesContext* context) {
    const std::string name = FitFileName(wholeName, extension);
    // The free check includes the extension, because that is the file that would be written.
    if (!Exists(WithExtension(name, extension), context)) return WithExtension(name, extension);
    std::string numbered = name;
    NextIndexedFileName(numbered, extension, context);
    return WithExtension(numbered, extension);
}

bool NextIndexedFileName(std::string& name, std::string_view extension, const OutputFilesContext* context) {
    const std::size_t filePart = FilePartStart(name);
    const bool reserved = IsReservedFileName(name);
    for (int n = 1; n <= kMaxRunningNumber; ++n) {
        // A reserved name gets its number in front of the file part, so the part no longer starts
        // with a device name: "out/CON" becomes "out/(1) CON". Other names get it at the end, as
        // in "out/Fund (1)". Numbers are tried in order from 1, and the first free one wins.
        std::string candidate = reserved ? name.substr(0, filePart) + fmt::format("({}) ", n) + name.substr(filePart)
                                         : name + fmt::format(" ({})", n);
        if (!Exists(WithExtension(candidate, extension), context)) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

void AddFileExtension(const OutputFilesContext& context, std::string& name) {
    const std::string ext = Extension(context.settings);
    name = FitFileName(name, ext);
    // Numbering happens only when the plain name is taken; otherwise the name stays unnumbered.
    if (!context.settings.bOverWriteFiles && Exists(WithExtension(name, ext), &context))
        NextIndexedFileName(name, ext, &context);
    name = WithExtension(name, ext);
}

std::string DLlistFileName(const OutputFilesContext& context, const std::string& folder) {
    const std::string ext = Extension(context.settings);
    // The list name is made safe and cut before any extension or number is added.
    std::string name = FitFileName(folder + SafeFileNamePart(context.listName), ext);
    if (context.settings.bOverWriteFiles) return EndsWith(name, "." + ext) ? name : WithExtension(name, ext);
    if (Exists(WithExtension(name, ext), &context)) NextIndexedFileName(name, ext, &context);
    return WithExtension(name, ext);
}

std::string FileNameForListPerDate(const OutputFilesContext& context, std::string_view isoDate,
                                   const std::string& folder) {
    const Settings& s = context.settings;
    std::string name;
    if (s.bAutomaticFileName) {
        const std::string& list = context.request.bCmdLine ? context.request.sDList : context.listName;
        // Automatic names are "<isoDate> <list>", with the date first so the files sort by date.
        name = folder + SafeFileNamePart(std::string(isoDate) + " " + list);
    } else {
        name = folder + SafeFileNamePart(s.strFixedFilename);
    }
    const std::string ext = Extension(s);
    name =
        s.bOverWriteFiles ? WithExtension(FitFileName(name, ext), ext) : GetNextFileNameWithIndex(name, ext, &context);
    // Checked after the extension and number are added. A fixed name such as "con" only shows up
    // as reserved at this point.
    if (IsReservedFileName(name)) AvoidReservedFileName(context, name);
    return name;
}

bool IsReservedFileName(std::string_view path) {
    const std::string_view file = path.substr(FilePartStart(path));
    // A file part shorter than three characters is never reserved.
    if (file.size() < 3) return false;
    return FindNoCase(kReservedNames, file.substr(0, 3)) != std::string_view::npos;
}

bool AvoidReservedFileName(const OutputFilesContext& context, std::string& path) {
    if (!IsReservedFileName(path)) return false;
    const std::size_t filePart = FilePartStart(path);
    if (context.settings.bOverWriteFiles) {
        // Overwriting needs no free name, so a "1" in front is enough: "CON.csv" becomes
        // "1CON.csv".
        path.insert(filePart, "1");
        return true;
    }
    const std::size_t dot = path.find_last_of('.');
    // Only a dot inside the file part counts as an extension dot; a dot in a folder name does not.
    const bool hasExt = dot != std::string::npos && dot > filePart;
    std::string base = hasExt ? path.substr(0, dot) : path;
    const std::string ext = hasExt ? path.substr(dot + 1) : std::string{};
    // The number is put in front of the base, and the extension is added back afterwards:
    // "CON.csv" becomes "(1) CON.csv" when that name is free.
    if (!NextIndexedFileName(base, ext, &context)) return false;
    path = hasExt ? WithExtension(base, ext) : base;
    return true;
}

}  // namespace tv
