#include "platform/secret/seal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace plat::secret {

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const unsigned char* p, size_t n) {
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        unsigned v = unsigned(p[i]) << 16;
        if (i + 1 < n) v |= unsigned(p[i + 1]) << 8;
        if (i + 2 < n) v |= unsigned(p[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < n ? kB64[(v >> 6) & 63] : '=';
        out += i + 2 < n ? kB64[v & 63] : '=';
    }
    return out;
}

std::optional<std::vector<unsigned char>> unbase64(std::string_view s) {
    if (s.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out;
    out.reserve(s.size() / 4 * 3);
    for (size_t i = 0; i < s.size(); i += 4) {
        unsigned v = 0;
        int pad = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = s[i + j];
            const char* at = c ? std::strchr(kB64, c) : nullptr;
            if (c == '=' && i + 4 == s.size() && j >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            if (!at || pad) return std::nullopt;
            v = (v << 6) | unsigned(at - kB64);
        }
        out.push_back((v >> 16) & 0xff);
        if (pad < 2) out.push_back((v >> 8) & 0xff);
        if (pad < 1) out.push_back(v & 0xff);
    }
    return out;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

SecretError damaged() {
    return SecretError(SecretError::Code::Damaged,
                       "sealed value that cannot be opened (damaged, or sealed with another key)");
}

// Writes the key under a temporary name and links it into place, so two
// processes never end with different keys and no reader sees half a key.
void createKeyFile(const std::string& path, const SecureString& key) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (!ec) ::chmod(folder.c_str(), 0700);
    }
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());  // mode 0600
    if (fd < 0) {
        const int why = errno;
        throw SecretError(SecretError::Code::KeyUnavailable,
                          "cannot create the key file " + path + ": " + std::strerror(why), path,
                          why);
    }
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, key.c_str(), key.size()) == static_cast<ssize_t>(key.size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    if (ok && ::link(name.data(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    ::unlink(name.data());
    if (!ok)
        throw SecretError(SecretError::Code::KeyUnavailable, "cannot write the key file " + path,
                          path);
}

}  // namespace

bool isSealed(std::string_view stored) {
    return stored.substr(0, kSealPrefix.size()) == kSealPrefix;
}

size_t sealedSize(size_t clearSize) {
    return kSealPrefix.size() + (kNonceSize + clearSize + kTagSize + 2) / 3 * 4;
}

KeyStore::KeyStore(std::string keyFile) : keyFile_(std::move(keyFile)) {}

std::string KeyStore::defaultKeyFile() {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.config";
    } else {
        return {};
    }
    return base + "/zelbor-diffusion/comptes.key";
}

SecureString KeyStore::loadKey(bool create) const {
    if (keyFile_.empty())
        throw SecretError(SecretError::Code::KeyUnavailable, "no place for the key file");
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(keyFile_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            std::string buf(kKeySize + 1, '\0');
            ssize_t n = ::read(fd, buf.data(), buf.size());
            ::close(fd);
            if (n != static_cast<ssize_t>(kKeySize)) {
                wipe(buf);
                throw SecretError(SecretError::Code::BadKeyFile,
                                  "the key file " + keyFile_ + " is not a key", keyFile_);
            }
            SecureString key(std::string_view(buf.data(), kKeySize));
            wipe(buf);
            return key;
        }
        const int why = errno;
        if (why != ENOENT || !create || attempt > 0)
            throw SecretError(SecretError::Code::KeyUnavailable,
                              "no key file " + keyFile_ + " to open the sealed value", keyFile_,
                              why);
        std::string fresh(kKeySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), int(kKeySize)) != 1)
            throw SecretError(SecretError::Code::KeyUnavailable, "no random bytes for a key");
        SecureString key(fresh);
        wipe(fresh);
        createKeyFile(keyFile_, key);
        // Read back what is in place: another process may have won.
    }
    throw SecretError(SecretError::Code::KeyUnavailable, "no key file " + keyFile_, keyFile_);
}

std::string KeyStore::seal(std::string_view clear) const {
    SecureString key = loadKey(true);
    std::vector<unsigned char> out(kNonceSize + clear.size() + kTagSize);
    if (RAND_bytes(out.data(), int(kNonceSize)) != 1)
        throw SecretError(SecretError::Code::KeyUnavailable, "no random bytes for a nonce");
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.c_str());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, out.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data() + kNonceSize, &len,
                          reinterpret_cast<const unsigned char*>(clear.data()),
                          int(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceSize + len, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize),
                            out.data() + kNonceSize + clear.size()) != 1)
        throw SecretError(SecretError::Code::KeyUnavailable, "encryption failed");
    return std::string(kSealPrefix) + base64(out.data(), out.size());
}

SecureString KeyStore::unseal(std::string_view stored) const {
    if (!isSealed(stored)) return SecureString(stored);
    auto bytes = unbase64(stored.substr(kSealPrefix.size()));
    if (!bytes || bytes->size() < kNonceSize + kTagSize) throw damaged();
    SecureString key = loadKey(false);
    const size_t n = bytes->size() - kNonceSize - kTagSize;
    std::string clear(n, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.c_str());
    unsigned char* data = bytes->data();
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, data) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &len,
                                data + kNonceSize, int(n)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize),
                                  data + kNonceSize + n) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + len,
                                  &fin) == 1;
    if (!ok) {
        wipe(clear);
        throw damaged();
    }
    SecureString result(clear);
    wipe(clear);
    return result;
}

namespace {
std::unique_ptr<KeyStore>& storeSlot() {
    static std::unique_ptr<KeyStore> s;
    return s;
}
}  // namespace

KeyStore& keyStore() {
    auto& s = storeSlot();
    if (!s) s = std::make_unique<KeyStore>(KeyStore::defaultKeyFile());
    return *s;
}

void setKeyFile(const std::string& keyFile) {
    storeSlot() =
        std::make_unique<KeyStore>(keyFile.empty() ? KeyStore::defaultKeyFile() : keyFile);
}

}  // namespace plat::secret
