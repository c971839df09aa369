/*
 * Sets an image widget's sprite from an app resource at once, or from a download after waiting for
 * it.
 */
#include "common/ExtensionLibraryLoadFromUrl.h"

#include "common/ImageDownloader.h"

#include "engine/image/Resources.h"
#include "engine/image/Sprite.h"
#include "engine/net/http/HttpRequest.h"
#include "engine/ui/Image.h"

namespace ExtensionLibrary {

engine::Routine LoadFromUrl(engine::Image* image, std::optional<std::string> url) {
    if (!url || url->empty()) co_return;
    // The widget may be destroyed while the request runs, so it is held weakly and tested again
    // after the wait; the address is a by-value parameter and lives in the routine itself.
    engine::WeakRef<engine::Image> target(image);
    if (url->find('/') == std::string::npos) {
        if (target) target->sprite = engine::Resources::Load<engine::Sprite>("Profile/" + *url);
        co_return;
    }
    auto request = ImageDownloader::ImageRequest(*url, true);
    co_await request->SendWebRequest();
    const auto& texture = request->texture();
    if (!target || !texture) co_return;
    engine::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    target->sprite = engine::Sprite::Create(texture, rect, {0, 0});
}

}  // namespace ExtensionLibrary
