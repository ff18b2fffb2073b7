#include "common/data/sqlvariables.h"

#include "platform/xbase/names.h"

namespace zd {

ScatterObject ScatterObject::fromCursor(const xbase::Cursor& c) {
    ScatterObject o;
    const auto& defs = c.fields();
    o.fields_.reserve(defs.size());
    for (size_t i = 0; i < defs.size(); ++i)
        o.fields_.push_back({defs[i].name, c.get(static_cast<int>(i))});
    return o;
}

const xbase::Value* ScatterObject::find(std::string_view name) const {
    for (const auto& f : fields_)
        if (xbase::sameName(f.name, name)) return &f.value;
    return nullptr;
}

xbase::Value* ScatterObject::find(std::string_view name) {
    for (auto& f : fields_)
        if (xbase::sameName(f.name, name)) return &f.value;
    return nullptr;
}

void ScatterObject::set(std::string_view name, xbase::Value v) {
    if (auto* p = find(name))
        *p = std::move(v);
    else
        fields_.push_back({std::string(name), std::move(v)});
}

std::string SqlVariables::key(std::string_view name) {
    return xbase::upperAscii(name);
}

void SqlVariables::set(std::string_view name, xbase::Value v) {
    variables_[key(name)] = std::move(v);
}

const xbase::Value* SqlVariables::variable(std::string_view name) const {
    auto it = variables_.find(key(name));
    return it == variables_.end() ? nullptr : &it->second;
}

ScatterObject& SqlVariables::object(std::string_view name) {
    return objects_[key(name)];
}

ScatterObject* SqlVariables::findObject(std::string_view name) {
    auto it = objects_.find(key(name));
    return it == objects_.end() ? nullptr : &it->second;
}

const ScatterObject* SqlVariables::findObject(std::string_view name) const {
    auto it = objects_.find(key(name));
    return it == objects_.end() ? nullptr : &it->second;
}

std::optional<xbase::Value> SqlVariables::resolve(std::string_view marker) const {
    size_t dot = marker.find('.');
    if (dot == std::string_view::npos) {
        if (const auto* v = variable(marker)) return *v;
        return std::nullopt;
    }
    const ScatterObject* o = findObject(marker.substr(0, dot));
    if (!o) return std::nullopt;
    if (const auto* v = o->find(marker.substr(dot + 1))) return *v;
    return std::nullopt;
}

}  // namespace zd
