// Start here for resources: the modules of the process and, through resource_index.h, what
// each one holds (pictures: picture_resources.h, strings: string_resources.cpp). The modules
// are the program's own, whose resources are the compiled resource script carried in the
// executable; files loaded with LoadLibraryA (their PE resource sections are read; no code of
// theirs runs); and built-in modules, entries the stand-in provides itself, offered by file
// name (RegisterBuiltin) as if a file of that name existed.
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

// The process's one table, made by the composition root with the built-in components
// registered in it.
ModuleTable& Modules();

// Directories searched for a bare module name, in order: the executable's own directory, then
// the Windows directory.
std::vector<std::filesystem::path> ModuleSearchPath();

// Largest module file LoadLibraryA reads; a bigger one is refused.
constexpr std::uintmax_t ModuleFileLimit = 64u << 20;

}  // namespace standin
