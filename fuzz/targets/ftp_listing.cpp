// A folder listing as a portal's FTP server sends it: MLSD facts and the
// "ls -l" lines of LIST.
#include "fuzz/support.h"
#include "platform/ftp/listing.h"

ZD_FUZZ_TARGET(ftp_listing) {
    const std::string_view body = zdfuzz::bytes(data, size);
    (void)plat::ftp::parseMlsd(body);
    (void)plat::ftp::parseList(body, 2024);
}
