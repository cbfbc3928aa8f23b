#pragma once

namespace veltro {

// The last step of a successful database logon: shows the main window where a start on a database
// configuration given on the command line left it hidden (the logon shows alone), then the configuration
// window the settings call for
// (the linkage window, or the deduplication window when gMatchSetting is deduplicating) with gConfigFile as
// its configuration file and the data source name as its data file; the deduplication window also labels
// that box "Data Source Name (DSN)" and hides its Open Data File button. A build without that window says
// so through the message seam.
void ShowConfigWindowAfterLogon();

} // namespace veltro
