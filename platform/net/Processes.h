#pragma once

#include <string_view>

namespace corvane {

/// Whether a program of that file name is running. Letter case and a final ".exe" do not count.
bool CvProcessExists(std::string_view name);

}  // namespace corvane
