#include "app/WorkingFolder.h"

#include "platform/Environment.h"
#include "platform/NativeName.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qolm {

const char16_t kWorkingFolderName[] = u"TessarinOLMTOPSTTmpv2";

namespace {

constexpr char kWorkingFolderBytes[] = "TessarinOLMTOPSTTmpv2";

// Folders nested deeper than this are left in place: the program itself only ever writes flat
// files here, so a deeper tree was not made by us.
constexpr int kMaxCleanDepth = 64;
// Folders above a base deeper than this are not followed up to the root: such a base is not
// trusted.
constexpr int kMaxAncestors = 256;
// "Tmp" and four hexadecimal digits: the names a file of the viewer can have.
constexpr unsigned kTempNameCount = 0x10000;
// Working folders a run keeps in hand for its cleans (each holds a descriptor open).
constexpr std::size_t kMaxUsedFolders = 64;
// Previews are private mail: the working folder and the viewer's files in it are for their owner
// alone.
constexpr unsigned kOwnerOnly = 0700;
constexpr unsigned kOwnerReadWrite = 0600;

std::u16string WithoutTrailingSlash(std::u16string path) {
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

std::string ParentOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

std::string LeafOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Nobody but us (or root) can rename or replace what is in a folder like this: it is ours or
// root's, and not writable by others, or it has the sticky bit, as /tmp has.
bool IsSafeParent(const FileStatus& st) {
    const bool ownerTrusted = st.owner == EffectiveUserId() || st.owner == 0;
    const bool othersCanWrite = (st.mode & (kModeGroupWrite | kModeOthersWrite)) != 0;
    return st.kind == FileStatus::kFolder && ownerTrusted &&
           (!othersCanWrite || (st.mode & kModeSticky));
}

// The open folder, and every folder above it up to the root, is a safe parent: nobody else can
// move it, or anything on the way to it, and put something of theirs in its place.
bool IsSafeChain(int dirFd) {
    FileStatus st;
    if (!StatusOf(dirFd, st) || !IsSafeParent(st))
        return false;
    CFd current = DuplicateFd(dirFd);
    for (int depth = 0; current && depth < kMaxAncestors; ++depth) {
        CFd parent = OpenParentFolder(current.Get());
        FileStatus up;
        if (!parent || !StatusOf(parent.Get(), up))
            return false;
        if (up.device == st.device && up.inode == st.inode)
            return true; // the root is its own parent
        if (!IsSafeParent(up))
            return false;
        current = std::move(parent);
        st = up;
    }
    return false;
}

// A working folder is ours alone: a real folder that we own and only we can write to.
bool IsPrivateFolder(const FileStatus& st) {
    return st.kind == FileStatus::kFolder && st.owner == EffectiveUserId() &&
           (st.mode & (kModeGroupWrite | kModeOthersWrite)) == 0;
}

enum class FolderState {
    Ready,        // the folder is ours alone
    CannotCreate, // nothing there and it could not be made (the base folder is gone, say)
    NotOurs,      // something another user could have planted or can still change
};

// Makes `name` inside `base` when missing and checks what is then there, through the opened
// folders themselves so that nothing can be swapped between the check and the answer. When the
// answer is Ready, `folder` holds the working folder, opened.
FolderState PrepareOwnFolder(const std::string& base, const std::string& name, CFd& folder,
                             CFd* baseHeld = nullptr) {
    CFd baseFd = OpenFolderToLookAt(base);
    if (!baseFd)
        return FolderState::CannotCreate;
    if (!IsSafeChain(baseFd.Get()))
        return FolderState::NotOurs;
    FileStatus st;
    switch (StatusAt(baseFd.Get(), name, st)) {
    case LookUp::kFound:
        // A link planted in place of the folder would send our files elsewhere: replace it
        // when we may (the link itself goes, never what it points to).
        if (st.kind == FileStatus::kLink && !RemoveAt(baseFd.Get(), name))
            return FolderState::NotOurs;
        break;
    case LookUp::kMissing:
        break;
    case LookUp::kFailed:
        return FolderState::NotOurs; // something may be there, and it cannot be looked at
    }
    if (MakeFolderAt(baseFd.Get(), name, kOwnerOnly) == MakeFolder::kFailed)
        return FolderState::CannotCreate;
    CFd fd = OpenFolderAt(baseFd.Get(), name);
    if (!fd || !StatusOf(fd.Get(), st) || !IsPrivateFolder(st))
        return FolderState::NotOurs; // a file of that name, or a folder not ours alone
    // Previews are private mail: a folder of ours that others may read is closed to them.
    if ((st.mode & kModeGroupAndOthers) != 0 && !SetModeOf(fd.Get(), kOwnerOnly))
        return FolderState::NotOurs;
    folder = std::move(fd);
    if (baseHeld != nullptr)
        *baseHeld = std::move(baseFd);
    return FolderState::Ready;
}

// Where no private folder can be had, file names below this fail to be created for every user,
// so the previews fail as they do for a base folder that is gone.
constexpr char kNoFolder[] = "/dev/null/TessarinOLMTOPSTTmpv2";

// The private folders used in place of a working folder that is not ours, by that folder's path;
// kept for the process so that every request (and every clean) reaches the same folder.
std::mutex g_alternativesLock;
std::map<std::string, std::string> g_alternatives;

// Which folder was made and checked under a path: what a clean may remove there.
struct FolderId {
    std::uint64_t dev;
    std::uint64_t ino;
};

bool IsFolder(const FileStatus& st, const FolderId& id) {
    return st.kind == FileStatus::kFolder && st.device == id.dev && st.inode == id.ino;
}

// Every working folder handed out during the run, each held by the folder it was made and
// checked in, opened then, and its name there: a clean reaches them all, also those of earlier
// temporary folders and those that a link on the path no longer leads to. The same temporary
// path can reach several folders in one run (a link on it that another user swaps between
// previews), and each got files of ours.
struct UsedFolder {
    FolderId id;
    std::shared_ptr<CFd> base; // the folder it lies in
    std::string name;
    unsigned serial; // changes when the folder is handed out again
};
std::mutex g_usedLock;
std::vector<UsedFolder> g_used;
unsigned g_usedSerial = 0;

void RememberUsed(CFd base, const std::string& name, int folderFd) {
    FileStatus st;
    if (!base || !StatusOf(folderFd, st))
        return;
    const FolderId id{st.device, st.inode};
    const std::lock_guard<std::mutex> lock(g_usedLock);
    for (UsedFolder& used : g_used) {
        if (used.id.dev == id.dev && used.id.ino == id.ino) {
            // Where it was found now: the folder kept before may be gone, and its number taken by
            // this one (a folder removed and another made, by us or not, between the requests).
            used.base = std::make_shared<CFd>(std::move(base));
            used.name = name;
            used.serial = ++g_usedSerial;
            return;
        }
    }
    // A run led to ever new folders without a clean keeps only the latest in hand, so that it
    // does not run out of descriptors.
    if (g_used.size() >= kMaxUsedFolders)
        g_used.erase(g_used.begin());
    g_used.push_back(UsedFolder{id, std::make_shared<CFd>(std::move(base)), name, ++g_usedSerial});
}

// A folder only we can use, in place of `named`: made by mkdtemp beside it, or, when its base
// folder is itself shared without protection, in the user's runtime folder or in /tmp. When
// one is had, `folder` holds it, opened.
std::string PrivateAlternative(const std::string& baseBytes, const std::string& named, CFd& folder,
                               CFd& base) {
    const std::lock_guard<std::mutex> lock(g_alternativesLock);
    std::string& alternative = g_alternatives[named];
    // Made again under the same name after a clean, unless someone took that name meanwhile.
    if (!alternative.empty() && PrepareOwnFolder(ParentOf(alternative), LeafOf(alternative), folder,
                                                 &base) == FolderState::Ready)
        return alternative;
    std::string parents[] = {baseBytes, "", "/tmp/"};
    if (const auto runtime = EnvironmentValue("XDG_RUNTIME_DIR");
        runtime && runtime->rfind('/', 0) == 0)
        parents[1] = *runtime + "/";
    for (const std::string& parent : parents) {
        if (parent.empty())
            continue;
        const CFd parentFd = OpenFolderToLookAt(parent);
        if (!parentFd || !IsSafeChain(parentFd.Get()))
            continue;
        std::string pattern = parent + kWorkingFolderBytes + "-XXXXXX";
        if (MakeUniqueFolder(pattern) &&
            PrepareOwnFolder(parent, LeafOf(pattern), folder, &base) == FolderState::Ready) {
            alternative = pattern;
            return alternative;
        }
    }
    alternative.clear();
    return kNoFolder;
}

// The working folder's path (the bytes, without a trailing "/"); `folder` holds it opened when
// it is ours alone, and stays closed when no such folder could be had.
std::string OpenWorkingFolder(const std::u16string& chosenTempPath, CFd& folder) {
    std::u16string base = chosenTempPath.empty() ? SystemTempPath() : chosenTempPath;
    if (base.empty() || base.back() != u'/')
        base.push_back(u'/');
    const std::string baseBytes = Utf16ToNativeName(base);
    const std::string named = baseBytes + kWorkingFolderBytes;
    std::string path = named;
    CFd held; // the folder the working folder lies in
    switch (PrepareOwnFolder(baseBytes, kWorkingFolderBytes, folder, &held)) {
    case FolderState::Ready:
    case FolderState::CannotCreate:
        break;
    case FolderState::NotOurs:
        path = PrivateAlternative(baseBytes, named, folder, held);
        break;
    }
    if (folder)
        RememberUsed(std::move(held), LeafOf(path), folder.Get());
    return path;
}

// Removes the used folder with its contents when what bears its name in the folder it was made
// in is still that folder, ours alone. Anything else found there (a link, a file, another
// folder, also one of ours) is left alone. True when that folder is no longer there.
bool RemoveOwnFolder(const UsedFolder& used) {
    const int base = used.base->Get();
    FileStatus st;
    switch (StatusAt(base, used.name, st)) {
    case LookUp::kFound:
        break;
    case LookUp::kMissing:
        return true;
    case LookUp::kFailed:
        return false;
    }
    if (!IsFolder(st, used.id))
        return true; // not the folder made there: left alone
    CFd fd = OpenFolderAt(base, used.name);
    if (!fd || !StatusOf(fd.Get(), st) || !IsFolder(st, used.id) || !IsPrivateFolder(st))
        return false;
    RemoveFolderContents(std::move(fd), kMaxCleanDepth);
    return RemoveFolderAt(base, used.name);
}

} // namespace

std::u16string SystemTempPath() {
    const auto env = EnvironmentValue("TMPDIR");
    std::string base = env && !env->empty() ? *env : "/tmp";
    if (base.back() != '/')
        base.push_back('/');
    return NativeNameToUtf16(base);
}

std::u16string GetTempFolderPath(const std::u16string& chosenTempPath) {
    CFd folder;
    return NativeNameToUtf16(OpenWorkingFolder(chosenTempPath, folder)) + u"/";
}

CWorkingFile::CWorkingFile(CFd folder, std::string name, CFd file, std::u16string path)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_file(std::move(file)),
      m_path(std::move(path)) {}

std::u16string CWorkingFile::PinnedPath() const {
    if (!m_file)
        return std::u16string();
    return NativeNameToUtf16(PathThroughFolder(m_folder.Get(), m_name));
}

bool CWorkingFile::HasContent() const {
    FileStatus st;
    return m_file && StatusOf(m_file.Get(), st) && st.kind == FileStatus::kRegular && st.size > 0;
}

void CWorkingFile::Remove() const {
    // The folder is ours alone: nobody else can have put something else under the name.
    if (m_folder)
        RemoveAt(m_folder.Get(), m_name);
}

CWorkingFile CreateWorkingFile(const std::u16string& chosenTempPath, const char16_t* extension) {
    CFd folder;
    const std::string path = OpenWorkingFolder(chosenTempPath, folder);
    if (!folder)
        return CWorkingFile();
    static std::atomic<unsigned> s_counter{0};
    // Start from the clock, as the system's temporary-name service does, and count up from there.
    const unsigned start =
        unsigned(std::chrono::steady_clock::now().time_since_epoch().count()) + s_counter++;
    const std::string suffix = Utf16ToNativeName(extension);
    for (unsigned i = 0; i < kTempNameCount; ++i) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "Tmp%X", (start + i) % kTempNameCount);
        const std::string placeholder = std::string(stem) + ".tmp";
        bool taken = false;
        const CFd reserved = CreateNewFileAt(folder.Get(), placeholder, kOwnerReadWrite, taken);
        if (!reserved) {
            if (taken)
                continue;
            return CWorkingFile();
        }
        const std::string name = stem + suffix;
        CFd file = CreateNewFileAt(folder.Get(), name, kOwnerReadWrite, taken);
        RemoveAt(folder.Get(), placeholder);
        if (!file) {
            if (taken)
                continue;
            return CWorkingFile();
        }
        return CWorkingFile(std::move(folder), name, std::move(file),
                            NativeNameToUtf16(path + "/" + name));
    }
    return CWorkingFile();
}

void DeleteFolderContents(const std::u16string& folder) {
    const std::string bytes = Utf16ToNativeName(WithoutTrailingSlash(folder));
    RemoveFolderContents(OpenFolderToList(bytes), kMaxCleanDepth);
}

void CleanTempFolder(const std::u16string& chosenTempPath) {
    {
        // Made when missing, as every request of the path does, so that it is among the used.
        CFd folder;
        OpenWorkingFolder(chosenTempPath, folder);
    }
    std::vector<UsedFolder> used;
    {
        const std::lock_guard<std::mutex> lock(g_usedLock);
        used = g_used;
    }
    for (const UsedFolder& folder : used) {
        if (!RemoveOwnFolder(folder))
            continue; // kept for the next clean
        const std::lock_guard<std::mutex> lock(g_usedLock);
        for (auto it = g_used.begin(); it != g_used.end(); ++it) {
            // Handed out again meanwhile (by a preview of another thread): kept for the next clean.
            if (it->id.dev == folder.id.dev && it->id.ino == folder.id.ino) {
                if (it->serial == folder.serial)
                    g_used.erase(it);
                break;
            }
        }
    }
}

} // namespace qolm
