// The image-conversion controls of the hidden windows frmnedconvert and
// frmconvert, and gconvjpg over the first. The conversion runs in process
// (platform/image): a JPEG of the source fitted to the given width and
// height at the given quality, written under a temporary name and renamed.
// Paths are Windows-form strings, mapped at I/O.
#pragma once

#include <string>

namespace zd {

// The control oleConv: Picture, Width, Height, SaveAsJPEG.
class ImageConvControl {
  public:
    std::string Picture;  // source path
    int Width = 0;        // bounds of the result; 0 leaves that side free
    int Height = 0;
    // True when the JPEG was written; a failure leaves no file at dest.
    bool SaveAsJPEG(const std::string& dest, int quality);
    // Why the last call failed (empty after a success).
    const std::string& lastError() const { return lastError_; }

  private:
    std::string lastError_;
};

// The control oleConvert: source, destination, save type, bounds, quality;
// Convert() leaves TBReturnCode at 0 on success.
class ConvertControl {
  public:
    enum ReturnCode : int {
        kOk = 0,
        kSourceMissing = 1,
        kUnreadable = 2,
        kWriteFailed = 3,
        kBadSaveType = 4,  // only 1 (JPEG) is known
    };
    std::string ImageName;
    std::string OutputName;
    int SaveType = 1;
    int WindowRight = 0;
    int WindowBottom = 0;
    int JPGQuality = 75;
    int TBReturnCode = kOk;
    void Convert();
};

class frmnedconvert {
  public:
    ImageConvControl oleConv;
    std::string Caption = "Form2";
    bool converttojpeg(const std::string& source, const std::string& dest, int width, int height,
                       int quality);
};

class frmconvert {
  public:
    ConvertControl oleConvert;
    std::string Caption = "Form2";
    bool converttojpeg(const std::string& source, const std::string& dest, int width, int height,
                       int quality);
};

// gconvjpg(source, folder, file name, max width, max height, quality): true
// when the JPEG was written. A missing source is false without a window.
bool gconvjpg(const std::string& source, const std::string& folder, const std::string& fileName,
              int maxWidth, int maxHeight, int quality);

}  // namespace zd
