/*
 * Finds image files under one root folder and hands out shared textures and sprites made from
 * them. Load turns a path into one file with FileFor, LoadAll into a sorted list with FilesUnder;
 * both then go through TextureAt or SpriteAt, which look in a map keyed by the full file name
 * before they create anything. The root is worked out on first use and kept. The root and both
 * maps are file-wide state without a lock, so calls must not overlap between threads.
 */
#include "engine/image/Resources.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/device/File.h"
#include "engine/image/ImageCodecs.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Tried in this order by FileFor, so a .png wins over a .jpg of the same name.
constexpr std::array<std::string_view, 3> kExtensions = {".png", ".jpg", ".jpeg"};

std::string s_root;
std::map<std::string, std::shared_ptr<Texture2D>> s_textures;
std::map<std::string, std::shared_ptr<Sprite>> s_sprites;

// Takes the environment variable as it is, without checking that the folder exists. Otherwise it
// climbs from the executable's folder: for /a/b/bin/app it tries /a/b/bin, /a/b, /a and then /.
// Empty when nothing matches.
std::string FindRoot() {
    if (const char* env = std::getenv("BRIVANE_RESOURCES"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        // The build tree has a "resources" folder of its own (CMake's); the shipped one holds the icon.
        if (fs::exists(dir / "resources" / "app_icon.png", ec)) return (dir / "resources").string();
        // The parent of "/" is "/" again, so without this stop the loop would never end.
        if (dir == dir.root_path()) break;
    }
    return {};
}

// Only plain relative names, so a path can never leave the resources folder.
bool IsSafe(std::string_view path) {
    if (path.starts_with('/') || path.find('\\') != std::string_view::npos) return false;
    // Checks each part between slashes: "a/../b" fails on its second part, while "a..b" passes
    // because only a whole part of dots counts. The empty path passes too, which FilesUnder needs
    // for the root folder.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        std::string_view part =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "." || part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

bool IsImage(const fs::path& file) {
    std::string ext = file.extension().string();
    // Lower-cased first, so "A.PNG" counts as an image. The lambda takes unsigned char because
    // tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(kExtensions.begin(), kExtensions.end(), ext) != kExtensions.end();
}

// Gives the first existing file for a path without extension, or an empty string when the path is
// empty, refused or matches nothing.
std::string FileFor(std::string_view path) {
    if (path.empty() || !IsSafe(path)) return {};
    std::string base = Path::Combine(Resources::root(), path);
    for (auto ext : kExtensions) {
        std::string candidate = base + std::string(ext);
        if (File::Exists(candidate)) return candidate;
    }
    return {};
}

std::shared_ptr<Texture2D> TextureAt(const std::string& file) {
    if (auto it = s_textures.find(file); it != s_textures.end()) return it->second;
    auto bytes = File::ReadAllBytes(file);
    if (!bytes) return nullptr;
    // The 2 × 2 size is a placeholder; either load call below replaces it.
    auto texture = std::make_shared<Texture2D>(2, 2);
    // The app's own images are whole; most are decoded only when first drawn.
    const bool loaded =
        codecs::IsPng(*bytes) ? texture->LoadImageWhenUsed(std::move(*bytes)) : texture->LoadImage(*bytes);
    // A failed load is not put in the map, so the next request reads the file again.
    if (!loaded) return nullptr;
    texture->name = fs::path(file).stem().string();
    s_textures[file] = texture;
    return texture;
}

// Shares the texture kept by TextureAt, so loading the same file as texture and as sprite gives
// one Texture2D. Reading width and height does not trigger the delayed decoding.
std::shared_ptr<Sprite> SpriteAt(const std::string& file) {
    if (auto it = s_sprites.find(file); it != s_sprites.end()) return it->second;
    auto texture = TextureAt(file);
    if (!texture) return nullptr;
    auto sprite = Sprite::Create(
        texture, Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
        {0.5f, 0.5f});
    s_sprites[file] = sprite;
    return sprite;
}

// Digit runs compare by value, everything else byte by byte.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            std::string_view da = std::string_view(a).substr(i, ie - i),
                             db = std::string_view(b).substr(j, je - j);
            while (da.size() > 1 && da.front() == '0') da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0') db.remove_prefix(1);
            // With leading zeros gone, the longer run is the larger number, so no conversion is
            // needed and long runs cannot overflow: "img2" sorts before "img10" because one digit
            // is fewer than two. Runs of equal length compare correctly as text.
            if (da.size() != db.size()) return da.size() < db.size();
            if (da != db) return da < db;
            // Equal values skip both runs whole, even when their lengths differ, as with "02" and
            // "2".
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name has run out; the one with less left comes first, so "a" sorts before "a1".
    return a.size() - i < b.size() - j;
}

std::vector<std::string> FilesUnder(std::string_view path) {
    if (!IsSafe(path)) return {};
    // A file wins over a folder of the same name. The empty path never names a file and falls
    // through to the whole root folder.
    if (std::string single = FileFor(path); !single.empty()) return {single};
    fs::path folder =
        path.empty() ? fs::path(Resources::root()) : fs::path(Path::Combine(Resources::root(), path));
    std::error_code ec;
    if (Resources::root().empty() || !fs::is_directory(folder, ec)) return {};
    std::vector<std::pair<std::string, std::string>> found;  // (relative name without extension, file)
    // The error_code forms keep an unreadable folder from throwing; the walk ends there and what
    // was found so far is still returned.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || !IsImage(it->path())) continue;
        fs::path relative = it->path().lexically_relative(folder);
        // The relative name serves only as the sort key; the full name is what the maps are keyed
        // by.
        found.emplace_back(relative.replace_extension().string(), it->path().string());
    }
    std::sort(found.begin(), found.end(),
              [](const auto& x, const auto& y) { return NaturalLess(x.first, y.first); });
    std::vector<std::string> files;
    for (auto& f : found) files.push_back(std::move(f.second));
    return files;
}

// Keeps the order of FilesUnder and leaves out files that do not load, so the result can be
// shorter than the list and holds no null.
template <class T, class At>
std::vector<std::shared_ptr<T>> LoadEach(std::string_view path, At at) {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& file : FilesUnder(path))
        if (auto item = at(file)) out.push_back(std::move(item));
    return out;
}

}  // namespace

template <>
std::shared_ptr<Texture2D> Resources::Load<Texture2D>(std::string_view path) {
    std::string file = FileFor(path);
    return file.empty() ? nullptr : TextureAt(file);
}

template <>
std::shared_ptr<Sprite> Resources::Load<Sprite>(std::string_view path) {
    std::string file = FileFor(path);
    return file.empty() ? nullptr : SpriteAt(file);
}

template <>
std::vector<std::shared_ptr<Texture2D>> Resources::LoadAll<Texture2D>(std::string_view path) {
    return LoadEach<Texture2D>(path, TextureAt);
}

template <>
std::vector<std::shared_ptr<Sprite>> Resources::LoadAll<Sprite>(std::string_view path) {
    return LoadEach<Sprite>(path, SpriteAt);
}

void Resources::SetRoot(std::string folder) {
    s_root = std::move(folder);
    // Kept images belong to the old root, so they are dropped with it.
    UnloadUnusedAssets();
}

std::string Resources::root() {
    // While nothing is found s_root stays empty, so each call searches again.
    if (s_root.empty()) s_root = FindRoot();
    return s_root;
}

// Drops only the maps' own references: an image still held elsewhere lives on, but loading its
// path again makes a new object.
void Resources::UnloadUnusedAssets() {
    s_textures.clear();
    s_sprites.clear();
}

}  // namespace engine
