// Counts how often a running program enters one of its functions, through a uprobe perf event:
// the saver keeps no tick counter, and a breakpoint per call costs a few microseconds, far less
// than a tick. Needs root (or a permissive perf_event_paranoid) and a kernel with the uprobe
// event source; the executable must keep its symbol table (not stripped).
//
//   call_counter PID EXECUTABLE SYMBOL SECONDS
//
// Prints "CALLS SECONDS" (the seconds as measured), or says why on stderr and exits 1.
#include <elf.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

template <class T>
std::optional<T> At(const std::vector<char>& file, std::uint64_t offset) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return value;
}

// The file offset of a function's first instruction, where a uprobe is placed: a C function, or a
// C++ function outside any namespace, by its plain name.
std::optional<std::uint64_t> FunctionFileOffset(const std::vector<char>& file, const std::string& name) {
    auto header = At<Elf64_Ehdr>(file, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
        return std::nullopt;
    }
    // A C++ function at namespace scope is named _Z<length><name><parameter types>.
    const std::string mangledPrefix = "_Z" + std::to_string(name.size()) + name;
    std::optional<std::uint64_t> address;
    for (unsigned i = 0; i < header->e_shnum && !address; ++i) {
        auto section = At<Elf64_Shdr>(file, header->e_shoff + std::uint64_t{i} * header->e_shentsize);
        if (!section || section->sh_type != SHT_SYMTAB || section->sh_entsize == 0) {
            continue;
        }
        auto names = At<Elf64_Shdr>(file, header->e_shoff + std::uint64_t{section->sh_link} * header->e_shentsize);
        if (!names) {
            return std::nullopt;
        }
        for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= section->sh_size; at += section->sh_entsize) {
            auto symbol = At<Elf64_Sym>(file, section->sh_offset + at);
            if (!symbol || ELF64_ST_TYPE(symbol->st_info) != STT_FUNC || symbol->st_value == 0) {
                continue;
            }
            const std::uint64_t nameAt = names->sh_offset + symbol->st_name;
            if (nameAt >= file.size()) {
                continue;
            }
            const std::string found(file.data() + nameAt, strnlen(file.data() + nameAt, file.size() - nameAt));
            if (found == name || found.rfind(mangledPrefix, 0) == 0) {
                address = symbol->st_value;
                break;
            }
        }
    }
    if (!address) {
        return std::nullopt;
    }
    for (unsigned i = 0; i < header->e_phnum; ++i) {
        auto segment = At<Elf64_Phdr>(file, header->e_phoff + std::uint64_t{i} * header->e_phentsize);
        if (segment && segment->p_type == PT_LOAD && *address >= segment->p_vaddr &&
            *address < segment->p_vaddr + segment->p_filesz) {
            return *address - segment->p_vaddr + segment->p_offset;
        }
    }
    return std::nullopt;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "call_counter: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return Fail("usage: call_counter PID EXECUTABLE SYMBOL SECONDS");
    }
    const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
    const std::string executable = argv[2];
    const double seconds = std::atof(argv[4]);
    std::ifstream stream(executable, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::optional<std::uint64_t> offset = FunctionFileOffset(file, argv[3]);
    if (!offset) {
        return Fail(std::string("no function ") + argv[3] + " in the symbol table of " + executable);
    }
    int type = -1;
    std::ifstream("/sys/bus/event_source/devices/uprobe/type") >> type;
    if (type < 0) {
        return Fail("this kernel has no uprobe event source");
    }
    perf_event_attr attributes{};
    attributes.size = sizeof attributes;
    attributes.type = static_cast<std::uint32_t>(type);
    attributes.uprobe_path = reinterpret_cast<std::uint64_t>(executable.c_str());
    attributes.probe_offset = *offset;
    const long event = syscall(SYS_perf_event_open, &attributes, pid, -1, -1, 0);
    if (event < 0) {
        return Fail(std::string("perf_event_open: ") + std::strerror(errno));
    }
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::uint64_t calls = 0;
    const bool read = ::read(static_cast<int>(event), &calls, sizeof calls) == sizeof calls;
    const double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(static_cast<int>(event));
    if (!read) {
        return Fail("the count could not be read");
    }
    std::printf("%llu %.3f\n", static_cast<unsigned long long>(calls), measured);
    return 0;
}
