#include "asset_files.h"

#include <png.h>
#include <tinyxml2.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace assets_test {

fs::path resourceRoot() { return GLOOP_RESOURCES_DIR; }

const std::vector<std::string>& hdSearchPaths() {
    static const std::vector<std::string> p = {"imagehd", "image", "config"};
    return p;
}

const std::vector<std::string>& sdSearchPaths() {
    static const std::vector<std::string> p = {"image", "config"};
    return p;
}

fs::path resolve(const fs::path& root, const std::vector<std::string>& paths, const std::string& name) {
    for (const std::string& dir : paths)
        if (fs::is_regular_file(root / dir / name)) return root / dir / name;
    if (fs::is_regular_file(root / name)) return root / name;
    return {};
}

Pixels readPng(const fs::path& file) {
    Pixels px;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return px;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> buf(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) {
        png_image_free(&image);
        return px;
    }
    px.width = static_cast<int>(image.width);
    px.height = static_cast<int>(image.height);
    px.rgba = std::move(buf);
    return px;
}

namespace {

bool parseRect(const char* text, Frame& f) {
    return text && std::sscanf(text, "{{%d,%d},{%d,%d}}", &f.x, &f.y, &f.w, &f.h) == 4;
}

const char* textOf(const tinyxml2::XMLElement* e) { return e ? e->GetText() : nullptr; }

// The value element that follows <key>name</key> inside a <dict>.
const tinyxml2::XMLElement* valueOf(const tinyxml2::XMLElement* dict, const std::string& name) {
    for (const tinyxml2::XMLElement* k = dict ? dict->FirstChildElement("key") : nullptr; k;
         k = k->NextSiblingElement("key")) {
        const char* t = k->GetText();
        if (t && name == t) return k->NextSiblingElement();
    }
    return nullptr;
}

}  // namespace

Plist readPlist(const fs::path& file) {
    Plist p;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS) return p;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
    const tinyxml2::XMLElement* frames = valueOf(top, "frames");
    const tinyxml2::XMLElement* meta = valueOf(top, "metadata");
    if (!frames || !meta) return p;
    for (const tinyxml2::XMLElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const tinyxml2::XMLElement* d = k->NextSiblingElement("dict");
        Frame f;
        if (!k->GetText() || !d || !parseRect(textOf(valueOf(d, "frame")), f)) return p;
        const tinyxml2::XMLElement* rot = valueOf(d, "rotated");
        f.rotated = rot && std::string(rot->Name()) == "true";
        if (const char* t = textOf(valueOf(d, "offset"))) f.offset = t;
        if (const char* t = textOf(valueOf(d, "sourceColorRect"))) f.sourceColorRect = t;
        if (const char* t = textOf(valueOf(d, "sourceSize"))) f.sourceSize = t;
        p.frames[k->GetText()] = f;
    }
    if (const tinyxml2::XMLElement* fmt = valueOf(meta, "format")) fmt->QueryIntText(&p.format);
    if (const char* t = textOf(valueOf(meta, "textureFileName"))) p.textureFileName = t;
    const char* size = textOf(valueOf(meta, "size"));
    p.ok = size && std::sscanf(size, "{%d,%d}", &p.width, &p.height) == 2;
    return p;
}

std::vector<unsigned char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace assets_test
