/*
 * Turns a code address inside a loaded shared object into a function name. Construction finds the
 * module's path and load base among the loaded objects, reads that file from disk and fills a
 * table sorted by start address. Lookups are then binary searches that leave the table unchanged.
 * If the module is not found or has no usable symbol table, the table stays empty, which isValid
 * reports.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <link.h>
#include <string>
#include <vector>

/**
    Names the functions of the loaded plug-in module from its ELF symbol table (its symbols are hidden, so
    the dynamic linker cannot name them), so that a test can tell which function of the plug-in a call
    stack passes through. Built on the message thread, outside any counted audio block.
*/
class PluginModuleSymbols
{
public:
    /** Reads the symbols of the loaded module whose file name ends with moduleFileName. */
    explicit PluginModuleSymbols (const juce::String& moduleFileName)
    {
        struct Search
        {
            juce::String suffix;
            juce::String path;
            ElfW (Addr) base = 0;
        } search { moduleFileName, {}, 0 };

        /* The callback must convert to a plain C function pointer, so the lambda captures nothing
           and reaches the search through the context pointer. Returning 1 ends the iteration, so
           the first matching module wins. */
        dl_iterate_phdr (
            [] (dl_phdr_info* info, size_t, void* context)
            {
                auto& s = *static_cast<Search*> (context);
                if (info->dlpi_name != nullptr && juce::String (info->dlpi_name).endsWith (s.suffix))
                {
                    s.path = info->dlpi_name;
                    s.base = info->dlpi_addr;
                    return 1;
                }
                return 0;
            },
            &search);

        if (search.path.isNotEmpty())
            readSymbols (juce::File (search.path), search.base);
    }

    bool isValid() const noexcept { return ! functions.empty(); }

    /** The demangled name of the plug-in function holding the address; empty outside the module. */
    const std::string& nameAt (const void* address) const
    {
        static const std::string none;
        const auto where = (ElfW (Addr)) address;
        /* This finds the first function starting after the address, so the entry before it is the
           only candidate. With starts 0x100 and 0x200, address 0x180 lands on 0x200 and steps back
           to 0x100. */
        auto next = std::upper_bound (functions.begin(), functions.end(), where,
                                      [] (ElfW (Addr) a, const Function& f) { return a < f.start; });
        if (next == functions.begin())
            return none;
        const auto& function = *(next - 1);
        /* Rejects addresses in a gap or past the last function: a function at 0x100 of size 0x40
           holds 0x13f but not 0x140. */
        return where < function.start + function.size ? function.name : none;
    }

private:
    struct Function
    {
        ElfW (Addr) start;
        ElfW (Xword) size;
        std::string name;
    };

    void readSymbols (const juce::File& file, ElfW (Addr) base)
    {
        juce::MemoryBlock image;
        if (! file.loadFileAsData (image) || image.getSize() < sizeof (ElfW (Ehdr)))
            return;

        const auto* bytes = static_cast<const char*> (image.getData());
        const auto& header = *reinterpret_cast<const ElfW (Ehdr)*> (bytes);
        /* The section table must end within the file before it is indexed below. */
        if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 ||
            header.e_shoff + (size_t) header.e_shnum * sizeof (ElfW (Shdr)) > image.getSize())
            return;

        const auto* sections = reinterpret_cast<const ElfW (Shdr)*> (bytes + header.e_shoff);
        for (int i = 0; i < header.e_shnum; ++i)
        {
            if (sections[i].sh_type != SHT_SYMTAB || sections[i].sh_link >= header.e_shnum)
                continue;

            /* For a symbol table, sh_link is the index of the section holding its names. */
            const auto& strings = sections[sections[i].sh_link];
            const auto* symbols = reinterpret_cast<const ElfW (Sym)*> (bytes + sections[i].sh_offset);
            const auto numSymbols = sections[i].sh_size / sizeof (ElfW (Sym));
            for (size_t n = 0; n < numSymbols; ++n)
            {
                const auto& symbol = symbols[n];
                /* Imported functions have value 0 here and no code in this module, so they are
                   left out. */
                if (ELF64_ST_TYPE (symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_size == 0 ||
                    symbol.st_name >= strings.sh_size)
                    continue;
                /* Symbol values are relative to the module, so adding the load base makes them
                   comparable with stack addresses. */
                functions.push_back (
                    { base + symbol.st_value, symbol.st_size, demangle (bytes + strings.sh_offset + symbol.st_name) });
            }
        }
        /* The binary search in nameAt relies on this order. */
        std::sort (functions.begin(), functions.end(),
                   [] (const Function& a, const Function& b) { return a.start < b.start; });
    }

    static std::string demangle (const char* name)
    {
        int status = 0;
        /* The demangler returns a buffer from malloc, hence std::free as the deleter. */
        std::unique_ptr<char, decltype (&std::free)> demangled (abi::__cxa_demangle (name, nullptr, nullptr, &status),
                                                                &std::free);
        /* A name that is not a mangled C++ name, such as a C function's, fails to demangle and is
           kept as it is. */
        return status == 0 && demangled != nullptr ? std::string (demangled.get()) : std::string (name);
    }

    std::vector<Function> functions;
};
