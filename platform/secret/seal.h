// Sealed secrets: a small value (an account password) encrypted with a key
// that only the user's configuration folder holds, so that neither the
// program nor the table that stores the sealed text holds a key.
//
// Sealed form: "ZS1:" + base64 of nonce (12 bytes), AES-256-GCM cipher text
// and tag (16 bytes). Any stored text without the prefix is a clear legacy
// value and comes back unchanged; it is sealed the next time it is saved.
//
// The key is 32 random bytes in a file of mode 0600, created on the first
// seal: $XDG_CONFIG_HOME/zelbor-diffusion/comptes.key, or
// ~/.config/zelbor-diffusion/comptes.key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error/error.h"
#include "platform/secret/securestring.h"

namespace plat::secret {

inline constexpr std::string_view kSealPrefix = "ZS1:";

// Numbered 1098; file() is the key file when it is the cause.
class SecretError : public plat::Error {
  public:
    enum class Code {
        KeyUnavailable,  // no key file to open a sealed value, or it cannot be made
        BadKeyFile,      // the key file is not 32 bytes
        Damaged,         // sealed text that does not decode, or a wrong key
    };
    SecretError(Code code, const std::string& message, std::string file = {}, int osError = 0)
        : plat::Error(kUnnumbered, message, std::move(file), osError), code_(code) {}
    Code code() const { return code_; }

  private:
    Code code_;
};

// True when stored carries the sealed prefix.
bool isSealed(std::string_view stored);
// Length of the sealed form of a clear value of clearSize bytes.
size_t sealedSize(size_t clearSize);

class KeyStore {
  public:
    // keyFile: host path of the key file.
    explicit KeyStore(std::string keyFile);
    // The default place above (needs HOME or XDG_CONFIG_HOME).
    static std::string defaultKeyFile();

    // The sealed form of clear; creates the key file when missing.
    std::string seal(std::string_view clear) const;
    // The clear value of a stored text, sealed or legacy clear.
    SecureString unseal(std::string_view stored) const;

    const std::string& keyFile() const { return keyFile_; }

  private:
    SecureString loadKey(bool create) const;
    std::string keyFile_;
};

// The process's key store (default place); tests point it elsewhere.
KeyStore& keyStore();
void setKeyFile(const std::string& keyFile);  // empty: back to the default

}  // namespace plat::secret
