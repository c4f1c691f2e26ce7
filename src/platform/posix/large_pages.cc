#include <sys/mman.h>

#include <cstdint>

#include "platform/system.h"

namespace tindral::platform {

void advise_large_pages(void* data, size_t bytes) {
  // The size the kernel's transparent huge pages come in on x86-64. Below a
  // few of them the hint saves too little to be worth a system call.
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  if (bytes < 4 * kLargePage) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLargePage - 1);
  if (end <= begin) return;
  // Only a hint: where the kernel has huge pages turned off it fails, and the
  // buffer is filled page by page as before.
  (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void populate_pages(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
  if (end <= begin) return;
  // Only a hint as well: a kernel older than 5.14 refuses it, and the pages
  // are then faulted in by the first write, as before.
  (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace tindral::platform
