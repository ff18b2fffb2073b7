#include "platform/registry/registr2.h"

namespace plat::registry {

bool registr2::IsKey(std::string_view key, long long root) const {
    const auto r = rootFromNumber(root);
    return r && store_.keyExists(*r, key);
}

long registr2::OpenKey(std::string_view key, long long root, bool create) {
    const auto r = rootFromNumber(root);
    if (!r) return kInvalidHandle;
    if (create) {
        if (long rc = store_.createKey(*r, key)) return rc;
    } else if (!store_.keyExists(*r, key)) {
        return kFileNotFound;
    }
    open_ = OpenKeyRef{*r, std::string(key)};
    return kSuccess;
}

long registr2::GetKeyValue(std::string_view name, std::string& value) const {
    if (!open_) return kNoKeyOpen;
    Value v;
    if (long rc = store_.getValue(open_->root, open_->key, name, v)) return rc;
    if (v.type == Type::Dword) return kValueNotText;
    if (v.text.size() > kMaxValue) return kMoreData;
    std::string text = v.type == Type::ExpandString ? expandEnvironment(v.text) : v.text;
    if (text.size() > kMaxValue) return kMoreData;
    value = std::move(text);
    return kSuccess;
}

long registr2::GetRegKey(std::string_view name, std::string& value, std::string_view key,
                         long long root) {
    if (long rc = OpenKey(key, root, false)) return rc;
    const long rc = GetKeyValue(name, value);
    CloseKey();
    return rc;
}

long registr2::SetKeyValue(std::string_view name, std::string_view value, std::string_view type) {
    if (!open_) return kNoKeyOpen;
    if (name.empty() || value.empty() || (type != "C" && type != "c")) return kNotText;
    return store_.setValue(open_->root, open_->key, name,
                           Value{Type::String, std::string(value), 0});
}

long registr2::SetKeyValueDword(std::string_view name, std::uint32_t value) {
    if (!open_) return kNoKeyOpen;
    if (name.empty()) return kNotText;
    return store_.setValue(open_->root, open_->key, name, Value{Type::Dword, {}, value});
}

long registr2::EnumKeys(std::vector<std::string>& names) const {
    if (!open_) return kNoKeyOpen;
    return store_.subkeys(open_->root, open_->key, names);
}

long registr2::CloseKey() {
    open_.reset();
    return kSuccess;
}

}  // namespace plat::registry
