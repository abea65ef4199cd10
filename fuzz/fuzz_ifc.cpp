// libFuzzer entry point: see maal.hpp.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maal.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumo::fuzz::ifc(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
