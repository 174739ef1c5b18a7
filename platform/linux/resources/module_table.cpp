/*
 * Keeps the process's table of loaded modules, keyed by handle address, and answers the platform's
 * module calls from it. The program's own module is made at construction, with resources read from
 * data linked into the executable. Other modules come either from built-in components registered
 * by name, which carry an export list, or from image files found in the executable's directory or
 * the Windows directory, which carry only resources. Loading a module already in the table adds a
 * reference, FreeLibrary removes one and drops the module at zero, while the program's module is
 * never dropped. The API functions at the end reach the table through Modules().
 */
#include "platform/linux/resources/module_table.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "platform/linux/system/windows_directory.h"

// The compiled resource script, placed in the executable by embedded_resources.S. Weak, so
// that a program linked without it (a fuzzer, a tool) simply has a module without resources.
extern "C" {
extern const std::uint8_t standin_embedded_resources_begin[] __attribute__((weak));
extern const std::uint8_t standin_embedded_resources_end[] __attribute__((weak));
}

namespace standin {
namespace {

std::string Lower(std::string text) {
    // Every name comparison in the table goes through this, so lookups ignore case.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The platform takes a module name without an extension to mean a ".dll" file; a trailing dot
// means "no extension".
std::string WithDefaultExtension(std::string name) {
    // "user32" becomes "user32.dll", "app." becomes "app", and "app.exe" is kept as it is.
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
    } else if (name.find('.') == std::string::npos) {
        name += ".dll";
    }
    return name;
}

std::filesystem::path ExecutablePath() {
    std::error_code error;
    // The path is empty when the link cannot be read, and callers have to allow for that.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// The entry of `directory` whose name equals `name` without regard to case, an exact match first.
std::filesystem::path FindInDirectory(const std::filesystem::path& directory, const std::string& name) {
    std::error_code error;
    const std::filesystem::path exact = directory / name;
    if (std::filesystem::is_regular_file(exact, error)) {
        return exact;
    }
    const std::string wanted = Lower(name);
    // The scan stops at the first iteration error; among several names differing only in case, the
    // one met first in directory order wins.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        if (Lower(it->path().filename().string()) == wanted && it->is_regular_file(error)) {
            return it->path();
        }
    }
    return {};
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Files whose size cannot be read or that exceed ModuleFileLimit are refused before any memory
    // is reserved.
    if (error || size > ModuleFileLimit) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.resize(std::size_t(size));
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A short read counts as failure; bytes may then hold partial data, which the caller drops
    // along with the module.
    return bool(file) && file.gcount() == std::streamsize(size);
}

}  // namespace

std::vector<std::filesystem::path> ModuleSearchPath() {
    std::vector<std::filesystem::path> path;
    const std::filesystem::path executable = ExecutablePath();
    if (!executable.empty()) {
        // The executable's directory is searched before the Windows directory.
        path.push_back(executable.parent_path());
    }
    path.push_back(WindowsDirectory());
    return path;
}

// Added modules take handles from 0x10000000 upward, apart from the main module's 0x400000.
ModuleTable::ModuleTable() : nextAddress_(0x10000000u) {
    // The program's module sits where the platform's linker puts a program by default.
    auto main = std::make_unique<Module>();
    main->fileName = ExecutablePath().filename().string();
    main->references = 1;
    const std::uint8_t* begin = standin_embedded_resources_begin;
    const std::uint8_t* end = standin_embedded_resources_end;
    // The weak symbols are null when no resources were linked; an empty or unreadable blob leaves
    // the main module without resources, and the reason is dropped.
    if (begin != nullptr && end != nullptr && end > begin) {
        std::span<const std::uint8_t> blob(begin, std::size_t(end - begin));
        std::string error;
        if (auto index = ReadResourceFile(blob, error)) {
            main->resources = std::move(*index);
        }
    }
    mainHandle_ = reinterpret_cast<HMODULE>(std::uintptr_t(0x400000));
    modules_[0x400000] = std::move(main);
}

Module* ModuleTable::Find(HMODULE handle) {
    auto found = modules_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == modules_.end() ? nullptr : found->second.get();
}

HMODULE ModuleTable::FindLoaded(const std::string& name) const {
    const std::string wanted = Lower(WithDefaultExtension(name));
    // Scans in handle order, so the main module comes first and then the others in load order;
    // only file names are compared, never directories.
    for (const auto& [address, module] : modules_) {
        if (Lower(module->fileName) == wanted) {
            return reinterpret_cast<HMODULE>(address);
        }
    }
    return nullptr;
}

HMODULE ModuleTable::Add(std::unique_ptr<Module> module) {
    module->references = 1;
    // Handles are never reused, so a stale handle cannot reach a later module.
    const std::uintptr_t address = nextAddress_;
    nextAddress_ += 0x10000;
    modules_[address] = std::move(module);
    return reinterpret_cast<HMODULE>(address);
}

