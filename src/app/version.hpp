// The program's version, from the project's.
#pragma once

namespace halmor {

inline constexpr const char* kVersion = HALMOR_VERSION;

}  // namespace halmor
