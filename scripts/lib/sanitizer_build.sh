# The build settings of the sanitizer builds (the tests under AddressSanitizer/UndefinedBehaviorSanitizer
# or ThreadSanitizer, the fuzz harnesses): optimised enough that the checked programs run at a useful
# speed, with the line tables a sanitizer report's stacks need and no further debug information.
# Usage (sourced): cmake ... "${sanitizer_build[@]}"
sanitizer_build=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
