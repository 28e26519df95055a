// File access on Windows, through the C runtime's descriptors. Every open names binary
// mode, since the runtime would otherwise change line ends in the data, and keeps the
// descriptor from child processes.
//
// Paths come in as UTF-8 and reach the system in UTF-16, through the wide calls only: the
// narrow ones would take them in the ANSI code page, where most characters are missing. A
// path too long for the usual form goes in the long form, which every Windows takes, with
// or without leave for long paths in its settings.
#include "editor/files/fileSystem.h"

#include "editor/files/windows/errorNumbers.h"
#include "editor/files/windows/wideNames.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

std::wstring wideFrom(std::u16string_view text) { return {text.begin(), text.end()}; }

std::string utf8From(std::wstring_view text) {
    return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

struct SystemPath {
    std::wstring path;
    bool device = false; // the path is read as one of the system's devices (namesDevice)
};

// path as the wide calls take it: as given, or in the long form when its full form is too
// long for the usual one.
SystemPath systemPathOf(const char* path) {
    const std::wstring given = wideFrom(utf16FromUtf8(path));
    const DWORD room = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (room == 0) return {given};
    std::wstring full(room, L'\0');
    const DWORD length = GetFullPathNameW(given.c_str(), room, full.data(), nullptr);
    if (length == 0 || length >= room) return {given};
    full.resize(length);
    const std::u16string_view fullPath(reinterpret_cast<const char16_t*>(full.data()), full.size());
    const std::u16string longForm = longPathForm(fullPath);
    const bool device =
        namesDevice(std::u16string_view(reinterpret_cast<const char16_t*>(given.data()), given.size()), fullPath);
    return {longForm.size() == full.size() ? given : wideFrom(longForm), device};
}

std::wstring systemPath(const char* path) { return systemPathOf(path).path; }

// The error number for the system's error code, the path looked at where that tells more.
int errorNumberAfter(DWORD error, const std::wstring& path, bool writing) {
    return errorNumberOf({error, GetFileAttributesW(path.c_str()), writing});
}

// A runtime call the system failed leaves the system's code in _doserrno, which tells
// more than the errno the runtime sets from it.
void setErrnoFromSystem(unsigned long systemError, const std::wstring* path, bool writing) {
    if (systemError == 0) return;
    const auto error = static_cast<DWORD>(systemError);
    errno =
        path != nullptr ? errorNumberAfter(error, *path, writing) : errorNumberOf({error, unknownAttributes, writing});
}

OpenDescriptor openWide(const std::wstring& path, int flags, bool writing, int permissions = 0) {
    _doserrno = 0;
    OpenDescriptor descriptor(_wopen(path.c_str(), flags, permissions));
    if (!descriptor.isOpen()) setErrnoFromSystem(_doserrno, &path, writing);
    return descriptor;
}

// A handle the system gave, closed when its owner goes unless the runtime took it over.
class OwnedHandle {
public:
    // Takes handle over; nullptr and INVALID_HANDLE_VALUE, as failed calls give, are none.
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (!isOpen()) return;
        // Given back on the way out of a failure, it leaves that failure's code.
        const DWORD error = GetLastError();
        CloseHandle(handle_);
        SetLastError(error);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    bool isOpen() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

    // A descriptor of the runtime's, which owns the handle from then on and closes it with
    // the descriptor; none, with errno set, when the runtime cannot take it, and the handle
    // stays this one's to close.
    OpenDescriptor toDescriptor(int flags) {
        OpenDescriptor descriptor(_open_osfhandle(reinterpret_cast<intptr_t>(handle_), flags));
        if (descriptor.isOpen()) handle_ = nullptr;
        return descriptor;
    }

private:
    HANDLE handle_;
};

// This process's token, which tells the user it runs as; none, with the system's error
// left for GetLastError, when it cannot be opened.
OwnedHandle processToken() {
    HANDLE token = nullptr;
    return OwnedHandle(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != 0 ? token : nullptr);
}

// The user this process runs as may read, write and remove the file; nobody else has any
// access, whatever the directory would pass on to its files. Names no other user: an
// administrator can still take the file over, as any file.
constexpr DWORD ownerRights = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;

struct OwnerOnlyAccess {
    std::vector<unsigned char> user; // the process's TOKEN_USER, which holds the user's SID
    std::vector<unsigned char> list; // the access list: one entry, for that user
    SECURITY_DESCRIPTOR descriptor;
};

// False, with the system's error left for GetLastError, when the user cannot be learned.
bool makeOwnerOnly(OwnerOnlyAccess& access) {
    const OwnedHandle token = processToken();
    if (!token.isOpen()) return false;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    access.user.resize(size);
    if (size == 0 || GetTokenInformation(token.get(), TokenUser, access.user.data(), size, &size) == 0) return false;
    const PSID user = reinterpret_cast<const TOKEN_USER*>(access.user.data())->User.Sid;
    const DWORD listSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
    access.list.resize(listSize);
    const auto list = reinterpret_cast<PACL>(access.list.data());
    // Protected: the directory's inheritable entries are not added to the one given here.
    return InitializeAcl(list, listSize, ACL_REVISION) != 0 &&
           AddAccessAllowedAce(list, ACL_REVISION, ownerRights, user) != 0 &&
           InitializeSecurityDescriptor(&access.descriptor, SECURITY_DESCRIPTOR_REVISION) != 0 &&
           SetSecurityDescriptorDacl(&access.descriptor, TRUE, list, FALSE) != 0 &&
           SetSecurityDescriptorControl(&access.descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) != 0;
}

// The environment variable's value in UTF-8 in holder, or nullptr when it is unset or empty.
const char* environmentValue(const wchar_t* name, std::string& holder) {
    const wchar_t* value = _wgetenv(name);
    if (value == nullptr || *value == L'\0') return nullptr;
    holder = utf8From(value);
    return holder.c_str();
}

// Every size passed here is below 2 GiB, so it fits the runtime's count of bytes.
unsigned int countOf(std::size_t size) { return static_cast<unsigned int>(size); }

// The volume and the file's index on it; all zero where the system does not say (a
// console, a pipe), and then a save can only go by the file's kind.
FileIdentity identityOf(int descriptor) {
    BY_HANDLE_FILE_INFORMATION information;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) return {};
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
            static_cast<std::uint32_t>(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)};
}

