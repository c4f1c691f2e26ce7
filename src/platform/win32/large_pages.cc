#include "platform/system.h"

namespace tindral::platform {

// Large pages on Windows need the "lock pages in memory" privilege and an
// allocation made for them from the start; an ordinary buffer cannot be moved
// onto them afterwards.
void advise_large_pages(void*, size_t) {}

// Windows commits a page on its first write, and offers no call that does it
// ahead for a range of an ordinary heap buffer.
void populate_pages(void*, size_t) {}

}  // namespace tindral::platform
