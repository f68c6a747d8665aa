// The libFuzzer entry point of one harness; KRN_FUZZ_TARGET names the body (see targets/).
#include <cstddef>
#include <cstdint>

#include "fuzz/targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krn::fuzz::KRN_FUZZ_TARGET({data, size});
  return 0;
}