HMODULE ModuleTable::LoadFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    // Modules without a path, the main module and built-ins, never match here; only files loaded
    // through this method do.
    for (auto& [address, module] : modules_) {
        if (!module->path.empty() && module->path == canonical) {
            ++module->references;
            return reinterpret_cast<HMODULE>(address);
        }
    }
    auto module = std::make_unique<Module>();
    if (!ReadWholeFile(path, module->image)) {
        return nullptr;
    }
    std::string reason;
    auto index = ReadPeResources(module->image, reason);
    if (!index) {
        return nullptr;  // not a usable image: the platform refuses it as a bad format
    }
    module->resources = std::move(*index);
    module->fileName = path.filename().string();
    // When canonicalising failed, the path is kept as it was given.
    module->path = error ? path : canonical;
    return Add(std::move(module));
}

HMODULE ModuleTable::Load(const std::string& requested) {
    std::string name = requested;
    // Backslashes become slashes so the name splits on the platform's separator; a name with none
    // is bare.
    std::replace(name.begin(), name.end(), '\\', '/');
    const bool bare = name.find('/') == std::string::npos;
    if (bare) {
        // Bare names get the default extension and are tried as built-ins first, then in each
        // search directory, the first directory holding a match winning.
        name = WithDefaultExtension(name);
        auto builtin = builtins_.find(Lower(name));
        if (builtin != builtins_.end()) {
            // A module of that name already in the table gains a reference rather than a second
            // entry.
            if (HMODULE loaded = FindLoaded(name)) {
                ++Find(loaded)->references;
                return loaded;
            }
            auto module = std::make_unique<Module>();
            module->fileName = name;
            module->exports = builtin->second;
            return Add(std::move(module));
        }
        for (const std::filesystem::path& directory : ModuleSearchPath()) {
            const std::filesystem::path found = FindInDirectory(directory, name);
            if (!found.empty()) {
                return LoadFile(found);
            }
        }
        return nullptr;
    }
    // Names with a directory skip the built-ins and the search path and get no default extension;
    // only that directory is searched, ignoring case.
    const std::filesystem::path path(name);
    const std::filesystem::path found =
        FindInDirectory(path.parent_path().empty() ? "." : path.parent_path(), path.filename().string());
    return found.empty() ? nullptr : LoadFile(found);
}

bool ModuleTable::Free(HMODULE handle) {
    auto found = modules_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == modules_.end()) {
        return false;
    }
    // An unknown handle gives false, while the main handle gives true without its count changing.
    if (handle == mainHandle_) {
        return true;  // the program's own module stays for the life of the process
    }
    // At zero the entry is erased and the module, with its image and resources, goes with it; its
    // handle is never handed out again.
    if (--found->second->references <= 0) {
        modules_.erase(found);
    }
    return true;
}

void ModuleTable::RegisterBuiltin(const std::string& fileName, std::vector<BuiltinExport> exports) {
    // A second registration under the same name replaces the exports, and "Foo" and "foo.dll"
    // count as the same name.
    builtins_[Lower(WithDefaultExtension(fileName))] = std::move(exports);
}

HMODULE MainModule() {
    return Modules().Main();
}

std::span<const std::uint8_t> FindResourceBytes(HMODULE module, std::uint16_t type, std::uint16_t id) {
    // A null module names the program itself, as it does for the platform's resource lookups.
    Module* found = Modules().Find(module == nullptr ? Modules().Main() : module);
    // An unknown handle or a missing resource gives an empty span.
    return found == nullptr ? std::span<const std::uint8_t>{} : found->resources.Find(type, id);
}

void RegisterBuiltinComponent(const char* fileName, std::vector<BuiltinExport> exports) {
    // A null name registers nothing.
    if (fileName != nullptr) {
        Modules().RegisterBuiltin(fileName, std::move(exports));
    }
}

}  // namespace standin

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName == nullptr) {
        return standin::MainModule();
    }
    std::string name(moduleName);
    std::replace(name.begin(), name.end(), '\\', '/');
    // Only the part after the last separator is compared, so a name ending in a separator leaves
    // nothing and gets null.
    if (auto slash = name.rfind('/'); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    return name.empty() ? nullptr : standin::Modules().FindLoaded(name);
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        return nullptr;
    }
    // Allocation failure is reported as a failed load; any other exception passes through.
    try {
        return standin::Modules().Load(fileName);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    standin::Module* found = standin::Modules().Find(module);
    // Entries named by ordinal are not offered: no component of the stand-in exports by number.
    if (found == nullptr || procName == nullptr || IS_INTRESOURCE(procName)) {
        return nullptr;
    }
    // Only built-in modules carry exports, since LoadFile never fills them, so lookups in modules
    // loaded from files return null. Names must match exactly, case included.
    for (const standin::BuiltinExport& entry : found->exports) {
        if (entry.name != nullptr && std::string_view(entry.name) == procName) {
            return entry.address;
        }
    }
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    // The program's own handle also gives TRUE, though it is never freed.
    return standin::Modules().Free(module) ? TRUE : FALSE;
}
