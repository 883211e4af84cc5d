#pragma once
// Small helpers shared by the fuzz targets.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace zelvar::fuzz {

// A short string (header names, methods, path pieces) that keeps most input for the body.
inline std::string short_string(FuzzedDataProvider& input, std::size_t max = 64) {
  return input.ConsumeRandomLengthString(max);
}

}  // namespace zelvar::fuzz
