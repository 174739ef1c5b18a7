// The modules of the process: the program's own module, whose resources are the compiled
// resource script carried in the executable, files loaded with LoadLibraryA (their PE resource
// sections are read; no code of theirs runs), and the stand-in's built-in components.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/resources/resource_index.h"
#include "platform/linux/system/modules.h"

namespace standin {

struct Module {
    std::string fileName;             // as found on disk or registered, for GetModuleHandleA
    std::filesystem::path path;       // empty for the program and the built-in components
    std::vector<std::uint8_t> image;  // the file's bytes; `resources` points into them
    ResourceIndex resources;
    std::vector<BuiltinExport> exports;
    int references = 0;
};

class ModuleTable {
public:
    ModuleTable();

    HMODULE Main() const { return mainHandle_; }
    Module* Find(HMODULE handle);
    HMODULE FindLoaded(const std::string& name) const;
    HMODULE Load(const std::string& name);
    bool Free(HMODULE handle);
    void RegisterBuiltin(const std::string& fileName, std::vector<BuiltinExport> exports);

private:
    HMODULE Add(std::unique_ptr<Module> module);
    HMODULE LoadFile(const std::filesystem::path& path);

    HMODULE mainHandle_ = nullptr;
    std::uintptr_t nextAddress_;
    std::map<std::uintptr_t, std::unique_ptr<Module>> modules_;
    std::map<std::string, std::vector<BuiltinExport>> builtins_;  // by lower-case file name
};

// The process's one table.
ModuleTable& Modules();

// Directories searched for a bare module name, in order: the executable's own directory, then
// the Windows directory.
std::vector<std::filesystem::path> ModuleSearchPath();

// Largest module file LoadLibraryA reads; a bigger one is refused.
constexpr std::uintmax_t ModuleFileLimit = 64u << 20;

}  // namespace standin
