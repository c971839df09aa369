#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/Forward.h"

namespace engine {

// Images shipped with the app, in the repository's resources/ folder. A path names a file
// relative to that folder, without its extension ("User/default_user" is
// resources/User/default_user.png, or .jpg/.jpeg); "..", "." and absolute paths name nothing.
// Loaded images are kept, so loading a path again gives the same object. A sprite covers its
// whole texture with the pivot at the centre; texture and sprite are named after the file.
//
// The folder is, in order: the one given to SetRoot, $BRIVANE_RESOURCES, or the first folder
// named "resources" next to the executable or next to one of its parent folders (which finds
// the repository's folder from any build directory inside it).
class Resources {
public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path);
    // Every image in the folder `path` and its subfolders ("" is the whole folder), ordered
    // by relative path with digit runs compared as numbers (2 before 10); a path naming one
    // image gives that image.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view path);

    // An empty folder goes back to finding it.
    static void SetRoot(std::string folder);
    static std::string root();
    // Forgets the kept images.
    static void UnloadUnusedAssets();
};

template <>
std::shared_ptr<Texture2D> Resources::Load<Texture2D>(std::string_view path);
template <>
std::shared_ptr<Sprite> Resources::Load<Sprite>(std::string_view path);
template <>
std::vector<std::shared_ptr<Texture2D>> Resources::LoadAll<Texture2D>(std::string_view path);
template <>
std::vector<std::shared_ptr<Sprite>> Resources::LoadAll<Sprite>(std::string_view path);

}  // namespace engine
