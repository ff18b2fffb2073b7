// The zip control of the hidden window frmzip, and gzip over it. The
// archive is written by libzip (platform/image) under a temporary name and
// replaces the target only once complete. Paths are Windows-form strings.
#pragma once

#include <string>

namespace zd {

// The control oleZip: zipfilename, filestoprocess, zip().
class ZipControl {
  public:
    enum Result : int {
        kOk = 0,
        kNoFiles = 1,      // the list names no file
        kFileMissing = 2,  // a listed file does not exist: nothing is written
        kWriteFailed = 3,  // the archive could not be written
    };
    std::string zipfilename;
    // Files to add, separated by ";" or line ends; each goes into the
    // archive under its file name.
    std::string filestoprocess;
    // A new archive of the listed files (replacing one of that name).
    int zip();
    const std::string& lastError() const { return lastError_; }

  private:
    std::string lastError_;
};

class frmzip {
  public:
    ZipControl oleZip;
    std::string Caption = "Form2";
};

// gzip(archive, files): the number the control's zip() returns.
int gzip(const std::string& archive, const std::string& files);

}  // namespace zd
