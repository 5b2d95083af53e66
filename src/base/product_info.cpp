/*
 * Serves the feedback address that the build sets through a macro.
 */
#include "base/product_info.h"

#ifndef FLORAVIN_FEEDBACK_ADDRESS
#define FLORAVIN_FEEDBACK_ADDRESS ""
#endif

namespace floravin::product {

std::string_view FeedbackAddress() { return FLORAVIN_FEEDBACK_ADDRESS; }

}  // namespace floravin::product
