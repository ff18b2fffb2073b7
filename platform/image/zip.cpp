#include "platform/image/zip.h"

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

namespace plat::image {
namespace fs = std::filesystem;

struct ZipArchive::Handle {
    zip_t* za = nullptr;
    std::string path;
    ~Handle() {
        if (za) zip_discard(za);
    }
};

namespace {

std::string zipMessage(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

zip_t* openWith(const std::string& path, int flags) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), flags, &code);
    if (!za)
        throw ZipError(ZipError::Code::OpenFailed,
                       "cannot open archive " + path + ": " + zipMessage(code), code, path);
    return za;
}

// The entry's place under folder, refused when it would leave it.
fs::path safeTarget(const fs::path& folder, const std::string& name) {
    fs::path rel(name);
    bool bad = name.empty() || rel.is_absolute() || name.find('\\') != std::string::npos;
    for (const auto& part : rel)
        if (part == "..") bad = true;
    if (bad) throw ZipError(ZipError::Code::UnsafeEntry, "unsafe entry name in archive: " + name);
    return folder / rel;
}

}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<Handle> h) : h_(std::move(h)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::open(const std::string& path) {
    auto h = std::make_unique<Handle>();
    h->path = path;
    h->za = openWith(path, ZIP_CHECKCONS);
    return ZipArchive(std::move(h));
}

ZipArchive ZipArchive::create(const std::string& path) {
    auto h = std::make_unique<Handle>();
    h->path = path;
    h->za = openWith(path, ZIP_CREATE | ZIP_TRUNCATE);
    return ZipArchive(std::move(h));
}

ZipArchive ZipArchive::openOrCreate(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec) ? open(path) : create(path);
}

void ZipArchive::addFile(const std::string& path, const std::string& nameInArchive) {
    if (!h_) throw ZipError(ZipError::Code::AddFailed, "archive is closed");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw ZipError(ZipError::Code::AddFailed, "no such file to add: " + path);
    std::string name = nameInArchive.empty() ? fs::path(path).filename().string() : nameInArchive;
    zip_source_t* src = zip_source_file(h_->za, path.c_str(), 0, -1);
    if (!src)
        throw ZipError(ZipError::Code::AddFailed,
                       "cannot add " + path + ": " + zip_strerror(h_->za));
    if (zip_file_add(h_->za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        std::string why = zip_strerror(h_->za);
        zip_source_free(src);
        throw ZipError(ZipError::Code::AddFailed, "cannot add " + path + ": " + why);
    }
}

std::vector<ZipEntry> ZipArchive::entries() const {
    std::vector<ZipEntry> out;
    if (!h_) return out;
    zip_int64_t n = zip_get_num_entries(h_->za, 0);
    out.reserve(size_t(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(h_->za, zip_uint64_t(i), 0, &st) != 0) continue;  // deleted slot
        out.push_back(ZipEntry{st.name, st.size, st.comp_size});
    }
    return out;
}

std::string ZipArchive::read(const std::string& name) const {
    if (!h_) throw ZipError(ZipError::Code::EntryMissing, "archive is closed");
    zip_stat_t st;
    if (zip_stat(h_->za, name.c_str(), 0, &st) != 0)
        throw ZipError(ZipError::Code::EntryMissing, "no entry " + name + " in " + h_->path);
    zip_file_t* f = zip_fopen(h_->za, name.c_str(), 0);
    if (!f)
        throw ZipError(ZipError::Code::ReadFailed,
                       "cannot read " + name + ": " + zip_strerror(h_->za));
    std::string data;
    char buf[1 << 16];
    for (;;) {
        zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            std::string why = zip_error_strerror(zip_file_get_error(f));
            zip_fclose(f);
            throw ZipError(ZipError::Code::ReadFailed, "cannot read " + name + ": " + why);
        }
        if (n == 0) break;
        data.append(buf, size_t(n));
    }
    // zip_fclose reports a CRC mismatch found at the end of the data.
    int rc = zip_fclose(f);
    if (rc != 0)
        throw ZipError(ZipError::Code::ReadFailed, "cannot read " + name + ": " + zipMessage(rc),
                       rc);
    return data;
}

namespace {

// A symbolic link stored by a Unix zip: its target would be followed by
// whatever is written through it next.
bool isLink(zip_t* za, const std::string& name) {
    zip_int64_t i = zip_name_locate(za, name.c_str(), 0);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (i < 0 || zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

void makeFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw ZipError(ZipError::Code::WriteFailed, "cannot create folder " + folder.string(), 0,
                       folder.string(), ec.value());
}

}  // namespace

void ZipArchive::extractAll(const std::string& folder) const {
    try {
        extractInto(folder);
    } catch (const ZipError&) {
        throw;
    } catch (const std::exception& e) {
        // A failure of the file system or of memory is still this layer's.
        throw ZipError(ZipError::Code::WriteFailed,
                       "cannot extract into " + folder + ": " + e.what());
    }
}

void ZipArchive::extractInto(const std::string& folder) const {
    fs::path root(folder);
    auto list = entries();
    std::vector<fs::path> targets;
    targets.reserve(list.size());
    for (const auto& e : list) {
        targets.push_back(safeTarget(root, e.name));
        if (isLink(h_->za, e.name))
            throw ZipError(ZipError::Code::UnsafeEntry, "link entry in archive: " + e.name);
    }
    makeFolders(root);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& name = list[i].name;
        if (!name.empty() && name.back() == '/') {
            makeFolders(targets[i]);
            continue;
        }
        std::string data = read(name);
        makeFolders(targets[i].parent_path());
        fs::path tmp = targets[i];
        tmp += ".part";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(data.data(), std::streamsize(data.size()));
            out.close();
            if (!out) {
                std::error_code ec;
                fs::remove(tmp, ec);
                throw ZipError(ZipError::Code::WriteFailed, "cannot write " + tmp.string(), 0,
                               tmp.string());
            }
        }
        std::error_code ec;
        fs::rename(tmp, targets[i], ec);
        if (ec) {
            const int why = ec.value();
            fs::remove(tmp, ec);
            throw ZipError(ZipError::Code::WriteFailed, "cannot write " + targets[i].string(), 0,
                           targets[i].string(), why);
        }
    }
}

void ZipArchive::close() {
    if (!h_) return;
    if (zip_close(h_->za) != 0) {
        std::string why = zip_strerror(h_->za);
        zip_error_t* e = zip_get_error(h_->za);
        const int os = zip_error_system_type(e) == ZIP_ET_SYS ? zip_error_code_system(e) : 0;
        throw ZipError(ZipError::Code::WriteFailed, "cannot write archive " + h_->path + ": " + why,
                       zip_error_code_zip(e), h_->path, os);
    }
    h_->za = nullptr;
    h_.reset();
}

void ZipArchive::discard() noexcept {
    h_.reset();
}

}  // namespace plat::image
