#include "export/zipctl.h"

#include <vector>

#include "platform/image/zip.h"
#include "platform/winpath/winpath.h"

namespace zd {
namespace {

std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        size_t b = cur.find_first_not_of(" \t");
        size_t e = cur.find_last_not_of(" \t");
        if (b != std::string::npos) out.push_back(cur.substr(b, e - b + 1));
        cur.clear();
    };
    for (char c : list) {
        if (c == ';' || c == '\r' || c == '\n')
            flush();
        else
            cur += c;
    }
    flush();
    return out;
}

}  // namespace

int ZipControl::zip() {
    lastError_.clear();
    auto files = splitList(filestoprocess);
    if (files.empty()) {
        lastError_ = "no file to process";
        return kNoFiles;
    }
    std::vector<std::string> hosts;
    hosts.reserve(files.size());
    for (const auto& f : files) {
        if (!plat::winpath::fileExists(f)) {
            lastError_ = "no such file: " + f;
            return kFileMissing;
        }
        hosts.push_back(plat::winpath::toHost(f));
    }
    try {
        auto archive = plat::image::ZipArchive::create(plat::winpath::toHost(zipfilename));
        for (size_t i = 0; i < hosts.size(); ++i)
            archive.addFile(hosts[i], plat::winpath::justFName(files[i]));
        archive.close();
    } catch (const plat::image::ZipError& e) {
        lastError_ = e.what();
        return e.code() == plat::image::ZipError::Code::AddFailed ? kFileMissing : kWriteFailed;
    } catch (const plat::winpath::PathError& e) {
        lastError_ = e.what();
        return kWriteFailed;
    }
    return kOk;
}

int gzip(const std::string& archive, const std::string& files) {
    frmzip form;
    form.oleZip.zipfilename = archive;
    form.oleZip.filestoprocess = files;
    return form.oleZip.zip();
}

}  // namespace zd
