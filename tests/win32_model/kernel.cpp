// SPDX-License-Identifier: BSD-2-Clause
// KERNEL32 of the model: the current directory's files and their in-process
// libraries, global memory, 8-bit to UTF-16 conversion, process start and handles.
#include "model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using hostmodel::Model;

namespace {

// "*" matches any run of characters, "?" any one; letter case is ignored. On a
// mismatch the last "*" takes one more character and the match goes on after it.
bool Matches(const char* pattern, const char* name) {
    const char* star = nullptr; // the last "*" met, or null
    const char* starEnd = name; // where the run that star matches ends
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            starEnd = name;
        } else if (*pattern && (*pattern == '?' || AsciiLower(*pattern) == AsciiLower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Back to just after the star, whose run now takes one more character. With "*.dll"
            // and "a.b.dll" the run grows from "" to "a", where "." fits but "d" meets "b", then
            // to "a." and "a.b", after which ".dll" fits to the end.
            pattern = star + 1;
            name = ++starEnd;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" matches "a". Anything else left in the pattern
    // means the name was too short.
    while (*pattern == '*') {
        ++pattern;
    }
    return !*pattern;
}

// Fills the next match of a search at or after its position; false when none is left.
bool NextMatch(HostObject& search, LPWIN32_FIND_DATAA found) {
    const auto& files = Model().files;
    for (; search.next < files.size(); ++search.next) {
        const std::string& name = files[search.next].name;
        if (Matches(search.pattern.c_str(), name.c_str())) {
            // The zero fill also supplies the NUL, since the copy below takes at most MAX_PATH - 1
            // bytes of the name and no terminator.
            std::memset(found, 0, sizeof *found);
            std::memcpy(found->cFileName, name.c_str(),
                        std::min<std::size_t>(name.size(), MAX_PATH - 1));
            // The return skips the loop's own increment. Without this step the next FindNextFileA
            // would find the same file again.
            ++search.next;
            return true;
        }
    }
    return false;
}

// The model owns the object and the handle is its address, which stays valid until the entry is
// erased from the objects map.
HostObject* NewObject(HostObject::Kind kind, std::string pattern = {}) {
    auto object = std::make_unique<HostObject>(HostObject{kind, std::move(pattern)});
    // Taken before the move below, which leaves the local pointer null.
    HostObject* handle = object.get();
    Model().objects[handle] = std::move(object);
    return handle;
}

// The handle is looked up as a map key and not dereferenced, so a stale one is reported without
// reading freed memory. The kind must agree too: a process handle given to FindClose counts as not
// open. Callers must handle null, because a test's problem handler may return.
HostObject* FindObject(HANDLE handle, HostObject::Kind kind, const char* call) {
    auto object = Model().objects.find(handle);
    if (object == Model().objects.end() || object->second->kind != kind) {
        hostmodel::Problem(std::string(call) + " of a handle that is not open");
        return nullptr;
    }
    return object->second.get();
}

// The modules map is keyed by library, so a module handle has to be compared with each loaded
// entry.
HostModule* FindModule(HMODULE module, const char* call) {
    for (auto& loaded : Model().modules) {
        if (loaded.second.get() == module) {
            return module;
        }
    }
    hostmodel::Problem(std::string(call) + " of a module that is not loaded");
    return nullptr;
}

} // namespace

namespace hostmodel {

// The map holds plain addresses from std::malloc, so dropping its entries alone would leak the
// blocks.
void ReleaseGlobalBlocks() {
    for (auto& block : Model().globalBlocks) {
        std::free(block.first);
    }
    Model().globalBlocks.clear();
}

} // namespace hostmodel

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found) {
    HostObject* search = NewObject(HostObject::Search, pattern);
    // A search without a match leaves no object behind, so after INVALID_HANDLE_VALUE there is
    // nothing to close.
    if (!NextMatch(*search, found)) {
        Model().objects.erase(search);
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

// Running out of matches leaves the search open. Further calls return FALSE, and FindClose is
// still due.
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA found) {
    HostObject* object = FindObject(search, HostObject::Search, "FindNextFileA");
    return object && NextMatch(*object, found);
}

BOOL FindClose(HANDLE search) {
    if (!FindObject(search, HostObject::Search, "FindClose")) {
        return FALSE;
    }
    Model().objects.erase(search);
    return TRUE;
}

// The model's files all lie in the current directory, so a path into it (".\\x")
// names the same file as the bare name.
HMODULE LoadLibraryA(LPCSTR fileName) {
    if (std::strncmp(fileName, ".\\", 2) == 0) {
        fileName += 2;
    }
    for (const hostmodel::File& file : Model().files) {
        if (!hostmodel::SameIgnoringCase(file.name, fileName)) {
            continue;
        }
        // The first file of that name decides. If it has no library the load fails here, and later
        // files with the same name are not tried.
        if (!file.library) {
            return nullptr;
        }
        // The subscript adds an empty slot on the first load and finds the existing module
        // afterwards. The reference stays valid while onLoad loads other libraries, because adding
        // to a std::map does not move its entries.
        auto& module = Model().modules[&*file.library];
        if (!module) {
            module = std::make_unique<HostModule>(HostModule{&*file.library, 0});
            if (file.library->onLoad) {
                file.library->onLoad();
            }
        }
        // Two loads return the same handle with a count of 2, so the module goes away only at the
        // second FreeLibrary.
        ++module->loads;
        return module.get();
    }
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // IS_INTRESOURCE is true when the argument carries an ordinal instead of a pointer. It must be
    // ruled out before the lookup reads the name as a string. Export names are compared with their
    // letter case.
    if (!FindModule(module, "GetProcAddress") || IS_INTRESOURCE(name)) {
        return nullptr;
    }
    auto exported = module->library->exports.find(name);
    return exported == module->library->exports.end() ? nullptr : exported->second;
}

BOOL FreeLibrary(HMODULE module) {
    if (!FindModule(module, "FreeLibrary")) {
        return FALSE;
    }
    if (--module->loads == 0) {
        // Erasing the entry destroys the module, so the library pointer is copied out first. The
        // library itself belongs to the files list and outlives it. When onUnload runs,
        // LoadedLibraryCount no longer includes this library.
        const host::Library* library = module->library;
        Model().modules.erase(library);
        if (library->onUnload) {
            library->onUnload();
        }
    }
    return TRUE;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    // GMEM_FIXED is zero and has no bit to test, so the mask refuses every bit except
    // GMEM_ZEROINIT, GMEM_MOVEABLE among them.
    if (flags & ~UINT(GMEM_ZEROINIT)) {
        hostmodel::Problem("GlobalAlloc with flags other than GMEM_FIXED and GMEM_ZEROINIT");
        return nullptr;
    }
    if (Model().failGlobalAlloc) {
        return nullptr;
    }
    // std::malloc(0) may return null, which would look like a failed allocation. An empty block
    // therefore gets one byte, while its recorded size stays 0.
    void* block = std::malloc(bytes ? bytes : 1);
    std::memset(block, flags & GMEM_ZEROINIT ? 0 : 0xCD, bytes);
    Model().globalBlocks[block] = bytes;
    return block;
}

LPVOID GlobalLock(HGLOBAL block) {
    if (!Model().globalBlocks.count(block)) {
        hostmodel::Problem("GlobalLock of a block that is not allocated");
        return nullptr;
    }
    return block;
}

// A fixed block has no lock count: like Windows, the unlock reports FALSE.
BOOL GlobalUnlock(HGLOBAL block) {
    if (!Model().globalBlocks.count(block)) {
        hostmodel::Problem("GlobalUnlock of a block that is not allocated");
    }
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (!block) {
        return nullptr;
    }
    // Erasing is also the check: a second free of the same block finds no entry and does not reach
    // std::free. As under Windows, failure returns the handle and success returns null.
    if (!Model().globalBlocks.erase(block)) {
        hostmodel::Problem("GlobalFree of a block that is not allocated");
        return block;
    }
    std::free(block);
    return nullptr;
}

// The model's ANSI code page is Latin-1: one byte, one UTF-16 unit of the same value.
// With room 0 the result is the units needed; when they do not fit nothing is
// written and the result is 0, as Windows reports an insufficient buffer.
int MultiByteToWideChar(UINT, DWORD, LPCCH text, int length, LPWSTR wide, int wideUnits) {
    if (!text || length == 0 || length < -1 || wideUnits < 0) {
        return 0;
    }
    // A length of -1 means text ending in NUL, and the NUL is counted and converted: "abc" gives 4
    // units with -1, but 3 and no terminator with length 3.
    int units = length == -1 ? static_cast<int>(std::strlen(text)) + 1 : length;
    if (wideUnits == 0) {
        return units;
    }
    if (units > wideUnits) {
        return 0;
    }
    for (int i = 0; i < units; ++i) {
        // Without the cast a signed char would be sign-extended: byte 0xE9 must become 0x00E9, not
        // 0xFFE9.
        wide[i] = static_cast<unsigned char>(text[i]);
    }
    return units;
}

// Nothing is run. The call is recorded with its arguments, and a successful one gets two new
// handles, each of which the program has to close.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startup,
                    LPPROCESS_INFORMATION information) {
    host::ProcessStart start{};
    start.application = application ? application : "";
    start.commandLine = commandLine ? commandLine : "";
    start.flags = flags;
    start.inheritHandles = inheritHandles;
    start.startupInfoSize = startup ? startup->cb : 0;
    start.environmentInherited = environment == nullptr;
    start.directoryInherited = currentDirectory == nullptr;
    start.attributesNone = !processAttributes && !threadAttributes;
    if (startup) {
        const STARTUPINFOA& s = *startup;
        start.startupInfoBlank = !s.lpReserved && !s.lpDesktop && !s.lpTitle && !s.dwX && !s.dwY &&
                                 !s.dwXSize && !s.dwYSize && !s.dwXCountChars && !s.dwYCountChars &&
                                 !s.dwFillAttribute && !s.dwFlags && !s.wShowWindow &&
                                 !s.cbReserved2 && !s.lpReserved2 && !s.hStdInput &&
                                 !s.hStdOutput && !s.hStdError;
    }
    // Missing startup or process information makes the start fail, yet the attempt is still
    // recorded below, with null handles.
    bool started = !Model().failProcessStart && startup && information;
    if (started) {
        // Each start uses two ids, 100 and 101, then 102 and 103. The counter is not part of the
        // model's state, so Reset does not set it back.
        static DWORD nextId = 100;
        *information = {NewObject(HostObject::Process), NewObject(HostObject::Thread), nextId,
                        nextId + 1};
        nextId += 2;
        start.process = information->hProcess;
        start.thread = information->hThread;
    }
    Model().processes.push_back(start);
    return started;
}

