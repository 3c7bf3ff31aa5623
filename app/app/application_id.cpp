#include "app/app/application_id.hpp"

namespace quorvane::app {

std::string_view applicationId() { return QUORVANE_APPLICATION_ID; }

}  // namespace quorvane::app
