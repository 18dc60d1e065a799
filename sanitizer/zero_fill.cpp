// Linked into the programs of a sanitizer build only (QN_SANITIZE), never into a release.
//
// At every exit LeakSanitizer reads the whole of a program's zero-filled data: some 10 MB,
// nearly all of it the sanitizers' own tables, which a short run never writes. Read page by
// page, each 4 KB page costs a fault of its own, and on a virtual machine a fault is dear.
// Asked up front, the kernel maps all of it in one call, in 2 MB pieces where it may. On the
// 2-core build machine a short run takes a third less time, the KVDOOR sanitizer tests a fifth.
// A kernel that knows neither advice ignores it; nothing else changes.
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22  // Linux 5.14; older C libraries lack the name
#endif

namespace {

// The zero-filled part of each writable segment: what lies past its bytes in the file.
int MapZeroFill(dl_phdr_info* module, std::size_t, void*) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t huge = std::uintptr_t{2} << 20;
  for (int i = 0; i < module->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = module->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0 || segment.p_memsz <= segment.p_filesz) continue;
    const std::uintptr_t start = module->dlpi_addr + segment.p_vaddr;
    const std::uintptr_t begin = (start + segment.p_filesz + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + segment.p_memsz + page - 1) & ~(page - 1);
    if (end <= begin) continue;
    const std::uintptr_t hugeBegin = (begin + huge - 1) & ~(huge - 1), hugeEnd = end & ~(huge - 1);
    if (hugeEnd > hugeBegin) madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
  }
  return 0;
}

__attribute__((constructor)) void MapZeroFillAtStart() { dl_iterate_phdr(MapZeroFill, nullptr); }

}  // namespace
