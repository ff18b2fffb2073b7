#include "platform/ftp/error.h"

namespace plat::ftp {

const char* codeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::None:
            return "none";
        case ErrorCode::InvalidName:
            return "invalid name";
        case ErrorCode::InvalidSite:
            return "invalid site";
        case ErrorCode::NotConnected:
            return "not connected";
        case ErrorCode::ConnectFailed:
            return "connection failed";
        case ErrorCode::LoginDenied:
            return "login denied";
        case ErrorCode::Timeout:
            return "time-out";
        case ErrorCode::NoSuchFolder:
            return "no such folder";
        case ErrorCode::Refused:
            return "refused";
        case ErrorCode::LocalFile:
            return "local file";
        case ErrorCode::Busy:
            return "busy";
        case ErrorCode::Transfer:
            return "transfer";
    }
    return "unknown";
}

std::string Error::describe() const {
    std::string s = codeName(code);
    if (reply) {
        s.append(" (reply ").append(std::to_string(reply)).append(")");
    }
    if (curl) {
        s.append(" (curl ").append(std::to_string(curl)).append(")");
    }
    if (!detail.empty()) s.append(": ").append(detail);
    return s;
}

}  // namespace plat::ftp
