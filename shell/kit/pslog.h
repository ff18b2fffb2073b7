// Event log pscomm.log: one dated line per event of the transfer.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace zd {

// Local time of the logs; tests set a fixed one.
using LogClock = std::function<std::tm()>;
void setLogClock(LogClock clock);  // empty: back to the system clock
std::tm logNow();

// French literal (UTF-8 source text) to the logs' cp1252 bytes.
std::string logText(std::string_view utf8);

// "dd/mm/yyyy" and "hh:mm:ss" (24-hour form).
std::string logDate(const std::tm& t);
std::string logTime(const std::tm& t);

// The line of one event, cp1252, without line end.
std::string pslogLine(std::string_view message, const std::tm& when);

// Appends the event's line, CR LF, to pscomm.log in folder (host path; the
// current folder when empty). An empty or all-blank message writes nothing;
// a log that cannot be opened is skipped silently.
void pslog(std::string_view message, const std::string& folder = {});

// Appends bytes to a log file, creating it; false when it cannot be opened.
// The file is opened and closed for each call so other programs may read it
// between writes.
bool appendToLog(const std::string& path, std::string_view bytes);

}  // namespace zd