// The path of name in a directory held open, as the wide calls take it.
std::wstring pathIn(const HeldDirectory& directory, const char* name) {
    std::string path(directory.path);
    if (!path.empty() && windowsPaths.separators.find(path.back()) == std::string_view::npos) {
        path += windowsPaths.joiner;
    }
    return systemPath((path + name).c_str());
}

} // namespace

FileKind kindOf(int descriptor) {
    struct _stat64 status;
    if (_fstat64(descriptor, &status) != 0) return FileKind::unknown;
    switch (status.st_mode & _S_IFMT) {
    case _S_IFREG: return FileKind::regular;
    case _S_IFCHR: return FileKind::characterDevice;
    case _S_IFDIR: return FileKind::directory;
    case _S_IFIFO: return FileKind::stream;
    default: return FileKind::otherDevice;
    }
}

// An open never waits on Windows, so a pipe needs no care to keep it from holding the
// program up.
// A device name is refused before it is opened: opening one reads the console, or waits
// on a port or a printer.
OpenDescriptor openToRead(const char* path) {
    const SystemPath name = systemPathOf(path);
    if (name.device) {
        errno = deviceName;
        return {};
    }
    return openWide(name.path, _O_RDONLY | _O_BINARY | _O_NOINHERIT, false);
}

std::uint32_t permissionsOf(int descriptor) {
    struct _stat64 status;
    return _fstat64(descriptor, &status) == 0 ? status.st_mode & (_S_IREAD | _S_IWRITE) : 0;
}

std::int64_t sizeBySeeking(int descriptor) {
    const std::int64_t size = _lseeki64(descriptor, 0, SEEK_END);
    return _lseeki64(descriptor, 0, SEEK_SET) == 0 ? size : -1;
}

std::ptrdiff_t readSome(int descriptor, std::uint8_t* bytes, std::size_t size) {
    _doserrno = 0;
    const int count = _read(descriptor, bytes, countOf(size));
    if (count < 0) setErrnoFromSystem(_doserrno, nullptr, false);
    return count;
}

// A part another program has locked refuses the write.
std::ptrdiff_t writeSome(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    _doserrno = 0;
    const int count = _write(descriptor, bytes, countOf(size));
    if (count < 0) setErrnoFromSystem(_doserrno, nullptr, true);
    return count;
}

// The path is kept as given: the file is found again by it, and known by its identity.
int locateForSaving(const char* path, int descriptor, SaveTarget& target) {
    target.path = path;
    target.file = identityOf(descriptor);
    return 0;
}

