#include "platform/report/layout.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/cp1252.h"

namespace plat::report {
namespace {

using nlohmann::json;

[[noreturn]] void invalid(const std::string& name, const std::string& what) {
    throw ReportError(ReportError::Code::LayoutInvalid, "layout " + name + ": " + what);
}

std::string textOf(const json& j, const char* key, const std::string& name,
                   const std::string& fallback = {}) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_string()) invalid(name, std::string("\"") + key + "\" must be a text");
    return v.get<std::string>();
}

double numberOf(const json& j, const char* key, const std::string& name, double fallback) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_number()) invalid(name, std::string("\"") + key + "\" must be a number");
    return v.get<double>();
}

xbase::Expression compileIn(const std::string& utf8, const std::string& where,
                            const std::string& name) {
    try {
        // Stored expressions are cp1252 like the data they read.
        return xbase::Expression::compile(plat::text::fromUtf8(utf8));
    } catch (const xbase::Error& e) {
        throw ReportError(ReportError::Code::BadExpression,
                          "layout " + name + ", " + where + ": \"" + utf8 + "\": " + e.what());
    }
}

Band bandOf(const json& j, const char* key, const std::string& name) {
    Band b;
    if (!j.contains(key)) return b;
    const json& v = j.at(key);
    if (!v.is_object()) invalid(name, std::string("\"") + key + "\" must be an object");
    b.left = textOf(v, "left", name);
    b.center = textOf(v, "center", name);
    b.right = textOf(v, "right", name);
    return b;
}

Align alignOf(const std::string& s, const std::string& name) {
    if (s.empty() || s == "left") return Align::Left;
    if (s == "center") return Align::Center;
    if (s == "right") return Align::Right;
    invalid(name, "unknown alignment \"" + s + "\"");
}

}  // namespace

Layout parseLayout(const std::string& jsonText, const std::string& name) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::exception& e) {
        invalid(name, e.what());
    }
    if (!root.is_object()) invalid(name, "not an object");

    Layout l;
    l.name = name;
    l.title = textOf(root, "title", name);
    if (root.contains("page")) {
        const json& p = root.at("page");
        if (!p.is_object()) invalid(name, "\"page\" must be an object");
        l.pageSize = textOf(p, "size", name, l.pageSize);
        std::string o = textOf(p, "orientation", name, "portrait");
        if (o == "landscape")
            l.orientation = Orientation::Landscape;
        else if (o != "portrait")
            invalid(name, "unknown orientation \"" + o + "\"");
        if (p.contains("margins")) {
            const json& m = p.at("margins");
            if (!m.is_array() || m.size() != 4) invalid(name, "\"margins\" must hold four numbers");
            for (size_t i = 0; i < 4; ++i) {
                if (!m[i].is_number()) invalid(name, "\"margins\" must hold four numbers");
                l.margins[i] = m[i].get<double>();
            }
        }
    }
    if (root.contains("font")) {
        const json& f = root.at("font");
        if (!f.is_object()) invalid(name, "\"font\" must be an object");
        l.fontFamily = textOf(f, "family", name, l.fontFamily);
        l.fontSize = numberOf(f, "size", name, l.fontSize);
        if (l.fontSize <= 0) invalid(name, "font size must be positive");
    }
    l.header = bandOf(root, "header", name);
    l.footer = bandOf(root, "footer", name);
    l.summary = textOf(root, "summary", name);
    std::string subtitle = textOf(root, "subtitle", name);
    if (!subtitle.empty()) l.subtitle = compileIn(subtitle, "subtitle", name);

    if (root.contains("groups")) {
        const json& gs = root.at("groups");
        if (!gs.is_array()) invalid(name, "\"groups\" must be a list");
        for (size_t i = 0; i < gs.size(); ++i) {
            const json& g = gs[i];
            std::string where = "group " + std::to_string(i + 1);
            if (!g.is_object() || !g.contains("expr")) invalid(name, where + " needs \"expr\"");
            Group grp;
            grp.expr = compileIn(textOf(g, "expr", name), where, name);
            std::string caption = textOf(g, "caption", name);
            if (!caption.empty()) grp.caption = compileIn(caption, where + " caption", name);
            grp.footer = textOf(g, "footer", name);
            l.groups.push_back(std::move(grp));
        }
    }

    if (!root.contains("columns") || !root.at("columns").is_array() || root.at("columns").empty())
        invalid(name, "\"columns\" must list at least one column");
    const json& cs = root.at("columns");
    for (size_t i = 0; i < cs.size(); ++i) {
        const json& c = cs[i];
        std::string where = "column " + std::to_string(i + 1);
        if (!c.is_object() || !c.contains("expr")) invalid(name, where + " needs \"expr\"");
        Column col;
        col.caption = textOf(c, "caption", name);
        col.expr = compileIn(textOf(c, "expr", name), where, name);
        col.width = numberOf(c, "width", name, col.width);
        if (col.width <= 0) invalid(name, where + ": width must be positive");
        col.align = alignOf(textOf(c, "align", name), name);
        col.picture = plat::text::fromUtf8(textOf(c, "picture", name));
        if (c.contains("wrap")) {
            if (!c.at("wrap").is_boolean())
                invalid(name, where + ": \"wrap\" must be true or false");
            col.wrap = c.at("wrap").get<bool>();
        }
        if (c.contains("total")) {
            if (!c.at("total").is_boolean())
                invalid(name, where + ": \"total\" must be true or false");
            col.total = c.at("total").get<bool>();
        }
        l.columns.push_back(std::move(col));
    }
    return l;
}

Layout loadLayout(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::filesystem::path p(hostPath);
    if (!in || std::filesystem::is_directory(p))
        throw ReportError(ReportError::Code::LayoutMissing, "report layout not found: " + hostPath,
                          hostPath);
    std::ostringstream ss;
    ss << in.rdbuf();
    return parseLayout(ss.str(), p.stem().string());
}

}  // namespace plat::report