BOOL CloseHandle(HANDLE handle) {
    auto object = Model().objects.find(handle);
    // A search handle is refused here because FindClose is the call that ends a search.
    if (object == Model().objects.end() || object->second->kind == HostObject::Search) {
        hostmodel::Problem("CloseHandle of a handle that is not open");
        return FALSE;
    }
    Model().objects.erase(object);
    // The object is gone by now. The address is kept only for comparison with the handles recorded
    // in ProcessStart.
    Model().closedHandles.push_back(handle);
    return TRUE;
}

namespace host {

void AddFile(const std::string& name, std::optional<Library> library) {
    Model().files.push_back({name, std::move(library)});
}

int LoadedLibraryCount() {
    return static_cast<int>(Model().modules.size());
}

int OpenSearchCount() {
    int count = 0;
    for (const auto& object : Model().objects) {
        count += object.second->kind == HostObject::Search;
    }
    return count;
}

int LiveGlobalBlocks() {
    return static_cast<int>(Model().globalBlocks.size());
}

void FailGlobalAlloc(bool fail) {
    Model().failGlobalAlloc = fail;
}

std::vector<ProcessStart> StartedProcesses() {
    return Model().processes;
}

void FailProcessStart(bool fail) {
    Model().failProcessStart = fail;
}

int OpenHandleCount() {
    // Searches share the objects map and are taken off: one open search and one started process
    // make 3 objects and a result of 2.
    return static_cast<int>(Model().objects.size()) - OpenSearchCount();
}

std::vector<HANDLE> ClosedHandles() {
    return Model().closedHandles;
}

} // namespace host
