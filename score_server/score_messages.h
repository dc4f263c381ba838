#pragma once

#include "framework/ui_services.h"

#include <cstdint>
#include <string_view>

namespace morvane::palvero {

// Shows a message in the score server's box: titled with the library's
// name, with an OK button.
void showScoreMessage(std::string_view text,
                      framework::MessageBoxIcon icon = framework::MessageBoxIcon::None);

// Shows a file or archive failure's message, as a failure, and gives back
// its cause.
template <class Failure>
std::int32_t reportFailure(const Failure& failure,
                           framework::MessageBoxIcon icon = framework::MessageBoxIcon::Stop)
{
    showScoreMessage(failure.message(), icon);
    return static_cast<std::int32_t>(failure.cause());
}

} // namespace morvane::palvero
