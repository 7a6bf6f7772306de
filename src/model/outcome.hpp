// What a step of the dialogue tells the driver: go on, or end the run with a
// plain stop.
#pragma once

namespace halmor {

enum class [[nodiscard]] Outcome{
    Continue,
    Stop,
};

}  // namespace halmor
