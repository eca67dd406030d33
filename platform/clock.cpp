#include "platform/clock.h"

namespace platform {

std::tm local_time_now() {
    return local_time_of(std::time(nullptr));
}

std::tm utc_now() {
    return utc_time_of(std::time(nullptr));
}

}  // namespace platform