OpenDescriptor openForSaving(SaveTarget& target) {
    constexpr int flags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;
    const std::wstring path = systemPath(target.path.c_str());
    OpenDescriptor descriptor = openWide(path, flags, true);
    if (!descriptor.isOpen() && errno == ENOENT) {
        descriptor = openWide(path, flags | _O_CREAT | _O_EXCL, true, static_cast<int>(target.permissions));
        if (descriptor.isOpen()) target.file = identityOf(descriptor.get());
        return descriptor;
    }
    if (descriptor.isOpen() && target.file != FileIdentity{} && identityOf(descriptor.get()) != target.file) {
        errno = fileReplaced;
        return {};
    }
    return descriptor;
}

// A name no file may have (/? say) names nothing.
bool nameTaken(const char* path) {
    if (GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
}

// Held without leave to delete it: while it is open, it can be neither removed nor
// renamed, so every name made by its path is made in it. Who may write it is in its
// access list, which is not read here: every directory counts as one where others may
// make names, so rescue names always carry a random part, and as one where they may not
// take the user's files, which the rescue file's own access list keeps to the user
// (unless the directory's list lets others delete whatever is in it).
OpenDescriptor openDirectory(const char* directory, DirectoryFacts& facts) {
    const std::wstring path = systemPath(directory);
    OwnedHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.isOpen()) {
        errno = errorNumberAfter(GetLastError(), path, false);
        return {};
    }
    OpenDescriptor descriptor = handle.toDescriptor(_O_RDONLY);
    if (!descriptor.isOpen()) return {};
    facts = {};
    facts.othersMayTake = false;
    return descriptor;
}

// Every file is made under a name.
OpenDescriptor createNamelessFile(const HeldDirectory&) {
    errno = EOPNOTSUPP;
    return {};
}

// The permission bits of the runtime would only make the file read-only or not; who may
// open it is in the access list it is created with. CREATE_NEW never opens what is there.
// Others may not open it at all; leave to delete it is shared so that its own name can be
// given while it is open, which the access list keeps to the user.
OpenDescriptor createPrivateFile(const HeldDirectory& directory, const char* name) {
    OwnerOnlyAccess access;
    if (!makeOwnerOnly(access)) {
        errno = errorNumberOf({GetLastError()});
        return {};
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &access.descriptor, FALSE};
    const std::wstring path = pathIn(directory, name);
    OwnedHandle handle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, &attributes, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.isOpen()) {
        errno = errorNumberAfter(GetLastError(), path, true);
        return {};
    }
    return handle.toDescriptor(_O_WRONLY | _O_BINARY);
}

// A move within a volume without MOVEFILE_REPLACE_EXISTING never replaces what is there.
bool nameFile(int, const HeldDirectory& directory, const char* passingName, const char* name) {
    if (passingName == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (MoveFileExW(pathIn(directory, passingName).c_str(), pathIn(directory, name).c_str(), MOVEFILE_WRITE_THROUGH) !=
        0) {
        return true;
    }
    errno = errorNumberOf({GetLastError(), unknownAttributes, true});
    return false;
}

void removeFile(const HeldDirectory& directory, const char* name) { _wunlink(pathIn(directory, name).c_str()); }

// The move above is written through, names and all.
void syncDirectory(const HeldDirectory&) {}

// NTFS and FAT alike.
std::size_t longestName(const HeldDirectory&) {
    constexpr std::size_t longestWindowsName = 255;
    return longestWindowsName;
}

// The directory is held so that it cannot be moved: the path made for the file leads to it.
std::string pathFoundNow(const HeldDirectory&, int, const char*, const std::string& path) { return path; }

const char* homeDirectory() {
    static std::string home;
    return environmentValue(L"USERPROFILE", home);
}

const char* temporaryDirectory() {
    static std::string directory;
    for (const wchar_t* name : {L"TMPDIR", L"TEMP", L"TMP"}) {
        if (const char* value = environmentValue(name, directory)) return value;
    }
    return ".";
}

// A process has one console; a file or pipe is known by its identity.
bool standardErrorSharesOutput() {
    DWORD modes = 0;
    const bool outputConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modes) != 0;
    const bool errorConsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &modes) != 0;
    if (outputConsole || errorConsole) return outputConsole && errorConsole;
    const FileIdentity output = identityOf(_fileno(stdout));
    return output != FileIdentity{} && output == identityOf(_fileno(stderr));
}

const PathRules& systemPathRules() { return windowsPaths; }

bool cutToLength(int descriptor, std::int64_t length) { return _chsize_s(descriptor, length) == 0; }

SyncResult syncToDisk(int descriptor) {
    if (_commit(descriptor) == 0) return SyncResult::synced;
    return errno == EINVAL ? SyncResult::unsupported : SyncResult::failed;
}

bool closeFile(int descriptor) { return _close(descriptor) == 0; }
