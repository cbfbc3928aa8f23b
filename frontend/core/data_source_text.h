#pragma once

#include <QString>

#include <string>
#include <string_view>

// What the windows show of a database's data source, which may be a connection string holding a password,
// and what they take back from a box that shows it.
namespace veltro {

class MatchSetting;

// A database's data source as a window shows it: DisplayText with the values of a connection string's
// password keys and every occurrence of `password` masked (text::WithoutPassword).
QString DataSourceText(std::string_view dataSource, std::string_view password);
// What a window shows of File 1 of `settings`: a data file's path as it is, a database's data source with its
// passwords masked (DataSourceText).
QString DataFile1Text(const MatchSetting& settings);
// The data source that a box showing `shown` holds: `stored` when the box shows it masked, as
// DataSourceText gives it, else the box's text as UTF-8.
std::string DataSourceOfBox(const QString& shown, const std::string& stored, std::string_view password);

} // namespace veltro
