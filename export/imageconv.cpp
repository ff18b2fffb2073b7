#include "export/imageconv.h"

#include "platform/image/image.h"
#include "platform/winpath/winpath.h"

namespace zd {
namespace {

int returnCode(plat::image::ImageError::Code c) {
    switch (c) {
        case plat::image::ImageError::Code::SourceMissing:
            return ConvertControl::kSourceMissing;
        case plat::image::ImageError::Code::Unreadable:
            return ConvertControl::kUnreadable;
        case plat::image::ImageError::Code::WriteFailed:
            break;
    }
    return ConvertControl::kWriteFailed;
}

}  // namespace

bool ImageConvControl::SaveAsJPEG(const std::string& dest, int quality) {
    lastError_.clear();
    try {
        plat::image::convertToJpeg(plat::winpath::toHost(Picture), plat::winpath::toHost(dest),
                                   {Width, Height, quality});
        return true;
    } catch (const plat::image::ImageError& e) {
        lastError_ = e.what();
    } catch (const plat::winpath::PathError& e) {
        lastError_ = e.what();
    }
    return false;
}

void ConvertControl::Convert() {
    if (SaveType != 1) {
        TBReturnCode = kBadSaveType;
        return;
    }
    try {
        plat::image::convertToJpeg(plat::winpath::toHost(ImageName),
                                   plat::winpath::toHost(OutputName),
                                   {WindowRight, WindowBottom, JPGQuality});
        TBReturnCode = kOk;
    } catch (const plat::image::ImageError& e) {
        TBReturnCode = returnCode(e.code());
    } catch (const plat::winpath::PathError&) {
        TBReturnCode = kSourceMissing;
    }
}

bool frmnedconvert::converttojpeg(const std::string& source, const std::string& dest, int width,
                                  int height, int quality) {
    oleConv.Picture = source;
    oleConv.Width = width;
    oleConv.Height = height;
    return oleConv.SaveAsJPEG(dest, quality);
}

bool frmconvert::converttojpeg(const std::string& source, const std::string& dest, int width,
                               int height, int quality) {
    oleConvert.ImageName = source;
    oleConvert.OutputName = dest;
    oleConvert.SaveType = 1;
    oleConvert.WindowRight = width;
    oleConvert.WindowBottom = height;
    oleConvert.JPGQuality = quality;
    oleConvert.Convert();
    return oleConvert.TBReturnCode == ConvertControl::kOk;
}

bool gconvjpg(const std::string& source, const std::string& folder, const std::string& fileName,
              int maxWidth, int maxHeight, int quality) {
    std::string dir = folder;
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    if (!plat::winpath::fileExists(source)) return false;
    frmnedconvert form;
    return form.converttojpeg(source, dir + fileName, maxWidth, maxHeight, quality);
}

}  // namespace zd
