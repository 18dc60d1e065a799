// ASAN_OPTIONS for a program started with a library preloaded ahead of it (the fixed
// clock, KVDOOR's fault seam).
#pragma once

namespace qn::test {

// ASan wants its run-time first among the libraries; here the preloaded one comes first.
// clang's ASan run-time reads the clock when its allocator maps memory, under the
// allocator's lock, and the preloaded clock allocates on its first call: without the
// periodic release to the system that reading is never made, and nothing waits forever.
inline constexpr const char* kPreloadedAsanOptions =
    "verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1";

}  // namespace qn::test
