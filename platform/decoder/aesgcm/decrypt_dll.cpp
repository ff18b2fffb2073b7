// Our settings decoder library. AES-256-GCM with a key derived from the key
// text by PBKDF2-HMAC-SHA256 and a fresh salt and nonce per value; the
// encoded text is "ZD1:" and the base64 of salt, nonce, cipher text and tag,
// so it fits an INI value. Decoding a value that was altered, or with the
// wrong key, writes nothing: the buffer stays blank.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kPrefix[] = "ZD1:";
constexpr size_t kPrefixLen = sizeof kPrefix - 1;
constexpr int kSalt = 16, kNonce = 12, kTag = 16, kKey = 32;
constexpr int kRounds = 100000;

enum Result { kOk = 0, kTooSmall = -1, kBadInput = -2, kFailure = -3 };

bool deriveKey(const char* keyText, const unsigned char* salt, unsigned char* key) {
    return PKCS5_PBKDF2_HMAC(keyText, static_cast<int>(std::strlen(keyText)), salt, kSalt, kRounds,
                             EVP_sha256(), kKey, key) == 1;
}

struct CipherCtx {
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(c); }
};

int write(const std::string& text, int size, char* output) {
    if (text.size() > static_cast<size_t>(size)) return kTooSmall;
    std::memcpy(output, text.data(), text.size());
    return kOk;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int encrypt(const char* keyText,
                                                              const char* input, int size,
                                                              char* output) {
    if (!keyText || !*keyText || !input || !output || size <= 0) return kBadInput;
    const size_t n = std::strlen(input);
    std::vector<unsigned char> blob(kSalt + kNonce + n + kTag);
    unsigned char* salt = blob.data();
    unsigned char* nonce = salt + kSalt;
    unsigned char* body = nonce + kNonce;
    if (RAND_bytes(salt, kSalt + kNonce) != 1) return kFailure;
    unsigned char key[kKey];
    if (!deriveKey(keyText, salt, key)) return kFailure;
    CipherCtx ctx;
    int len = 0, ok = ctx.c != nullptr;
    ok = ok && EVP_EncryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, key, nonce) == 1;
    ok = ok && EVP_EncryptUpdate(ctx.c, body, &len, reinterpret_cast<const unsigned char*>(input),
                                 static_cast<int>(n)) == 1;
    ok = ok && EVP_EncryptFinal_ex(ctx.c, body + len, &len) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_GET_TAG, kTag, body + n) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) return kFailure;
    std::string text(kPrefix);
    std::vector<unsigned char> b64(4 * ((blob.size() + 2) / 3) + 1);
    int m = EVP_EncodeBlock(b64.data(), blob.data(), static_cast<int>(blob.size()));
    text.append(reinterpret_cast<char*>(b64.data()), static_cast<size_t>(m));
    return write(text, size, output);
}

extern "C" __attribute__((visibility("default"))) int decrypt(const char* keyText,
                                                              const char* input, int size,
                                                              char* output) {
    if (!keyText || !*keyText || !input || !output || size <= 0) return kBadInput;
    std::string in(input);
    while (!in.empty() && in.back() == ' ') in.pop_back();
    in.erase(
        0, in.find_first_not_of(' ') == std::string::npos ? in.size() : in.find_first_not_of(' '));
    if (in.compare(0, kPrefixLen, kPrefix) != 0) return kBadInput;
    std::string b64 = in.substr(kPrefixLen);
    if (b64.empty() || b64.size() % 4 != 0) return kBadInput;
    std::vector<unsigned char> blob(b64.size() / 4 * 3);
    int m = EVP_DecodeBlock(blob.data(), reinterpret_cast<const unsigned char*>(b64.data()),
                            static_cast<int>(b64.size()));
    if (m < 0) return kBadInput;
    size_t pad = b64.size() - b64.find_last_not_of('=') - 1;
    size_t total = static_cast<size_t>(m) - pad;
    if (total < static_cast<size_t>(kSalt + kNonce + kTag)) return kBadInput;
    const size_t n = total - kSalt - kNonce - kTag;
    const unsigned char* salt = blob.data();
    const unsigned char* nonce = salt + kSalt;
    const unsigned char* body = nonce + kNonce;
    unsigned char tag[kTag];
    std::memcpy(tag, body + n, kTag);
    unsigned char key[kKey];
    if (!deriveKey(keyText, salt, key)) return kFailure;
    std::string plain(n, '\0');
    CipherCtx ctx;
    int len = 0, ok = ctx.c != nullptr;
    ok = ok && EVP_DecryptInit_ex(ctx.c, EVP_aes_256_gcm(), nullptr, key, nonce) == 1;
    ok = ok && EVP_DecryptUpdate(ctx.c, reinterpret_cast<unsigned char*>(plain.data()), &len, body,
                                 static_cast<int>(n)) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.c, EVP_CTRL_GCM_SET_TAG, kTag, tag) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.c, reinterpret_cast<unsigned char*>(plain.data()) + len,
                                   &len) == 1;
    OPENSSL_cleanse(key, sizeof key);
    int r = ok ? write(plain, size, output) : kBadInput;
    OPENSSL_cleanse(plain.data(), plain.size());
    return r;
}
