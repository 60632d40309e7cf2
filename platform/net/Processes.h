#pragma once

#include <string_view>

namespace corvane {

/// Whether a program of that file name is running, with `argument` among its arguments unless that is empty. Letter
/// case and a final ".exe" of the name do not count.
bool CvProcessExists(std::string_view name, std::string_view argument = {});

}  // namespace corvane
