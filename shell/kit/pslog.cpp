#include "shell/kit/pslog.h"

#include <cstdio>

#include "platform/text/cp1252.h"

namespace zd {

namespace {

LogClock& clockSlot() {
    static LogClock c;
    return c;
}

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

std::string logText(std::string_view utf8) { return plat::text::cp(utf8); }

void setLogClock(LogClock clock) {
    clockSlot() = std::move(clock);
}

std::tm logNow() {
    if (clockSlot()) return clockSlot()();
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

std::string logDate(const std::tm& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    return buf;
}

std::string logTime(const std::tm& t) {
    return twoDigits(t.tm_hour) + ":" + twoDigits(t.tm_min) + ":" + twoDigits(t.tm_sec);
}

std::string pslogLine(std::string_view message, const std::tm& when) {
    static const std::string at = logText(" à ");
    std::string line = logDate(when);
    line += at;
    line += logTime(when);
    line += " : ";
    line += message;
    return line;
}

bool appendToLog(const std::string& path, std::string_view bytes) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

void pslog(std::string_view message, const std::string& folder) {
    if (message.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
    std::string path = folder.empty() ? std::string("pscomm.log") : folder + "/pscomm.log";
    appendToLog(path, pslogLine(message, logNow()) + "\r\n");
}

}  // namespace zd
