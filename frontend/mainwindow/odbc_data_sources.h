#pragma once

#include <string>
#include <vector>

namespace veltro {

// The names of the data sources the ODBC driver manager knows, user and system alike, in the order it
// returns them; names of blanks only are left out. Empty when the driver manager gives no environment.
// The environment serves this listing only and is freed before the return.
std::vector<std::string> ListOdbcDataSources();

} // namespace veltro
